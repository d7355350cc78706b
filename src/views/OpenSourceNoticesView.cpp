/*
 * Shows a header that opens and closes a body holding licence notices read from a resource. Each
 * change of state is recorded first; opening then rebuilds the body from the file, and both
 * directions run the openness animation. Its values turn the chevron and fade the body, and once
 * it rests the fade is removed and the body's visibility settled. The text widget reports its
 * height for a given width, so the surrounding page does the scrolling.
 */
#include "views/OpenSourceNoticesView.h"

#include "kit/AnimatedValue.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "views/NuvoraDisclosureHeaderStyle.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMargins>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal surfaceRadius = 16;
constexpr double turnSeconds = 0.2;
constexpr qreal noticesOpacity = 0.78;
constexpr qreal noticesPoints = 11;
constexpr qreal noticesLineSpacing = 4;
// The width the notices are measured at before they are given one.
constexpr int noticesLeastWidth = 200;

constexpr QMargins headerPadding(16, 12, 16, 12);
constexpr int headerSpacing = 12;
constexpr int titlesSpacing = 5;
// The least room between the titles and the chevron.
constexpr int chevronGap = 8;
constexpr qreal documentPoints = 18;
constexpr qreal titlePoints = 13;
constexpr qreal creditPoints = 10;
constexpr qreal chevronPoints = 11;

constexpr QMargins bodyPadding(16, 4, 16, 16);
constexpr int bodySpacing = 10;
constexpr qreal introPoints = 11;
constexpr qreal failurePoints = 12;

// The notices: plain text with a little room between lines, selectable, as tall as
// its text at the width it gets (it never scrolls itself; the page around it does).
class NoticesText final : public QTextEdit {
public:
    explicit NoticesText(const QString &text)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFocusPolicy(Qt::ClickFocus);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setFont(AppFont::font(noticesPoints));
        document()->setDocumentMargin(0);
        document()->setDefaultFont(font());
        // Never read as markup, whatever the file holds.
        setPlainText(text);
        // Done after the text is set, as the spacing belongs to the blocks that makes, and before
        // the clone below, so that measured heights include the 4 pixels between lines.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spaced;
        spaced.setLineHeight(noticesLineSpacing, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(spaced);
        // A copy to measure heights for other widths with, so measuring never
        // re-lays the shown document out.
        m_measure.reset(document()->clone());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        restyle();
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        // Layouts may ask for the same width many times; only a new width lays the copy out again.
        // The text is set once, in the constructor, so a new width is the only reason to measure,
        // and -1 matches no real one.
        if (width != m_measuredWidth) {
            m_measure->setTextWidth(width);
            m_measuredWidth = width;
            m_measuredHeight = int(std::ceil(m_measure->size().height()));
        }
        return m_measuredHeight;
    }

    QSize sizeHint() const override
    {
        const int width = std::max(this->width(), noticesLeastWidth);
        return QSize(width, heightForWidth(width));
    }

    // Sets no lower bound of its own, so a layout can narrow the text and let it wrap.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == ControlContext::changeEvent())
            restyle();
        return QTextEdit::event(event);
    }

    // The page around it scrolls (and a read-only text edit would zoom on Ctrl).
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

private:
    void restyle()
    {
        QPalette colours = palette();
        const ColorScheme scheme = ControlContext::colorScheme(this);
        colours.setColor(QPalette::Text, NuvoraTheme::ink(scheme, noticesOpacity));
        // Transparent, so the surface behind the text shows through.
        colours.setColor(QPalette::Base, Qt::transparent);
        setPalette(colours);
    }

    std::unique_ptr<QTextDocument> m_measure;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace

QString OpenSourceNoticesView::defaultResource() { return u":/THIRD_PARTY_NOTICES.txt"_s; }

std::optional<QString> OpenSourceNoticesView::notices(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so a cut-off text would otherwise pass as
    // whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error, instead of keeping it
    // for a next call.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding runs on the conversion to QString, so hasError has its answer only after this line.
    const QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    // The first two lines are the file's own title.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file of 5 lines keeps 3. An empty file splits into one empty line, which is removed,
    // leaving an empty text rather than none.
    lines.remove(0, std::min<qsizetype>(2, lines.size()));
    return lines.join(QLatin1Char('\n'));
}

