#pragma once

#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>
#include <QWidget>

namespace nuvora::test {

// The application's canvas behind the views of a picture, in one colour scheme: the
// background of the panel, the settings window and the transfer sheet. (For view
// tests; the kit's own pictures keep their own.)
class RenderCanvas final : public QWidget {
public:
    explicit RenderCanvas(ColorScheme scheme, QWidget *parent = nullptr) : QWidget(parent)
    {
        ControlContext::of(this)->setColorScheme(scheme);
    }

    static QString suffix(ColorScheme scheme)
    {
        return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), NuvoraTheme::canvas(ControlContext::colorScheme(this)));
    }
};

} // namespace nuvora::test
