/*
 * Shows a titled list of options in a window of its own, beside its trigger and without taking
 * focus. The constructor builds the rows and fixes the size; place() then positions the window so
 * that the plate, its visible part inside the shadow margins, lines up with the anchor. A filter
 * on the whole application makes the list follow the anchor and notice presses elsewhere. Nothing
 * here closes the list: it emits chosen() or dismissed(), and whoever listens acts on it.
 */
#include "kit/DropdownList.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/DropdownRow.h"
#include "kit/FloatingSurface.h"
#include "kit/SystemColor.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

constexpr int padding = 8;
constexpr int rowSpacing = 4;
constexpr int screenMargin = 4;
// The title's size and its room across, above and below.
constexpr qreal titlePoints = 10;
constexpr qreal titleInset = 10;
constexpr qreal titleTop = 6;
constexpr qreal titleBottom = 3;

QFont titleFont() { return AppFont::font(titlePoints, AppFont::medium); }

} // namespace

DropdownList::DropdownList(QWidget *anchor, const QString &title, const QStringList &labels)
    : QWidget(anchor->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                                    | Qt::BypassWindowManagerHint),
      m_anchor(anchor), m_surface(new FloatingSurface(this, cornerRadius)), m_title(title)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    const QMargins room = m_surface->margins();
    // The window is larger than the plate by the surface's margins, which hold the shadow.
    setFixedWidth(listWidth + room.left() + room.right());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(room + QMargins(padding, padding, padding, padding));
    column->setSpacing(rowSpacing);
    const QFontMetricsF metrics(titleFont());
    // The title is painted in paintEvent(), not laid out, so its height is only reserved here,
    // rounded up to whole pixels.
    column->addSpacing(int(std::ceil(titleTop + metrics.height() + titleBottom)));
    for (int index = 0; index < labels.size(); ++index) {
        auto *row = new DropdownRow(labels.at(index), this);
        // The index is captured by value, so chosen() carries the row's position in `labels`.
        connect(row, &QAbstractButton::clicked, this, [this, index] { Q_EMIT chosen(index); });
        column->addWidget(row);
        m_rows.append(row);
    }
    // Needs all rows in the column, since its size hint is their sum.
    setFixedHeight(column->sizeHint().height());

    // On the application, not the anchor, because a press in any of its windows can dismiss the
    // list.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            Q_EMIT dismissed();
    });
}

DropdownList::~DropdownList() { qApp->removeEventFilter(this); }

QRect DropdownList::plate() const { return m_surface->plate(); }

void DropdownList::setMarks(int selected, std::optional<int> highlighted)
{
    // A `selected` outside the rows, such as -1, marks none; an empty `highlighted` equals no
    // index.
    for (int index = 0; index < m_rows.size(); ++index)
        m_rows.at(index)->setMarks(index == selected, highlighted == index);
}

QPoint DropdownList::placement(const QRect &anchor, const QSize &size, const QRect &screen)
{
    // QRect's right and bottom are the last pixels inside, hence the + 1. An anchor at x 100, 50
    // wide, has its center at 124; the middle is 125, so a list 200 wide starts at 25.
    int x = anchor.center().x() + 1 - size.width() / 2;
    int y = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    // Goes above only if it overflows below and fits above. On a screen from 0 to 1080 its lower
    // edge may reach 1076. If neither side fits it stays below.
    if (y + size.height() > screen.bottom() + 1 - screenMargin && above >= screen.top() + screenMargin)
        y = above;
    const int right = screen.right() + 1 - screenMargin - size.width();
    // The left limit is applied last, so a list wider than the screen keeps its left edge in view.
    x = std::max(screen.left() + screenMargin, std::min(x, right));
    y = std::max(screen.top() + screenMargin, y);
    return {x, y};
}

void DropdownList::place()
{
    if (!m_anchor)
        return;
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen *screen = m_anchor->screen();
    // Without a screen, a wide area around the anchor stands in, so that placement() still has
    // limits to work with.
    const QRect usable = screen ? screen->availableGeometry() : anchor.adjusted(-4096, -4096, 4096, 4096);
    const QRect plate = this->plate();
    // placement() gives the plate's corner, but move() takes the window's. With the plate 20
    // pixels in from the window's corner, the window goes 20 further left and up.
    move(placement(anchor, plate.size(), usable) - plate.topLeft());
}

void DropdownList::checkActivation()
{
    // Another window of the application took over (the list itself never does on a
    // desktop, but some platforms activate every window they show).
    const QWidget *active = QApplication::activeWindow();
    // No active window at all is left to the application state handler.
    if (active && active != this && (!m_anchor || active != m_anchor->window()))
        Q_EMIT dismissed();
}

bool DropdownList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Seen where the press enters the application, at its window.
        if (!watched->isWindowType())
            break;
        const auto *press = static_cast<QMouseEvent *>(event);
        // Presses on the plate are left to the rows.
        if (watched == windowHandle()) {
            // The shadow around the plate is the list's window but not the list.
            if (!QRectF(plate()).contains(press->position()))
                Q_EMIT dismissed();
            break;
        }
        // Global coordinates, since the press may have come in at another window than the
        // anchor's.
        const QPointF at = press->globalPosition();
        const bool onAnchor = m_anchor && m_anchor->isVisible()
                              && QRectF(m_anchor->mapToGlobal(QPointF(0, 0)), QSizeF(m_anchor->size())).contains(at);
        // A press on the trigger is its own: its click closes the list.
        if (!onAnchor)
            Q_EMIT dismissed();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        // Moving an ancestor shifts the anchor on screen without a Move event of its own, so
        // ancestors are watched too. The widget check must come before the cast.
        if (m_anchor && watched->isWidgetType()
            && (watched == m_anchor || static_cast<QWidget *>(watched)->isAncestorOf(m_anchor)))
            place();
        break;
    case QEvent::Hide:
        if (watched == m_anchor)
            Q_EMIT dismissed();
        break;
    case QEvent::WindowDeactivate:
        // The window taking over may not be known yet at this point, so the check waits for the
        // next turn of the event loop.
        if (m_anchor && watched == m_anchor->window())
            QTimer::singleShot(0, this, &DropdownList::checkActivation);
        break;
    default:
        break;
    }
    // Never consumes: a press that dismisses the list still reaches what was pressed.
    return false;
}

void DropdownList::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = ControlContext::colorScheme(this);
    QPainter painter(this);
    m_surface->paint(painter);

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const QPointF origin = plate().topLeft();
    // Uses the same insets as the space reserved in the constructor: the text starts 18 pixels
    // from the plate's left edge and ends 18 before its right.
    const QRectF title(origin.x() + padding + titleInset, origin.y() + padding + titleTop,
                       listWidth - 2 * (padding + titleInset), metrics.height());
    painter.setFont(font);
    painter.setPen(SystemColor::secondary(scheme));
    // Half a pixel of slack keeps rounding from eliding a title that just fits.
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_title, Qt::ElideRight, title.width() + 0.5));
}

} // namespace nuvora

#include "moc_DropdownList.cpp"
