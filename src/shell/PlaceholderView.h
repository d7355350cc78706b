#pragma once

#include <QSize>
#include <QWidget>

#include <optional>

namespace nuvora {

// A plain view of a given preferred size on the palette's canvas: what the shell
// hosts where a view of its own is not made yet.
class PlaceholderView final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderView(QSize preferred, QWidget *parent = nullptr);

    // A height the view must take exactly; none gives back the preferred one.
    void setFixedPreferredHeight(std::optional<double> height);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_preferred;
    std::optional<double> m_height;
};

} // namespace nuvora
