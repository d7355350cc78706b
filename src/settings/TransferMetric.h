#pragma once

#include "kit/NuvoraSurfaceLayer.h"

namespace nuvora {

class TextLabel;

// One figure tile of the merge preview: the value, large and semibold, with digits of
// equal width over its secondary title, padded all round, on a raised surface.
// Tiles in a row share its width.
class TransferMetric final : public NuvoraSurfaceLayer {
    Q_OBJECT
public:
    TransferMetric(const QString &title, qint64 value, QWidget *parent = nullptr);

    QString title() const;
    qint64 value() const { return m_value; }
    void setValue(qint64 value);

private:
    class Figure;

    qint64 m_value;
    Figure *m_figure;
    TextLabel *m_title;
};

} // namespace nuvora
