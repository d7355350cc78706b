/*
 * Assembles the menu panel as one column of sections and keeps it in step with the store. The
 * constructor builds header, optional demo banner, status line, card list, empty state, storage
 * error and footer, then connects the store's signals and runs the follow functions once by hand.
 * A change of accounts flows through reconcile() to the cards, then to a new measurement, the
 * texts and finally followHeight(), which shows either the list or the empty state. The height
 * comes from the content unless the owner sets a usable panel height; then the list or the empty
 * state takes the remaining room.
 */
#include "panel/MenuPanel.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraFooterButton.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/PanelActionIcon.h"
#include "kit/PlainText.h"
#include "kit/ShadowCache.h"
#include "kit/ShadowStyle.h"
#include "kit/SymbolIcon.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "panel/AccountCard.h"
#include "panel/EmptyState.h"
#include "panel/NuvoraMenuContentHeight.h"
#include "panel/NuvoraMenuScrollView.h"
#include "panel/NuvoraPanelRefresh.h"
#include "panel/PanelTime.h"
#include "panel/UpdateVersionPill.h"
#include "store/SettingsPage.h"
#include "store/Store.h"
#include "views/NuvoraPanelEntry.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/UpdateLogoButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// Stands in for a card's height until the list has been measured; listHeight() works with it.
constexpr qreal cardEstimate = 156;
constexpr qreal listEstimateExtra = 24;
// Cards further down share this entrance index, so a long list does not go on entering step after
// step.
constexpr int lastCardIndex = 5;
constexpr int listSide = 16;
constexpr int cardSpacing = 12;
constexpr int listTop = 12;
constexpr int listBottom = 22;
constexpr QMargins storageErrorPadding(12, 12, 12, 12);
constexpr qreal storageErrorPoints = 10;

constexpr QMargins headerPadding(20, 20, 20, 14);
constexpr int headerSpacing = 10;
constexpr int logoSide = 35;
constexpr int namesSpacing = 4;
constexpr int nameLineSpacing = 7;
constexpr qreal namePoints = 17;
constexpr qreal summaryPoints = 10;
// The least room between the names and the settings button.
constexpr int namesButtonGap = 12;
constexpr qreal settingsRadius = 11;
constexpr int settingsSide = 34;
constexpr qreal gearPoints = 16;

constexpr QMargins bannerPadding(20, 0, 20, 6);
constexpr int bannerSpacing = 5;
constexpr qreal bannerPoints = 10;

constexpr QMargins statusPadding(30, 0, 30, 4);
constexpr int statusSpacing = 8;
constexpr qreal statusPoints = 10;
// The least room between the interval and the status.
constexpr int statusGap = 4;

constexpr QMargins footerPadding(16, 10, 16, 14);
constexpr int footerSpacing = 8;
constexpr qreal footerGlyphSide = 16;

// The footer's shadow, cast upwards over the list's lower edge.
constexpr qreal footerShadowBlur = 12;
// Kept as a positive number and negated in footerShadow(), because a negative y offset points
// upwards.
constexpr qreal footerShadowRise = 3;
ShadowStyle footerShadow() { return {QColor::fromRgbF(0, 0, 0, 0.035f), footerShadowBlur, {0, -footerShadowRise}}; }

// The label has no parent yet; the layout it is added to gives it one. Wrapping is off, so the
// text keeps to one line.
TextLabel *line(const QString &text, qreal size, int weight = AppFont::regular,
               ForegroundStyle style = ForegroundStyle::primary)
{
    auto *label = new TextLabel(text, size, weight);
    label->setForeground(style);
    label->setWordWrap(false);
    return label;
}

// The kind is captured by value, because the button keeps the returned function and paints with it
// long after this call.
NuvoraPlainButton::Glyph panelGlyph(PanelActionKind kind)
{
    return [kind](QPainter &painter, const QRectF &box, const QColor &color) {
        PanelActionIcon::paint(painter, kind, box, color);
    };
}

// Turns away a missing, infinite, NaN or negative height; zero is accepted. The constructor and
// setPanelHeight() both treat what is turned away as no height given.
bool usableHeight(std::optional<double> height) { return height && std::isfinite(*height) && *height >= 0; }

