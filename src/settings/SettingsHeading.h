#pragma once

#include <QWidget>

namespace nuvora {

class TextLabel;

// The page heading of the settings pages (the settings screen's `heading`): the
// large semibold title over the secondary subtitle, leading-aligned.
// Both texts are shown as they are given, as plain text.
class SettingsHeading : public QWidget {
    Q_OBJECT
public:
    SettingsHeading(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    // The about page's subtitle is the version label, read on each showing.
    void setSubtitle(const QString &subtitle);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    TextLabel *m_title;
    TextLabel *m_subtitle;
};

} // namespace nuvora
