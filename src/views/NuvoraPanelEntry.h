#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace nuvora {

class AnimatedValue;
class SectionPicture;
class UiBus;

// The entrance of one panel section: it fades in and rises `lift` into place,
// staggered by the section's index (0.045 s each), when the section is first shown
// and again on every "NuvoraPanelOpened" on the bus it is given. Each entrance first hides the
// section at once and starts the motion one turn of the event loop later, so the
// hidden state is drawn first. Reduce motion shows the section at once, in place.
// While it moves, the section is drawn from one picture taken for the entrance
// (SectionPicture), not painted anew on every frame.
//
// Attach it to the section; it is owned by it:
//     new NuvoraPanelEntry(header, 0, bus);
class NuvoraPanelEntry final : public QObject {
    Q_OBJECT
public:
    static constexpr qreal lift = 7; // points below its place at the start
    static constexpr double duration = 0.38; // seconds

    NuvoraPanelEntry(QWidget *section, int index, UiBus &bus);

    // The wait before the motion of `index`.
    static double delay(int index) { return index * 0.045; }

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Whether the section stands (or is moving to stand) in its place.
    bool visible() const { return m_visible; }
    // Where the section is drawn now: its opacity and how far below its place.
    qreal opacity() const;
    qreal offset() const;

    // Hides the section and brings it in again.
    void reveal();
    // The section's content changed during its entrance: it is drawn anew.
    void refresh();

Q_SIGNALS:
    // The opacity or the offset changed: for what is drawn with the section from
    // outside it (a raised card's shadow).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QWidget *m_section;
    int m_index;
    bool m_visible = false;
    bool m_shownOnce = false;
    AnimatedValue *m_progress; // 0 hidden ... 1 in place
    QPointer<SectionPicture> m_picture;
};

} // namespace nuvora
