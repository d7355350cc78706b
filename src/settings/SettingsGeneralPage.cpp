/*
 * Builds a card of preference rows and keeps its controls in step with the store in both
 * directions. A user's choice goes through writeSettings() or setLaunchAtLogin() to the store, and
 * the store's change signals come back through showSettings() and showLaunchAtLogin(), which set
 * the controls. The widgets are created without a parent and get one when their layout is
 * installed on a widget or added to one that is.
 */
#include "settings/SettingsGeneralPage.h"

#include "kit/AppFont.h"
#include "kit/DropdownList.h"
#include "kit/NuvoraDropdown.h"
#include "kit/NuvoraSurfaceLayer.h"
#include "kit/NuvoraSwitchStyle.h"
#include "kit/TextLabel.h"
#include "settings/SettingsDivider.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsNotice.h"
#include "store/Store.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int pageSpacing = 22;
// The heading's inset from the page's sides.
constexpr int headingInset = 20;
constexpr int cardPadding = 20;
constexpr int cardSpacing = 16;
constexpr int switchRowHeight = 34;
constexpr qreal dividerOpacity = 0.5;
constexpr qreal rowTitleSize = 13;
constexpr int refreshTitleSpacing = 5;
constexpr qreal refreshHintSize = 11;

// Each option pairs a qint64 number of minutes with its label, so 5 reads "每 5 分钟". The commit
// handler gets the number back with toLongLong(), so the label text is free to change.
QList<NuvoraDropdown::Option> refreshOptions()
{
    QList<NuvoraDropdown::Option> options;
    for (const qint64 minutes : {1, 3, 5, 10, 15})
        options.append({QVariant::fromValue(minutes), u"每 "_s + QString::number(minutes) + u" 分钟"_s});
    return options;
}

// The values are Appearance enumerators wrapped in a QVariant. The commit handler unwraps them
// with value<Appearance>(), which yields a default-constructed value if another type is stored
// here.
QList<NuvoraDropdown::Option> appearanceOptions()
{
    return {{QVariant::fromValue(Appearance::system), u"跟随系统"_s},
            {QVariant::fromValue(Appearance::light), u"浅色"_s},
            {QVariant::fromValue(Appearance::dark), u"深色"_s}};
}

TextLabel *rowTitle(const QString &text)
{
    auto *title = new TextLabel(text, rowTitleSize, AppFont::medium);
    title->setWordWrap(false);
    return title;
}

// One line of the card: the title (or a title column) leading, the control trailing.
QHBoxLayout *row(QWidget *title, QWidget *control, int minimumHeight = 0)
{
    // The layout has no parent yet, so the title and control stay parentless until the caller
    // passes the result to addLayout(), which moves them into the card. A row that is never added
    // would leak.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the title at the leading edge and the control
    // at the trailing edge. The strut below sets a least height across the row: with 34, a lower
    // switch still gets a 34 pixel row, while 0 leaves the height to the contents.
    line->addStretch(1);
    line->addWidget(control, 0, Qt::AlignVCenter);
    if (minimumHeight > 0)
        line->addStrut(minimumHeight);
    return line;
}

} // namespace

