/*
 * Lays out the panel's placeholder as one centred column: the painted mark, headline, hint, button
 * and a note with a lock symbol. Everything is built once in the constructor and has no state that
 * changes later; a click on the button runs the action that was passed in. Widgets are created
 * without a parent and receive one when their layouts take them in.
 */
#include "panel/EmptyState.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/GlyphGrid.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "views/NuvoraSignal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int markSide = 68;
constexpr qreal signalSide = 40;
constexpr qreal signalWidth = 2;
constexpr qreal circleOpacity = 0.07;
// Room above and below the content.
constexpr int verticalPadding = 34;
constexpr int stackSpacing = 14;
constexpr qreal headlinePoints = 20;
constexpr qreal hintPoints = 12;
constexpr qreal hintLineSpacing = 4;
// How much lower the button sits than the stack's spacing alone would put it.
constexpr int buttonDrop = 4;
constexpr int noteSpacing = 5;
constexpr qreal notePoints = 10;

} // namespace

// The brand signal stroked in the accent on a faint accent circle. Decorative.
class EmptyState::Mark final : public QWidget {
public:
    explicit Mark(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(markSide, markSide);
        // Decorative parts let the pointer through, so the mark does not catch clicks or hovering
        // meant for what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read at each paint rather than stored, so a change of colour scheme shows with the next
        // repaint.
        const ColorScheme scheme = ControlContext::colorScheme(this);
        const QRectF bounds = rect();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(NuvoraTheme::accent(scheme, circleOpacity));
        painter.drawEllipse(bounds);

        // A square of 40 centred in the 68 of the circle leaves 14 on each side for the stroke.
        QRectF frame(0, 0, signalSide, signalSide);
        frame.moveCenter(bounds.center());
        painter.strokePath(NuvoraSignal::path(frame), GlyphGrid::roundPen(NuvoraTheme::accent(scheme), signalWidth));
    }
};

EmptyState::EmptyState(std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_action(std::move(action)), m_button(new NuvoraButton(u"添加第一个账号"_s, true))
{
    auto *headline = new TextLabel(u"让用量，一目了然"_s, headlinePoints, AppFont::semibold);
    headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto *hint = new TextLabel(u"连接 Codex 或 Claude 账号\n剩余额度与恢复时间，都在这里"_s, hintPoints);
    hint->setForeground(ForegroundStyle::secondary);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hint->setLineSpacing(hintLineSpacing);

    auto *buttonRow = new QWidget;
    auto *buttonLine = new QHBoxLayout(buttonRow);
    // The top margin adds to the column's spacing: 14 + 4 = 18 above the button.
    buttonLine->setContentsMargins(0, buttonDrop, 0, 0);
    buttonLine->addWidget(m_button);
    connect(m_button, &NuvoraButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without an action the click does nothing.
        if (m_action)
            m_action();
    });

    auto *note = new QWidget;
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *noteLine = new QHBoxLayout(note);
    noteLine->setContentsMargins(0, 0, 0, 0);
    noteLine->setSpacing(noteSpacing);
    noteLine->addWidget(new SymbolView(Symbol::lockShield, notePoints, QFont::Normal, ForegroundStyle::tertiary), 0,
                        Qt::AlignVCenter);
    auto *noteText = new TextLabel(u"本机保存 · 无需 API Key"_s, notePoints);
    noteText->setForeground(ForegroundStyle::tertiary);
    noteText->setWordWrap(false);
    noteText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    noteLine->addWidget(noteText, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    // No side margins here; the owner that places this widget provides them.
    column->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    column->setSpacing(stackSpacing);
    column->addWidget(new Mark, 0, Qt::AlignHCenter);
    column->addWidget(headline, 0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addWidget(buttonRow, 0, Qt::AlignHCenter);
    column->addWidget(note, 0, Qt::AlignHCenter);
    // Takes the width on offer, while the preferred height comes from the column's content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace nuvora

#include "moc_EmptyState.cpp"