// The empty state's place. The state keeps its own height, centred in the room it
// is given; a room shorter than that (a popup dragged short) cuts its lower part off
// instead of squeezing its lines into each other.
class EmptyHolder final : public QWidget {
public:
    // The state becomes a child without a layout. A layout would squeeze it in a short room, so
    // place() sets its geometry by hand.
    explicit EmptyHolder(QWidget *state) : m_state(state) { m_state->setParent(this); }

    QSize sizeHint() const override { return m_state->sizeHint() + QSize(2 * listSide, 0); }
    // A minimum height of zero lets the panel's column make the holder shorter than the state.
    QSize minimumSizeHint() const override { return {2 * listSide, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *event) override
    {
        // The state's own size changed.
        if (event->type() == QEvent::LayoutRequest) {
            // Without a layout of its own the holder has to pass the news on: updateGeometry()
            // makes the outer column ask for the new size hint, and place() centres the state
            // again.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    void place()
    {
        const int height = m_state->sizeHint().height();
        // With a state 300 high, a holder of 400 puts it at y = 50. A holder of 200 would give
        // -50, which is raised to 0: the top stays in view and the lower 100 are clipped at the
        // holder's edge.
        m_state->setGeometry(listSide, std::max(0, (this->height() - height) / 2), width() - 2 * listSide, height);
    }

    QWidget *m_state;
};

} // namespace

// The footer's plate: the canvas, over which its shadow falls on the list.
class MenuPanel::Footer final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), NuvoraTheme::canvas(ControlContext::colorScheme(this)));
    }
};

// The footer's upward shadow. The list lies between the panel and the footer in
// stacking order, so the panel cannot paint it under the footer and over the list:
// a sibling strip above the list does, along the footer's top edge, entering with
// the footer.
class MenuPanel::FooterShadow final : public QWidget {
public:
    FooterShadow(QWidget *footer, QWidget *parent) : QWidget(parent), m_footer(footer)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // The strip is in no layout, so it learns from the footer's own events when to move,
        // resize, show or hide.
        footer->installEventFilter(this);
        // The entrance is looked up among the footer's direct children, so it has to be attached
        // before this strip is made. Its changes repaint the strip, which keeps the shadow moving
        // with the footer.
        if (auto *entry = footer->findChild<NuvoraPanelEntry *>(QString(), Qt::FindDirectChildrenOnly))
            connect(entry, &NuvoraPanelEntry::changed, this, qOverload<>(&QWidget::update));
        follow();
    }

    void follow()
    {
        // Rounded up, so that a fractional reach of the shadow is not cut off at the strip's top.
        const int reach = int(std::ceil(footerShadow().extent().top()));
        const QRect plate = m_footer->geometry();
        setGeometry(plate.left(), plate.top() - reach, plate.width(), reach);
        // Asks whether the footer would show within the panel. Plain isVisible() would be false
        // here as long as the panel itself has not been shown.
        setVisible(m_footer->isVisibleTo(parentWidget()));
        // Raised above the list. The footer is not covered at rest, since the strip ends exactly
        // at its top edge.
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The footer's rectangle in the strip's coordinates: its top edge lies at the strip's
        // bottom. The widget's own clipping then leaves just the part of the shadow that reaches
        // upwards.
        QRectF plate(0, height(), width(), m_footer->height());
        QPainter painter(this);
        // Takes over the opacity and offset the footer has at this moment, so plate and shadow
        // enter as one.
        if (auto *entry = m_footer->findChild<NuvoraPanelEntry *>(QString(), Qt::FindDirectChildrenOnly)) {
            painter.setOpacity(entry->opacity());
            plate.translate(0, entry->offset());
        }
        ShadowCache::paint(painter, plate, 0, footerShadow());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_footer) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                follow();
                break;
            default:
                break;
            }
        }
        // The filter only watches; returning false lets the footer handle the event as usual.
        return false;
    }

private:
    QWidget *m_footer;
};

