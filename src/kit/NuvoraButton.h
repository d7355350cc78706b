#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The general text button: medium text with padding on each side, a least height and
// rounded corners; near-black (light scheme) or near-white (dark) when primary, else the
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
