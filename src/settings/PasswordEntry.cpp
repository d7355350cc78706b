/*
 * Builds a titled password field: a line edit beside a glyph inside a drawn box, where the box
 * shows the focus that the inner field holds. The event filter joins the two, turning presses on
 * the box into field focus, and the field's focus changes into the box's focused look and
 * focusChanged. Colours are written into the field's palette at construction and again on each
 * control context change.
 */
#include "settings/PasswordEntry.h"

#include "kit/AdaptiveColor.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraFieldChrome.h"
#include "kit/NuvoraInputRegionView.h"
#include "kit/TextLabel.h"
#include "settings/TransferGlyphView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QVBoxLayout>

namespace nuvora {

namespace {

// Typed characters show as bullets at the size of the text around them; the
// style's default is a full-size circle.
class BulletStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only this hint is replaced, with the code point U+2022; the others go on to the base
        // style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr qreal titleSize = 11;
constexpr int titleSpacing = 7;
constexpr qreal boxRadius = 11;
constexpr int padding = 12;
constexpr qreal glyphSize = 14;
constexpr int glyphSpacing = 8;
constexpr qreal textSize = 12;
// The selection behind typed dots: the field colour, faint enough to read them on it.
constexpr qreal selectionOpacity = 0.28;

} // namespace

PasswordEntry::PasswordEntry(const QString &title, const QString &placeholder, TransferIconKind glyph, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, titleSize, AppFont::medium)),
      m_box(new NuvoraFieldChrome(boxRadius, false)),
      m_glyph(new TransferGlyphView(glyph, glyphSize)), m_field(new QLineEdit)
{
    m_title->setForeground(ForegroundStyle::secondary);
    m_title->setWordWrap(false);

    auto *bullets = new BulletStyle;
    // setStyle does not take ownership, so the field is made the parent and the style is deleted
    // with it.
    bullets->setParent(m_field);
    m_field->setStyle(bullets);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setFrame(false);
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setFont(AppFont::font(textSize));
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(title);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *line = new QHBoxLayout(m_box);
    line->setContentsMargins(padding, 0, padding, 0);
    line->setSpacing(glyphSpacing);
    line->addWidget(m_glyph, 0, Qt::AlignVCenter);
    line->addWidget(m_field, 1, Qt::AlignVCenter);
    m_box->setFixedHeight(boxHeight);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A press anywhere in the box, the glyph and the padding too, keeps editing alive
    // and lands in the field.
    new NuvoraInputRegionView(m_box);
    m_box->installEventFilter(this);
    m_field->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(titleSpacing);
    // The title and the box were created without a parent; adding them to this widget's layout
    // gives them one, as the row inside the box does for the glyph and the field.
    column->addWidget(m_title);
    column->addWidget(m_box);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_field, &QLineEdit::textChanged, this, &PasswordEntry::textChanged);
    restyle();
}

QColor PasswordEntry::fieldColor(ColorScheme scheme) { return scheme == ColorScheme::dark ? Qt::white : Qt::black; }

QString PasswordEntry::text() const { return m_field->text(); }

// Emits textChanged when there was text to drop, since the field's signal is forwarded; clearing
// an empty field stays silent.
void PasswordEntry::clear() { m_field->clear(); }

bool PasswordEntry::hasFieldFocus() const { return m_field->hasFocus(); }

void PasswordEntry::restyle()
{
    const QColor color = fieldColor(ControlContext::colorScheme(this));
    QPalette colours = m_field->palette();
    // The three groups get the same colours, so the text keeps its shade when the window loses
    // activation or the field is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::transparent);
        colours.setColor(group, QPalette::Text, color);
        colours.setColor(group, QPalette::PlaceholderText, withOpacity(color, promptOpacity));
        colours.setColor(group, QPalette::Highlight, withOpacity(color, selectionOpacity));
        colours.setColor(group, QPalette::HighlightedText, color);
    }
    m_field->setPalette(colours);
}

bool PasswordEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonPress && m_field->isEnabled())
        m_field->setFocus(Qt::MouseFocusReason);
    // A window losing activation sends FocusOut as well, so focusChanged(false) can come although
    // the user has not moved to another field.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        m_box->setFocused(focused);
        Q_EMIT focusChanged(focused);
    }
    // Returning false leaves the events to their widgets; swallowing FocusIn here would keep the
    // line edit from starting its cursor.
    return false;
}

bool PasswordEntry::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        restyle();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_PasswordEntry.cpp"
