#pragma once

#include "settings/TransferDuotoneIcon.h"

#include <QWidget>

namespace nuvora {

// A transfer glyph as a child widget: `kind` in a square of `size` points, in the
// enclosing kit control's foreground, or the palette's ink outside any control.
// Decorative: no focus, no clicks, no accessible name.
class TransferGlyphView final : public QWidget {
    Q_OBJECT
public:
    TransferGlyphView(TransferIconKind kind, qreal size, QWidget *parent = nullptr);

    TransferIconKind kind() const { return m_kind; }
    void setKind(TransferIconKind kind);
    // The base colour where the glyph sits now.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    TransferIconKind m_kind;
    qreal m_size;
};

} // namespace nuvora
