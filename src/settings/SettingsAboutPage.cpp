/*
 * Builds the about page once in the constructor and afterwards touches only two things: the
 * version under the heading and whether the update button is enabled. Both go through refresh(),
 * which runs at the end of construction and again on every show event. Widgets are created without
 * a parent and belong to the page once their layout is attached to it. The file-local helpers make
 * the text labels and the plate behind the notes.
 */
#include "settings/SettingsAboutPage.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"
#include "kit/TextLabel.h"
#include "settings/NuvoraVersion.h"
#include "settings/SettingsHeading.h"
#include "store/Store.h"
#include "views/OpenSourceNoticesView.h"
#include "views/UpdateActions.h"
#include "views/UpdateLogoButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal productLogoSize = 76;
constexpr qreal noteLineSpacing = 4;
constexpr int pageSpacing = 22;
// The product block: logo beside its texts, with air above and below.
constexpr int productPadding = 18;
constexpr int productSpacing = 20;
constexpr int productTextSpacing = 7;
constexpr qreal productNameSize = 25;
constexpr qreal productTaglineSize = 12;
constexpr qreal productTraitsSize = 10;
constexpr int notesPadding = 12;
constexpr int notesSpacing = 12;
constexpr qreal notesTitleSize = 12;
constexpr qreal noteSize = 11;

// An untitled group box as the desktop draws one: a faint inset plate with a
// hairline edge around its content.
class NotesBox final : public QWidget {
public:
    static constexpr qreal radius = 8;
    static constexpr int inset = 4;
    static constexpr qreal edgeWidth = 0.5;

    NotesBox()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The plate is painted over the whole widget, so these margins move only the content. They
        // add to the layout's own: 4 + 12 leaves 16 between the widget's edge and the notes.
        setContentsMargins(inset, inset, inset, inset);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = ControlContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen paints half its width on each side of the path, here 0.25, so the path starts from
        // a rectangle adjusted for the edge width. On the bare widget rectangle the outer half
        // would be clipped.
        painter.setPen(QPen(NuvoraTheme::ink(scheme, 0.07), edgeWidth));
        // The fill is a little stronger on dark, 0.05 against 0.035, while the edge keeps 0.07 on
        // both.
        painter.setBrush(NuvoraTheme::ink(scheme, scheme == ColorScheme::dark ? 0.05 : 0.035));
        painter.drawPath(Squircle::path(Squircle::strokeInside(rect(), edgeWidth), radius));
    }
};

TextLabel *note(const QString &text)
{
    auto *label = new TextLabel(text, noteSize, AppFont::regular);
    label->setForeground(ForegroundStyle::secondary);
    label->setLineSpacing(noteLineSpacing);
    return label;
}

// One-line text, for titles and the product block; note() makes the paragraphs.
TextLabel *line(const QString &text, qreal size, int weight, ForegroundStyle style)
{
    auto *label = new TextLabel(text, size, weight);
    label->setForeground(style);
    label->setWordWrap(false);
    return label;
}

} // namespace

SettingsAboutPage::SettingsAboutPage(Store &store, UpdateActions *updateActions, QWidget *parent)
    : QWidget(parent), m_store(store), m_updateActions(updateActions),
      m_heading(new SettingsHeading(u"关于 Nuvora"_s, NuvoraVersion::label())), m_update(new NuvoraButton(u"检查更新…"_s)),
      m_logo(new UpdateLogoButton(productLogoSize, updateActions)),
      m_notices(new OpenSourceNoticesView)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(pageSpacing);

    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(m_heading, 0, Qt::AlignVCenter);
    headingRow->addStretch(1);
    headingRow->addWidget(m_update, 0, Qt::AlignVCenter);
    page->addLayout(headingRow);
    // The pointer is captured as given and may be null; refresh() keeps the button disabled then,
    // so no click arrives. When set, the object must outlive the page.
    connect(m_update, &QAbstractButton::clicked, this, [updateActions] { requestUpdateCheck(updateActions); });

    auto *product = new QHBoxLayout;
    // This padding adds to the page spacing: 22 + 18 leaves 40 above the logo row and 40 below it.
    product->setContentsMargins(0, productPadding, 0, productPadding);
    product->setSpacing(productSpacing);
    product->addWidget(m_logo, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(productTextSpacing);
    texts->addWidget(line(u"Nuvora"_s, productNameSize, AppFont::semibold, ForegroundStyle::primary));
    texts->addWidget(
        line(u"Codex 与 Claude 的本机用量助手"_s, productTaglineSize, AppFont::regular, ForegroundStyle::secondary));
    texts->addWidget(
        line(u"系统托盘 · 多账号 · 无需 API Key"_s, productTraitsSize, AppFont::regular, ForegroundStyle::tertiary));
    // The stretch gives the texts the spare width, so the logo stays at the left at its own size.
    product->addLayout(texts, 1);
    page->addLayout(product);

    auto *notes = new NotesBox;
    auto *noteColumn = new QVBoxLayout(notes);
    noteColumn->setContentsMargins(notesPadding, notesPadding, notesPadding, notesPadding);
    noteColumn->setSpacing(notesSpacing);
    noteColumn->addWidget(line(u"关于数据"_s, notesTitleSize, AppFont::semibold, ForegroundStyle::primary));
    noteColumn->addWidget(note(u"剩余百分比根据平台返回的已用比例计算。平台未返回的数据不会被补成 0。"
                               u"网络或登录失效时，上次成功数据会明确标注。恢复时间仅表示用量窗口重置。"_s));
    noteColumn->addWidget(note(u"本软件是独立工具，与 OpenAI、Anthropic 无隶属关系。平台登录与用量查询方式可能变化；"
                               u"Claude 可能要求重新验证或限制第三方登录窗口。"_s));
    page->addWidget(notes);

    page->addWidget(m_notices);

    // Without this call the button would stay enabled, Qt's default, until the first show event.
    refresh();
}

bool SettingsAboutPage::canCheckForUpdates(const Store &store, const UpdateActions *updateActions)
{
    // Both conditions are needed: an ephemeral store refuses even with update actions present, and
    // a null pointer refuses for every store.
    return !store.ephemeral() && updateActions;
}

void SettingsAboutPage::showEvent(QShowEvent *event)
{
    // The shell registers its update actions at launch; ask again on each showing.
    refresh();
    QWidget::showEvent(event);
}

void SettingsAboutPage::refresh()
{
    m_heading->setSubtitle(NuvoraVersion::label());
    m_update->setEnabled(canCheckForUpdates(m_store, m_updateActions));
}

} // namespace nuvora

#include "moc_SettingsAboutPage.cpp"
