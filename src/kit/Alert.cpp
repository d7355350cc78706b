#include "kit/Alert.h"

#include "kit/AppFont.h"
#include "kit/DestructiveButton.h"
#include "kit/FloatingSurface.h"
#include "kit/NuvoraButton.h"
#include "kit/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMargins>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

constexpr int titleSpacing = 8;
constexpr int buttonsSpacing = 22;
constexpr int buttonSpacing = 10;
constexpr qreal messageLineSpacing = 3;
constexpr qreal titlePoints = 15;
constexpr qreal messagePoints = 12;
// How far inside the screen's available area the dialog is kept.
constexpr QMargins screenMargins(4, 4, 4, 4);

} // namespace

Alert::Alert(const QString &title, const QString &message, const QString &cancelText,
                   const QString &actionText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_surface(new FloatingSurface(this, cornerRadius)),
      m_title(new TextLabel(title, titlePoints, AppFont::semibold)),
      m_message(new TextLabel(message, messagePoints, AppFont::regular)),
      m_cancel(new NuvoraButton(cancelText, true)), m_action(new DestructiveButton(actionText))
{
    // Before the first change that screen readers hear of, which makes the interface.
    setWindowTitle(title);
    setAccessibleDescription(message);
    setWindowModality(Qt::WindowModal);
    m_message->setForeground(ForegroundStyle::secondary);
    m_message->setLineSpacing(messageLineSpacing);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_action);

    // As wide as the message, so that a short one stays on one line.
    const int room = mostWidth - 2 * padding;
    const int natural = int(std::ceil(std::max({m_message->naturalWidth(), m_title->naturalWidth(),
                                                 qreal(buttons->sizeHint().width())}) + 0.5));
    const int width = std::clamp(natural, leastWidth - 2 * padding, room);
    for (TextLabel *label : {m_title, m_message})
        label->setFixedSize(width, label->heightForWidth(width));

    auto *column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(m_surface->margins() + QMargins(padding, padding, padding, padding));
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addSpacing(titleSpacing);
    column->addWidget(m_message);
    column->addSpacing(buttonsSpacing);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_action, &QAbstractButton::clicked, this, &QDialog::accept);
}

QString Alert::title() const { return m_title->text(); }

QString Alert::message() const { return m_message->text(); }

QRect Alert::plate() const { return m_surface->plate(); }

void Alert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_surface->paint(painter);
}

void Alert::keyPressEvent(QKeyEvent *event)
{
    // The safe answer is the default, whichever button has the focus.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Alert::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Over the middle of its window. (QDialog's own placement allows for a title bar
    // this dialog does not have.)
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        QPoint topLeft = owner->geometry().center() - plate().center();
        if (const QScreen *screen = owner->screen()) {
            const QRect usable = screen->availableGeometry().marginsRemoved(screenMargins);
            const QRect shown = plate().translated(topLeft);
            topLeft.rx() += std::max(0, usable.left() - shown.left()) - std::max(0, shown.right() - usable.right());
            topLeft.ry() += std::max(0, usable.top() - shown.top()) - std::max(0, shown.bottom() - usable.bottom());
        }
        move(topLeft);
    }
    // Space answers too, and Tab moves on to the action.
    m_cancel->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace nuvora

#include "moc_Alert.cpp"
