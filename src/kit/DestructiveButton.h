#pragma once

#include "kit/NuvoraButton.h"

namespace nuvora {

// A NuvoraButton for an action that destroys something (removing an account): the
// inset ink, so that it shows as a button on a surface plate too, with its label in
// the destructive red, so it is never mistaken for the safe choice beside it.
// Disabled, it looks like any disabled button.
class DestructiveButton final : public NuvoraButton {
    Q_OBJECT
public:
    explicit DestructiveButton(const QString &text = {}, QWidget *parent = nullptr);

    // The label's colour now.
    QColor labelColor() const;

protected:
    void paintContent(QPainter &painter, const QRectF &area, const QColor &color) const override;
};

} // namespace nuvora
