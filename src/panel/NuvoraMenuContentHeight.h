#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace nuvora {

// The measured height of the menu panel's list content, which the panel sizes its
// scrolling list by: the content's natural height at its current width (its height
// for that width where its layout has one), measured whenever its layout or width
// changes while it is shown. It reads 0 until the first measurement; each
// measurement replaces the last, and a change is announced.
class NuvoraMenuContentHeight final : public QObject {
    Q_OBJECT
public:
    static constexpr qreal defaultValue = 0;

    explicit NuvoraMenuContentHeight(QObject *parent = nullptr);

    // Measures `content` from now on (none: stops measuring, keeps the value).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    qreal value() const { return m_value; }
    // Measures the content now.
    void measure();

Q_SIGNALS:
    void changed(qreal height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_content;
    qreal m_value = defaultValue;
};

} // namespace nuvora