MenuPanel::MenuPanel(const ViewContext &context, std::function<void()> openSettings,
                     std::optional<double> panelHeight, QWidget *parent)
    : QWidget(parent), m_context(context), m_store(context.store), m_openSettings(std::move(openSettings)),
      m_panelHeight(usableHeight(panelHeight) ? panelHeight : std::nullopt)
{
    Store &store = context.store;
    setFixedWidth(panelWidth);
    // Fixed in both directions, so a layout around the panel gives it the size that sizeHint()
    // works out.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    QWidget *header = makeHeader();
    // The entrance indices run 0 for the header, 1 for the banner and 2 for the footer; cards
    // count from 1, alongside the banner.
    new NuvoraPanelEntry(header, 0, m_context.bus);
    m_column->addWidget(header);
    // Asked once: a panel built for an ordinary store has no banner at all, and m_banner is not
    // set here.
    if (store.demo()) {
        m_banner = makeBanner();
        new NuvoraPanelEntry(m_banner, 1, m_context.bus);
        m_column->addWidget(m_banner);
    }
    m_column->addWidget(makeStatusLine());

    m_list = new NuvoraMenuScrollView;
    m_listContent = new QWidget;
    m_cardColumn = new QVBoxLayout(m_listContent);
    // Room around the cards for their shadows, and under the last one for the fade.
    m_cardColumn->setContentsMargins(listSide, listTop, listSide, listBottom);
    m_cardColumn->setSpacing(cardSpacing);
    // The stretch takes up spare height, so a few cards in a tall list stay at the top instead of
    // spreading out.
    m_cardColumn->addStretch(1);
    // Set up before followAccounts() runs at the end of the constructor, since reconcile() and
    // cards() use it without a test.
    m_cards.emplace(m_cardColumn);
    m_list->setContent(m_listContent);
    // The list spans the panel: its content is measured at the panel's width before
    // the panel first shows, so that it shows at its own height from the start.
    m_list->contentHeight()->setLayoutWidth(panelWidth);
    // A change in the content, such as a card growing an error line, comes in here and leads to a
    // new list height without a store signal.
    connect(m_list->contentHeight(), &NuvoraMenuContentHeight::changed, this, [this](qreal height) {
        m_measuredContentHeight = height;
        followHeight();
    });
    m_column->addWidget(m_list);

    // Both this button and the header's go through the member function, which copes with a missing
    // callback.
    m_empty = new EmptyState([this] { this->openSettings(); });
    // Centred in the height a panel height leaves it; its own height otherwise.
    m_emptyHolder = new EmptyHolder(m_empty);
    m_column->addWidget(m_emptyHolder);

    m_storageErrorLine = new QWidget;
    auto *errorColumn = new QVBoxLayout(m_storageErrorLine);
    errorColumn->setContentsMargins(storageErrorPadding);
    m_storageError = new TextLabel({}, storageErrorPoints);
    m_storageError->setForeground(ForegroundColor::warning());
    errorColumn->addWidget(m_storageError, 0, Qt::AlignHCenter);
    m_column->addWidget(m_storageErrorLine);

    QWidget *footer = makeFooter();
    // Has to come before the shadow strip is made, which looks for this entrance in its
    // constructor.
    new NuvoraPanelEntry(footer, 2, m_context.bus);
    m_column->addWidget(footer);
    m_footerShadow = new FooterShadow(footer, this);

    // Slots run in the order they were connected. The follow functions therefore come before
    // refreshEntrances() for the same signal, which then also finds the entrances of cards that
    // were just added.
    connect(&store, &Store::accountsChanged, this, &MenuPanel::followAccounts);
    connect(&store, &Store::refreshingChanged, this, &MenuPanel::followStatus);
    connect(&store, &Store::settingsChanged, this, &MenuPanel::followStatus);
    connect(&store, &Store::storageErrorChanged, this, &MenuPanel::followStorageError);
    // What the store publishes while the sections enter shows at once.
    connect(&store, &Store::accountsChanged, this, &MenuPanel::refreshEntrances);
    connect(&store, &Store::refreshingChanged, this, &MenuPanel::refreshEntrances);
    connect(&store, &Store::settingsChanged, this, &MenuPanel::refreshEntrances);
    // The signals report later changes only, so the present state is read once here.
    // followAccounts() also covers the status texts and the height.
    followStorageError();
    followAccounts();
}

