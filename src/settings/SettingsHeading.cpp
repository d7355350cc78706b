/*
 * Stacks two text labels in a column without outer margins, so the surrounding layout decides the
 * inset. The labels are the sole holders of the texts: the getters read them back and
 * setSubtitle() writes straight into one.
 */
#include "settings/SettingsHeading.h"

#include "kit/AppFont.h"
#include "kit/TextLabel.h"

#include <QVBoxLayout>

namespace nuvora {

namespace {

constexpr qreal titleSize = 25;
constexpr qreal subtitleSize = 12;
constexpr int lineSpacing = 7;

} // namespace

SettingsHeading::SettingsHeading(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, titleSize, AppFont::semibold)),
      m_subtitle(new TextLabel(subtitle, subtitleSize, AppFont::regular))
{
    m_subtitle->setForeground(ForegroundStyle::secondary);
    // Installing the column on this widget makes it the parent of both labels, which were created
    // without one.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lineSpacing);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}

QString SettingsHeading::title() const { return m_title->text(); }

QString SettingsHeading::subtitle() const { return m_subtitle->text(); }

void SettingsHeading::setSubtitle(const QString &subtitle) { m_subtitle->setText(subtitle); }

} // namespace nuvora

#include "moc_SettingsHeading.cpp"
