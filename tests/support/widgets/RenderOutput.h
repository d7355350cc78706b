#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace nuvora::test {

// The folder that render tests write their pictures to: renders/ in the build folder.
QString renderDirectory();

// Paints `widget` (laid out at its current size) into an image at `ratio` device
// pixels per point, on a transparent background.
QImage grabWidget(QWidget *widget, qreal ratio = 2.0);

// Writes `image` as renders/<name>.png and returns the file's path; fails the
// current test when it cannot be written.
QString saveRender(const QString &name, const QImage &image);

} // namespace nuvora::test