QWidget *MenuPanel::makeHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(headerPadding);
    row->setSpacing(headerSpacing);
    row->addWidget(new UpdateLogoButton(logoSide, m_context.updateActions), 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(namesSpacing);
    auto *nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(nameLineSpacing);
    nameLine->addWidget(line(u"Nuvora"_s, namePoints, AppFont::semibold), 0, Qt::AlignVCenter);
    nameLine->addWidget(new UpdateVersionPill(m_context.updateStatus, m_context.updateActions), 0, Qt::AlignVCenter);
    // Keeps the name and the version pill together at the left when the line is wider than both.
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    m_summary = line({}, summaryPoints, AppFont::regular, ForegroundStyle::secondary);
    names->addWidget(m_summary);
    row->addLayout(names, 1);
    // The gap between the names and the button, with the row's spacing on both sides
    // of that room; the layout puts one spacing in by itself.
    row->addSpacing(namesButtonGap + headerSpacing);

    m_settings = new NuvoraPlainButton(settingsRadius, NuvoraControlTone::surface);
    m_settings->setFixedSize(settingsSide, settingsSide);
    // The gear is given in points like a text symbol; the button needs the side of the box it is
    // painted in.
    const qreal gear = SymbolIcon::side(gearPoints);
    m_settings->setGlyph(
        [](QPainter &painter, const QRectF &box, const QColor &color) {
            SymbolIcon::paint(painter, Symbol::gearshape, box, color);
        },
        QSizeF(gear, gear));
    m_settings->setAccessibleName(u"设置"_s);
    PlainText::setToolTip(m_settings, u"打开设置"_s);
    connect(m_settings, &QAbstractButton::clicked, this, &MenuPanel::openSettings);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    return header;
}