SettingsGeneralPage::SettingsGeneralPage(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store),
      m_heading(new SettingsHeading(u"通用设置"_s, u"设置刷新间隔、外观与隐私选项。"_s)),
      m_refresh(new NuvoraDropdown(u"刷新间隔"_s, refreshOptions())),
      m_appearance(new NuvoraDropdown(u"外观"_s, appearanceOptions())),
      m_hideEmail(new NuvoraSwitchStyle(u"隐藏完整邮箱"_s)), m_launch(new NuvoraSwitchStyle(u"登录电脑时启动"_s)),
      m_notice(new SettingsNotice(u"账号登录状态保存在本机系统密钥环。刷新时直接连接对应平台，不经过 Nuvora 服务器。"_s,
                                  Symbol::lockShield))
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(pageSpacing);

    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(headingInset, 0, headingInset, 0);
    heading->addWidget(m_heading);
    page->addLayout(heading);

    auto *card = new NuvoraSurfaceLayer(SettingsMetrics::cardRadius);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    rows->setSpacing(cardSpacing);

    // The title column is wrapped in a widget because row() takes a widget, not a layout, for its
    // leading side.
    auto *refreshTitle = new QWidget;
    auto *refreshColumn = new QVBoxLayout(refreshTitle);
    refreshColumn->setContentsMargins(0, 0, 0, 0);
    refreshColumn->setSpacing(refreshTitleSpacing);
    refreshColumn->addWidget(rowTitle(u"自动刷新"_s));
    auto *hint = new TextLabel(u"平台限流时会自动延长等待时间"_s, refreshHintSize, AppFont::regular);
    hint->setForeground(ForegroundStyle::secondary);
    hint->setWordWrap(false);
    refreshColumn->addWidget(hint);

    rows->addLayout(row(refreshTitle, m_refresh));
    rows->addWidget(new SettingsDivider(dividerOpacity));
    rows->addLayout(row(rowTitle(u"外观"_s), m_appearance));
    rows->addWidget(new SettingsDivider(dividerOpacity));
    rows->addLayout(row(rowTitle(u"隐藏完整邮箱"_s), m_hideEmail, switchRowHeight));
    rows->addWidget(new SettingsDivider(dividerOpacity));
    rows->addLayout(row(rowTitle(u"登录电脑时启动"_s), m_launch, switchRowHeight));
    page->addWidget(card);
    page->addWidget(m_notice);

    // The inner lambda captures `value` by reference, which holds because writeSettings() runs the
    // change before it returns.
    connect(m_refresh, &NuvoraDropdown::committed, this, [this](const QVariant &value) {
        writeSettings([&](Preferences &settings) { settings.refreshMinutes = value.toLongLong(); });
    });
    connect(m_appearance, &NuvoraDropdown::committed, this, [this](const QVariant &value) {
        writeSettings([&](Preferences &settings) { settings.appearance = value.value<Appearance>(); });
    });
    // Listens to clicked, not toggled: setChecked() in showSettings() emits toggled but not
    // clicked, so showing the store's value does not write it back.
    connect(m_hideEmail, &QAbstractButton::clicked, this, [this](bool hide) {
        writeSettings([&](Preferences &settings) { settings.hideEmail = hide; });
    });
    // The button has already flipped itself when clicked arrives. If the store still reports false
    // after a click to on, the closing call sets the switch back to off.
    connect(m_launch, &QAbstractButton::clicked, this, [this](bool enabled) {
        m_store.setLaunchAtLogin(enabled);
        // A refused change leaves the store's value as it was and publishes nothing.
        showLaunchAtLogin();
    });

    connect(&m_store, &Store::settingsChanged, this, &SettingsGeneralPage::showSettings);
    connect(&m_store, &Store::launchAtLoginChanged, this, &SettingsGeneralPage::showLaunchAtLogin);
    m_launch->setEnabled(!m_store.ephemeral());
    // The signals connected above report later changes, so the controls are filled once here with
    // the values the store already holds.
    showSettings();
    showLaunchAtLogin();
}

void SettingsGeneralPage::openListsWhenShown(bool refresh, bool appearance)
{
    m_refresh->setOpensWhenShown(refresh);
    m_appearance->setOpensWhenShown(appearance);
}

void SettingsGeneralPage::showSettings()
{
    const Store::Preferences &settings = m_store.settings();
    m_refresh->setSelection(QVariant::fromValue(settings.refreshMinutes));
    m_appearance->setSelection(QVariant::fromValue(settings.appearance));
    m_hideEmail->setChecked(settings.hideEmail);
}

void SettingsGeneralPage::showLaunchAtLogin()
{
    m_launch->setChecked(m_store.launchAtLogin());
}

void SettingsGeneralPage::writeSettings(const std::function<void(Preferences &)> &change)
{
    // Works on a copy, so the store's own value stays untouched until setSettings() receives the
    // finished one. Editing in place would bypass that call.
    Store::Preferences settings = m_store.settings();
    change(settings);
    m_store.setSettings(std::move(settings));
}

} // namespace nuvora

#include "moc_SettingsGeneralPage.cpp"
