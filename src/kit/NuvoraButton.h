#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The general text button: 12 medium, 16 of padding on each side, at least 38 high,
// radius 11; near-black (light scheme) or near-white (dark) when primary, else the
// surface ink. It keeps its natural size. A glyph may lead the text.
class NuvoraButton : public NuvoraPlainButton {
    Q_OBJECT
public:
    explicit NuvoraButton(const QString &text = {}, bool primary = false, QWidget *parent = nullptr);

    bool isPrimary() const { return tone() == NuvoraControlTone::primary; }
    void setPrimary(bool primary);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nuvora