QWidget *MenuPanel::makeBanner()
{
    auto *banner = new QWidget;
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(bannerPadding);
    row->setSpacing(bannerSpacing);
    row->addWidget(new SymbolView(Symbol::eye, bannerPoints, QFont::Normal, ForegroundStyle::secondary), 0,
                   Qt::AlignVCenter);
    row->addWidget(line(u"界面演示 · 示例账号"_s, bannerPoints, AppFont::regular, ForegroundStyle::secondary), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    return banner;
}

QWidget *MenuPanel::makeStatusLine()
{
    auto *status = new QWidget;
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(statusPadding);
    row->setSpacing(statusSpacing);
    m_interval = line({}, statusPoints, AppFont::regular, ForegroundStyle::secondary);
    // The interval sits at the left and the status at the right, because the expanding spacer
    // added next takes all the width they leave.
    row->addWidget(m_interval, 0, Qt::AlignVCenter);
    // At least the status gap between the two, with the row's spacing on both sides.
    row->addSpacerItem(new QSpacerItem(statusGap + statusSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_status = line({}, statusPoints, AppFont::regular, ForegroundStyle::secondary);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    return status;
}

QWidget *MenuPanel::makeFooter()
{
    m_footer = new Footer;
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(footerPadding);
    row->setSpacing(footerSpacing);

    m_add = new NuvoraFooterButton(u"添加账号"_s);
    // The glyph is a paint function, so the button hands in the colour and the same drawing serves
    // whatever colour it chooses.
    m_add->setGlyph(panelGlyph(PanelActionKind::add), QSizeF(footerGlyphSide, footerGlyphSide));
    connect(m_add, &QAbstractButton::clicked, this, &MenuPanel::openSettings);

    // The refresh may still run when the panel is gone; it minds the store itself.
    m_refreshAll = new NuvoraPanelRefresh(u"刷新"_s, m_store.demo(), true,
                                          [&store = m_store] { return store.refreshAll(); });

    m_quit = new NuvoraFooterButton(u"退出"_s);
    m_quit->setGlyph(panelGlyph(PanelActionKind::power), QSizeF(footerGlyphSide, footerGlyphSide));
    // The shell turns the end of the event loop into its termination: the store is
    // saved and a running sign-in is cancelled there.
    connect(m_quit, &QAbstractButton::clicked, this, [] { QCoreApplication::quit(); });

    // Equal stretch factors share out the width among the three buttons. The casts bring them to
    // one pointer type, which the braced list needs.
    for (QWidget *button : {static_cast<QWidget *>(m_add), static_cast<QWidget *>(m_refreshAll),
                            static_cast<QWidget *>(m_quit)})
        row->addWidget(button, 1);
    return m_footer;
}

qreal MenuPanel::listHeight(qsizetype accounts, qreal measured)
{
    // Zero means not measured yet. Two accounts are then estimated at 2 * 156 + 24 = 336; once the
    // content has been measured at 300, that figure replaces the estimate. Either way the result
    // stops at listCap, beyond which the list has to scroll.
    const qreal content = measured > 0 ? measured : qreal(accounts) * cardEstimate + listEstimateExtra;
    return std::min(content, listCap);
}

// Positions 0 to 4 give 1 to 5, and later ones stay at 5. The minimum is taken before the cast, so
// a large position cannot overflow the int.
int MenuPanel::cardEntranceIndex(qsizetype position) { return int(std::min<qsizetype>(position + 1, lastCardIndex)); }

QString MenuPanel::intervalText(qint64 minutes) { return u"每 "_s + QString::number(minutes) + u" 分钟自动刷新"_s; }

std::optional<Timestamp> MenuPanel::lastSuccess(const QList<Account> &accounts)
{
    // Accounts without a reading are passed over. If none has one, the result stays empty and
    // statusText() reports that nothing has been updated yet.
    std::optional<Timestamp> latest;
    for (const Account &account : accounts)
        if (account.snapshot && (!latest || account.snapshot->fetchedAt > *latest))
            latest = account.snapshot->fetchedAt;
    return latest;
}

QString MenuPanel::statusText(const Store &store)
{
    // A refresh under way takes precedence over the last success, whichever account it belongs to.
    if (!store.refreshing().isEmpty())
        return u"正在刷新…"_s;
    if (const std::optional<Timestamp> latest = lastSuccess(store.accounts()))
        return u"最近成功 "_s + PanelTime::timeOfDay(*latest);
    return u"尚未更新"_s;
}

bool MenuPanel::refreshAllDisabled(const Store &store)
{
    // Nothing to refresh, a refresh of some account still running, or an ephemeral store outside
    // the demo. One busy account is enough to hold back the common button.
    return store.accounts().isEmpty() || !store.refreshing().isEmpty() || (store.ephemeral() && !store.demo());
}

void MenuPanel::setPanelHeight(std::optional<double> panelHeight)
{
    // An unusable value is not an error: the panel goes back to the height of its content.
    m_panelHeight = usableHeight(panelHeight) ? panelHeight : std::nullopt;
    followHeight();
}

QSize MenuPanel::sizeHint() const
{
    // A given height is rounded to the nearest pixel, 412.5 becoming 413, and the content is not
    // asked at all.
    if (m_panelHeight)
        return {panelWidth, int(std::lround(*m_panelHeight))};
    // Text that wraps makes the height depend on the width, so the column is asked for its height
    // at the panel's fixed width. The plain size hint serves when nothing in it depends on width.
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(panelWidth)
                                                     : m_column->totalSizeHint().height();
    return {panelWidth, height};
}

QList<AccountCard *> MenuPanel::cards() const { return m_cards->rows(); }

void MenuPanel::reconcile()
{
    // Cards of accounts that left the list go, even while hovered: nothing to keep.
    // Their own button may be on the stack (a re-login that changed the list).
    m_cards->reconcile(
        m_store.accounts(), &Account::id,
        [this](const Account &account) {
            // The login callback goes through the panel, so that the accounts page is chosen
            // before the settings open.
            return new AccountCard(m_store, m_context.bus, account, [this] { prepareLogin(); }, m_listContent);
        },
        [](AccountCard *card, const Account &account, int place) {
            // The id stays the same while the value may be new, so the card updates in place. Its
            // place may have changed as well, which is why the index is set along with it.
            card->setAccount(account);
            card->setEntranceIndex(cardEntranceIndex(place));
        });
}

void MenuPanel::followAccounts()
{
    // The order matters: the cards have to be up to date before their height is measured.
    // followHeight() is called at the end even if the measurement reports no change, because going
    // to or from zero accounts switches between the list and the empty state.
    reconcile();
    m_list->contentHeight()->measure();
    m_summary->setText(m_store.summary());
    followStatus();
    followHeight();
}

void MenuPanel::followStatus()
{
    m_interval->setText(intervalText(m_store.settings().refreshMinutes));
    m_status->setText(statusText(m_store));
    // The same test that makes statusText() show a time: no refresh running and at least one
    // reading. The tooltip explains that time, so in the other cases it is cleared and the label
    // lets the pointer through.
    const bool showsSuccess = m_store.refreshing().isEmpty() && lastSuccess(m_store.accounts());
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents, !showsSuccess);
    PlainText::setToolTip(m_status, showsSuccess ? u"最近一次成功查询的时间；各账号的更新时间见卡片头部，失败时保留上次成功数据。"_s
                                                 : QString());
    m_refreshAll->setDisabledByOwner(refreshAllDisabled(m_store));
}

void MenuPanel::followStorageError()
{
    const std::optional<QString> error = m_store.storageError();
    m_storageError->setText(error.value_or(QString()));
    // Without an error the whole line is hidden, padding included, so it takes no height in the
    // column.
    m_storageErrorLine->setVisible(error.has_value());
}

void MenuPanel::followHeight()
{
    const qsizetype count = m_store.accounts().size();
    const bool empty = count == 0;
    // Exactly one of the two is visible, and a hidden widget takes no part in the column, so both
    // can be given the same settings below.
    m_list->setVisible(!empty);
    m_emptyHolder->setVisible(empty);
    if (m_panelHeight) {
        // The list, or the empty state, takes what the other sections leave.
        m_list->setMinimumHeight(0);
        // Together with the minimum of zero this undoes setFixedHeight() from the other branch,
        // which sets both limits; otherwise the list could not follow a panel height set later.
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
        // Ignored leaves the size hint out of the reckoning, so a long list can shrink to the room
        // left instead of pushing the footer out.
        m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_emptyHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_column->setStretchFactor(m_list, 1);
        m_column->setStretchFactor(m_emptyHolder, 1);
    } else {
        // Rounded up, so a content height of 300.2 gets 301 pixels and does not fall short by a
        // fraction.
        m_list->setFixedHeight(int(std::ceil(listHeight(count, m_measuredContentHeight))));
        m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_emptyHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_column->setStretchFactor(m_list, 0);
        m_column->setStretchFactor(m_emptyHolder, 0);
    }
    // Tells whatever holds the panel that its size hint may have changed, as it does when the list
    // grows or a panel height is set or dropped.
    updateGeometry();
}

void MenuPanel::refreshEntrances()
{
    // Searches the whole tree below the panel, so the entrances of header, banner and footer are
    // found along with those of the cards.
    const QList<NuvoraPanelEntry *> entries = findChildren<NuvoraPanelEntry *>();
    for (NuvoraPanelEntry *entry : entries)
        entry->refresh();
}

void MenuPanel::prepareLogin()
{
    // The page is selected first, so that the settings open on the accounts page.
    m_store.setSelection(SettingsPage::accounts);
    openSettings();
}

void MenuPanel::openSettings()
{
    // The shared way to the settings for the header, the footer, the empty state and a re-login;
    // without a callback it does nothing.
    if (m_openSettings)
        m_openSettings();
}

void MenuPanel::paintEvent(QPaintEvent *)
{
    // Paints the background beneath the sections; the footer fills itself with the same canvas
    // colour, so its plate hides the list behind it.
    QPainter(this).fillRect(rect(), NuvoraTheme::canvas(ControlContext::colorScheme(this)));
}

} // namespace nuvora

#include "moc_MenuPanel.cpp"
