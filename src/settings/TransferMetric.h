#pragma once

#include "kit/NuvoraSurfaceLayer.h"

namespace nuvora {

class KitLabel;

// One figure tile of the merge preview: the value in 32 semibold with digits of
// equal width over its title in 12 secondary, 8 apart, 18 in from every edge, on a
// raised surface of radius 18. Tiles in a row share its width.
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
    KitLabel *m_title;
};

} // namespace nuvora
