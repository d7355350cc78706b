#pragma once

#include "kit/NuvoraSurfaceLayer.h"

#include <optional>

class QGraphicsOpacityEffect;
class QTextEdit;

namespace nuvora {

class AnimatedValue;
class TextLabel;
class SymbolView;
class NuvoraDisclosureHeaderStyle;

// The collapsible open-source notices of the about page, on a raised, rounded
// surface. Closed it is one header row (document symbol, title, credit line,
// chevron); clicking it opens the body: an introductory sentence and the notices
// text, or an orange failure line when the notices cannot be read. Opening and
// closing fade the body and turn the chevron over 0.2 s (at once with reduce motion).
//
// The notices are read from `resource` each time the panel opens (never while it is
// closed), strictly as UTF-8, and shown as plain, selectable text.
class OpenSourceNoticesView : public NuvoraSurfaceLayer {
    Q_OBJECT
public:
    // The notices compiled into the application.
    static QString defaultResource();

    explicit OpenSourceNoticesView(QWidget *parent = nullptr, QString resource = defaultResource());

    // The text to show: the file's lines after the first two (none left gives an
    // empty text), or none when the file is missing or is not valid UTF-8. Read
    // afresh on each call.
    static std::optional<QString> notices(const QString &path);

    bool isExpanded() const { return m_expanded; }
    // What the header's click does; opening reads the notices again.
    void setExpanded(bool expanded);

    QString resource() const { return m_resource; }
    NuvoraDisclosureHeaderStyle *header() const { return m_header; }
    // The notices text of the open panel; null while closed or when they could not be read.
    QTextEdit *noticesText() const;
    // The failure line of the open panel; null while closed or when the notices were read.
    TextLabel *failureLine() const;

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void rebuildBody();
    void applyOpenness(qreal openness);

    QString m_resource;
    bool m_expanded = false;
    NuvoraDisclosureHeaderStyle *m_header;
    SymbolView *m_chevron;
    QWidget *m_body;
    QWidget *m_content = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    AnimatedValue *m_openness;
};

} // namespace nuvora
