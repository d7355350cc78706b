/*
 * Turns widgets into images and stores them as PNG files in the render folder, which is created
 * when first needed.
 */
#include "support/widgets/RenderOutput.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace nuvora::test {

QString renderDirectory()
{
    return QStringLiteral(NUVORA_RENDER_DIR);
}

QImage grabWidget(QWidget *widget, qreal ratio)
{
    const QSize size = widget->size();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // Must precede render, so that painting is scaled: a 100 by 40 widget at ratio 2 fills 200 by
    // 80 pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString saveRender(const QString &name, const QImage &image)
{
    QDir().mkpath(renderDirectory());
    const QString file = QDir(renderDirectory()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
    return file;
}

} // namespace nuvora::test
