#pragma once

#include <QWidget>

namespace nuvora::test {

// A view with a preferred size, standing in for the content of the popup and the
// settings window where only its size matters.
class SizedView final : public QWidget {
public:
    explicit SizedView(QSize preferred) : m_preferred(preferred) { resize(preferred); }
    QSize sizeHint() const override { return m_preferred; }
    void setPreferred(QSize preferred)
    {
        m_preferred = preferred;
        updateGeometry();
    }

private:
    QSize m_preferred;
};

} // namespace nuvora::test
