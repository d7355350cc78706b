/*
 * Shows a re-login button for one account and passes a press on to the store. The enabled state,
 * tooltip and accessible name are recomputed together from the store and the stored account: at
 * construction, on a new account and on the connected store signals. A press runs the owner's
 * preparation first and then, depending on the store, sets a message or starts the login. Size and
 * painting use the same fonts, gaps and icon sides, so both must change together.
 */
#include "views/NuvoraReauthorizeButton.h"

#include "kit/AdaptiveColor.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/PlainText.h"
#include "kit/SymbolIcon.h"
#include "kit/SystemColor.h"
#include "store/Store.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal gap = 6;
constexpr qreal textPoints = 11;
constexpr qreal chevronPoints = 9;
constexpr int sidePadding = 8;
constexpr qreal cornerRadius = 7;
constexpr qreal leastHeight = 26;

QString expiredText() { return u"登录已过期"_s; }
QString actionText() { return u"重新登录"_s; }
QFont expiredFont() { return AppFont::font(textPoints); }
QFont actionFont() { return AppFont::font(textPoints, AppFont::semibold); }

} // namespace

NuvoraReauthorizeButton::NuvoraReauthorizeButton(Store &store, const Account &account,
                                                 std::function<void()> prepareWindow, QWidget *parent)
    : NuvoraPlainButton(cornerRadius, NuvoraControlTone::inset, parent), m_store(store), m_account(account),
      m_prepareWindow(std::move(prepareWindow))
{
    // Painting lays the label out in contentsRect, so these margins and the padding added in
    // sizeHint have to agree.
    setContentsMargins(sidePadding, 0, sidePadding, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &NuvoraReauthorizeButton::press);
    for (auto signal : {&Store::refreshingChanged, &Store::loginProviderChanged, &Store::transferInProgressChanged,
                        &Store::storageErrorChanged, &Store::settingsChanged})
        connect(&store, signal, this, &NuvoraReauthorizeButton::follow);
    follow();
}

bool NuvoraReauthorizeButton::isEnabledFor(const Store &store, const Account &account)
{
    // The demo store keeps the button enabled whatever the account's state, so that press can show
    // its message.
    return store.demo() || store.canReauthorize(account);
}

QString NuvoraReauthorizeButton::helpText(Provider provider) { return u"重新登录此 "_s + title(provider) + u" 账号"_s; }

QString NuvoraReauthorizeButton::accessibleNameFor(const Store &store, const Account &account)
{
    return u"重新登录 "_s + store.displayName(account) + u" 的 "_s + title(account.provider) + u" 账号"_s;
}

void NuvoraReauthorizeButton::setAccount(const Account &account)
{
    m_account = account;
    follow();
}

void NuvoraReauthorizeButton::follow()
{
    setEnabled(isEnabledFor(m_store, m_account));
    PlainText::setToolTip(this, helpText(m_account.provider));
    setAccessibleName(accessibleNameFor(m_store, m_account));
}

void NuvoraReauthorizeButton::press()
{
    // The preparation may open windows and rebuild the views around this button, even
    // this button: take what the press needs first.
    Store &store = m_store;
    const QUuid id = m_account.id;
    if (m_prepareWindow) {
        // Runs a copy, since the member would be destroyed under the running call if the
        // preparation deletes this button. After it, only the local store reference and id are
        // used.
        const std::function<void()> prepare = m_prepareWindow;
        prepare();
    }
    if (store.demo()) {
        store.setMessage(u"示例账号不会打开真实登录窗口。"_s);
        return;
    }
    // The sign-in opens windows of its own, in front; it needs no window to hang on.
    store.reauthorize(id);
}

qreal NuvoraReauthorizeButton::labelWidth() const
{
    // Key, two texts and chevron with three gaps between them, in the order paintEvent draws them.
    return SymbolIcon::side(textPoints) + gap + QFontMetricsF(expiredFont()).horizontalAdvance(expiredText())
           + gap + QFontMetricsF(actionFont()).horizontalAdvance(actionText()) + gap
           + SymbolIcon::side(chevronPoints);
}

QSize NuvoraReauthorizeButton::sizeHint() const
{
    // 26 is the floor and a taller font raises it; both dimensions are rounded up to whole pixels
    // below.
    const qreal height = std::max(leastHeight, QFontMetricsF(actionFont()).height());
    return QSize(int(std::ceil(labelWidth())) + 2 * sidePadding, int(std::ceil(height)));
}

QSize NuvoraReauthorizeButton::minimumSizeHint() const { return sizeHint(); }

void NuvoraReauthorizeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const NuvoraInkPhase phase = inkPhase();
    const QPainterPath clip = inkShape(bounds);
    phase.paintBackground(painter, bounds, clip);

    const QColor foreground = phase.ink().foreground;
    const QRectF area = contentsRect();
    const qreal middle = area.center().y();
    // Centres the label in spare room: an area of 200 with a label of 160 starts it 20 in. With
    // too little room it starts at the area's left edge, not before it.
    qreal x = area.left() + std::max(0.0, (area.width() - labelWidth()) / 2);
    painter.setRenderHint(QPainter::Antialiasing);

    // Only the key is orange; it fades with the label when the button is disabled.
    const qreal key = SymbolIcon::side(textPoints);
    SymbolIcon::paint(painter, Symbol::keyFill, QRectF(x, middle - key / 2, key, key),
                      SystemColor::orange(ControlContext::colorScheme(this), isEnabled() ? 1.0 : 0.35));
    x += key + gap;

    painter.setPen(foreground);
    for (const auto &[text, font] : {std::pair{expiredText(), expiredFont()}, std::pair{actionText(), actionFont()}}) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        // Centres the box from ascent to descent on the middle: with ascent 10, descent 3 and a
        // middle of 13 the baseline is 16.5, and the box runs from 6.5 to 19.5.
        const qreal baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(QPointF(x, baseline), text);
        x += metrics.horizontalAdvance(text) + gap;
    }

    const qreal chevron = SymbolIcon::side(chevronPoints);
    SymbolIcon::paint(painter, Symbol::chevronRight, QRectF(x, middle - chevron / 2, chevron, chevron), foreground,
                      QFont::DemiBold);
    // Comes last, so the border lies over the background and the label.
    phase.paintBorder(painter, bounds, clip);
}

} // namespace nuvora

#include "moc_NuvoraReauthorizeButton.cpp"
