/*
 * Builds the navigation column of the settings window and keeps its buttons in step with the
 * store's selection. A click writes the page to the store and does not touch the buttons. The
 * store's selectionChanged signal leads back to showSelection(), which sets their looks, so a
 * selection made elsewhere shows in the same way. The hovered page is tracked separately, from
 * each button's interaction object.
 */
#include "settings/SettingsSidebar.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraInteraction.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"
#include "settings/NuvoraVersion.h"
#include "settings/SettingsSideButton.h"
#include "store/Store.h"
#include "views/UpdateLogoButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 18;
constexpr int spacing = 5;
constexpr qreal logoSize = 35;
constexpr int footerInset = 9;
constexpr qreal footerSize = 10;
// The version line keeps a little room under it at the foot of the column.
constexpr int footerBottom = 6;
// The logo and the product name, with air above and more below before the buttons.
constexpr int headerSpacing = 10;
constexpr int headerTop = 12;
constexpr int headerBottom = 32;
constexpr qreal nameSize = 17;

// Returns a label without a parent; the layout it is added to places it in the sidebar.
TextLabel *footerText(const QString &text)
{
    auto *label = new TextLabel(text, footerSize, AppFont::regular);
    label->setForeground(ForegroundStyle::tertiary);
    label->setWordWrap(false);
    label->setContentsMargins(footerInset, 0, 0, 0);
    return label;
}

} // namespace

SettingsSidebar::SettingsSidebar(Store &store, UpdateActions *updateActions, QWidget *parent)
    : QWidget(parent), m_store(store), m_logo(new UpdateLogoButton(logoSize, updateActions)),
      m_version(footerText(NuvoraVersion::label()))
{
    // With the padding of 18 on both sides, 178 leaves 142 for the buttons and the footer texts.
    setFixedWidth(fixedWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    header->setContentsMargins(0, headerTop, 0, headerBottom);
    header->addWidget(m_logo, 0, Qt::AlignVCenter);
    auto *name = new TextLabel(u"Nuvora"_s, nameSize, AppFont::semibold);
    name->setWordWrap(false);
    header->addWidget(name, 1, Qt::AlignVCenter);
    // The logo and the name were added while the header had no parent widget; joining the column
    // makes them children of the sidebar.
    column->addLayout(header);

    // The order of this table is the order of the buttons from top to bottom. A page without an
    // entry gets no button, and button() returns null for it.
    const struct {
        SettingsPage page;
        QString title;
        SidebarSymbol symbol;
    } pages[] = {
        {SettingsPage::accounts, u"账号"_s, SidebarSymbol::person},
        {SettingsPage::general, u"通用"_s, SidebarSymbol::sliders},
        {SettingsPage::about, u"关于"_s, SidebarSymbol::info},
    };
    for (const auto &[page, title, symbol] : pages) {
        auto *button = new SettingsSideButton(page, title, symbol);
        m_buttons.append(button);
        column->addWidget(button);
        // The page is captured by value because the table is gone once the constructor returns,
        // while the connection lives on.
        connect(button, &QAbstractButton::clicked, this, [this, page] {
            m_store.setSelection(page);
        });
        connect(button->interaction(), &NuvoraInteraction::hoveredChanged, this, [this, page](bool hovered) {
            if (hovered)
                m_hovered = page;
            else
                m_hovered.reset();
        });
    }

    // The stretch takes the spare height and so holds the footer at the bottom of the column.
    column->addStretch(1);
    column->addWidget(footerText(u"本机保存 · 平台直连"_s));
    // This replaces all four margins set by footerText(), so the left inset has to be given again
    // beside the bottom one.
    m_version->setContentsMargins(footerInset, 0, 0, footerBottom);
    column->addWidget(m_version);

    connect(&m_store, &Store::selectionChanged, this, &SettingsSidebar::showSelection);
    // The signal reports later changes only, so the selection already in the store is applied once
    // here, after the buttons exist.
    showSelection();
}

SettingsSideButton *SettingsSidebar::button(SettingsPage page) const
{
    for (SettingsSideButton *button : m_buttons) {
        if (button->page() == page)
            return button;
    }
    return nullptr;
}

// Visits every button, so the old page is deselected in the same pass that selects the new one.
// Going from accounts to about fades those two, while general returns early from setSelected()
// because its state is unchanged.
void SettingsSidebar::showSelection()
{
    for (SettingsSideButton *button : m_buttons)
        button->setSelected(button->page() == m_store.selection());
}

void SettingsSidebar::paintEvent(QPaintEvent *)
{
    // The colour scheme is looked up at each paint, so a repaint is enough to pick up a changed
    // one.
    QPainter(this).fillRect(rect(), NuvoraTheme::surface(ControlContext::colorScheme(this)));
}

void SettingsSidebar::showEvent(QShowEvent *event)
{
    // The label is read on each showing.
    m_version->setText(NuvoraVersion::label());
    QWidget::showEvent(event);
}

} // namespace nuvora

#include "moc_SettingsSidebar.cpp"
