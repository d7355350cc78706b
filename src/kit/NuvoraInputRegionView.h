#pragma once

#include <QWidget>

namespace nuvora {

// The area around a text field in which a press keeps editing alive. An invisible
// child laid over the whole of its host (the field's box, padding included), below
// the host's other children, taking no clicks and painting nothing. Its window finds
// it among its own children: there is no list of regions beside the widget tree.
//
//     new NuvoraInputRegionView(fieldBox);
class NuvoraInputRegionView final : public QWidget {
    Q_OBJECT
public:
    explicit NuvoraInputRegionView(QWidget *host);

    // Whether `position` (in `window`'s coordinates) lies in a region of that
    // window that is shown: regions of other windows, and regions that are hidden
    // or lie in a hidden container, do not count. A region holds its left and top
    // edges, not its right and bottom ones. Without a window the answer is false.
    static bool contains(const QWidget *window, const QPointF &position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace nuvora
