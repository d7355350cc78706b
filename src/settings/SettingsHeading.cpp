#include "settings/SettingsHeading.h"

#include "kit/KitFont.h"
#include "kit/KitLabel.h"

#include <QVBoxLayout>

namespace nuvora {

SettingsHeading::SettingsHeading(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(new KitLabel(title, 25, KitFont::semibold)),
      m_subtitle(new KitLabel(subtitle, 12, KitFont::regular))
{
    m_subtitle->setForeground(ForegroundStyle::secondary);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}

QString SettingsHeading::title() const { return m_title->text(); }

QString SettingsHeading::subtitle() const { return m_subtitle->text(); }

void SettingsHeading::setSubtitle(const QString &subtitle) { m_subtitle->setText(subtitle); }

} // namespace nuvora

#include "moc_SettingsHeading.cpp"