OpenSourceNoticesView::OpenSourceNoticesView(QWidget *parent, QString resource)
    : NuvoraSurfaceLayer(surfaceRadius, parent), m_resource(std::move(resource)), m_header(new NuvoraDisclosureHeaderStyle(surfaceRadius)),
      m_chevron(new SymbolView(Symbol::chevronDown, chevronPoints, QFont::Medium, ForegroundStyle::secondary)),
      m_body(new QWidget),
      m_openness(new AnimatedValue(this, 0))
{
    m_header->setAccessibleName(u"开源参考与许可"_s);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(titlesSpacing);
    auto *title = new TextLabel(u"开源参考与许可"_s, titlePoints, AppFont::semibold);
    title->setWordWrap(false);
    auto *credit = new TextLabel(u"Qt · QCoro · OpenSSL · GLib"_s, creditPoints);
    credit->setForeground(ForegroundStyle::secondary);
    credit->setWordWrap(false);
    titles->addWidget(title);
    titles->addWidget(credit);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(headerPadding);
    row->setSpacing(headerSpacing);
    row->addWidget(new SymbolView(Symbol::docText, documentPoints, QFont::Normal, ForegroundStyle::secondary), 0,
                   Qt::AlignVCenter);
    row->addLayout(titles, 0);
    // Takes the spare width, which keeps the chevron at the right edge.
    row->addSpacerItem(new QSpacerItem(chevronGap, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(m_header, &NuvoraDisclosureHeaderStyle::clicked, this, [this] { setExpanded(!m_expanded); });

    auto *intro = new TextLabel(u"以下参考项目的来源、研究基线与完整许可保留如下。"_s, introPoints);
    intro->setForeground(ForegroundStyle::secondary);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(bodyPadding);
    body->setSpacing(bodySpacing);
    body->addWidget(intro);
    // Hidden explicitly, so showing the view does not show the body along with it.
    m_body->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);

    connect(m_openness, &AnimatedValue::valueChanged, this, &OpenSourceNoticesView::applyOpenness);
    // The resting branch of applyOpenness has to run after the last step, to drop the fade and
    // hide a closed body.
    connect(m_openness, &AnimatedValue::finished, this, [this] { applyOpenness(m_openness->value()); });
}

// m_content is either the text or the failure line, so the cast to the other type gives null, as
// it does before the first opening.
QTextEdit *OpenSourceNoticesView::noticesText() const { return dynamic_cast<QTextEdit *>(m_content); }

TextLabel *OpenSourceNoticesView::failureLine() const { return dynamic_cast<TextLabel *>(m_content); }

void OpenSourceNoticesView::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    // Set before applyOpenness runs, which reads it to decide the body's visibility at rest.
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    if (expanded) {
        // Closing skips this, so the present content stays to fade out.
        rebuildBody();
        m_body->show();
    }
    m_openness->animateTo(expanded ? 1 : 0, turnSeconds, Easing::easeInOut());
    // Reduce motion jumps without a frame: apply the end at once.
    applyOpenness(m_openness->value());
    Q_EMIT expandedChanged(expanded);
}

void OpenSourceNoticesView::rebuildBody()
{
    // Null on the first opening, which delete accepts. Destroying the old widget also takes it out
    // of the layout, so one content at a time stands below the introduction.
    delete m_content;
    const std::optional<QString> text = notices(m_resource);
    if (text) {
        m_content = new NoticesText(*text);
    } else {
        auto *failure = new TextLabel(u"无法读取许可内容，请检查应用资源是否完整。"_s, failurePoints);
        failure->setForeground(ForegroundColor::warning());
        m_content = failure;
    }
    // Adding it to the layout makes m_body its parent and owner.
    m_body->layout()->addWidget(m_content);
}

void OpenSourceNoticesView::applyOpenness(qreal openness)
{
    // Half a turn when fully open: an openness of 0.25 gives 45 degrees.
    m_chevron->setRotation(180 * openness);
    if (!m_openness->isRunning()) {
        // At rest: no effect, so the text paints and selects as usual.
        m_body->setGraphicsEffect(nullptr);
        // The line above deleted the effect; a pointer left behind would be used by the next
        // animation.
        m_fade = nullptr;
        // A closing body stays visible while it fades and is hidden once the animation rests.
        m_body->setVisible(m_expanded);
        return;
    }
    // One effect serves a whole run: made at the first running step, kept until rest.
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_body);
        m_body->setGraphicsEffect(m_fade);
    }
    m_fade->setOpacity(openness);
}

} // namespace nuvora

#include "moc_OpenSourceNoticesView.cpp"
