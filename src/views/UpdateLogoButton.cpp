#include "views/UpdateLogoButton.h"

#include "kit/PlainText.h"
#include "views/NuvoraMark.h"
#include "views/UpdateActions.h"

#include <QHBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

UpdateLogoButton::UpdateLogoButton(qreal size, UpdateActions *actions, QWidget *parent)
    : QAbstractButton(parent), m_mark(new NuvoraMark(size, 14, 0.4))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mark);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    PlainText::setToolTip(this, u"检查 Nuvora 更新"_s);
    setAccessibleName(u"检查 Nuvora 更新"_s);
    // The mark tracks the pointer itself and lets presses through to the button.
    connect(this, &QAbstractButton::clicked, this, [actions] { requestUpdateCheck(actions); });
}

QSize UpdateLogoButton::sizeHint() const { return m_mark->sizeHint(); }

void UpdateLogoButton::paintEvent(QPaintEvent *)
{
    // Nothing of its own: the mark is the whole button.
}

} // namespace nuvora

#include "moc_UpdateLogoButton.cpp"
