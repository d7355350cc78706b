#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace nuvora {

// The measured height of the menu panel's list content, which the panel sizes its
// scrolling list by: the content's natural height at its width (its height for that
// width where its layout has one), measured whenever its layout or width changes.
// Until the content is shown its width is the one it is laid out at when it shows
// (setLayoutWidth), so that the panel takes its right height on its very first
// showing. It reads 0 until the first measurement; each measurement replaces the
// last, and a change is announced.
class NuvoraMenuContentHeight final : public QObject {
    Q_OBJECT
public:
    static constexpr qreal defaultValue = 0;

    explicit NuvoraMenuContentHeight(QObject *parent = nullptr);

    // Measures `content` from now on (none: stops measuring, keeps the value).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The width the content takes when shown (its scroll view's); 0, the default,
    // measures only a shown content.
    void setLayoutWidth(int width) { m_layoutWidth = width; }
    int layoutWidth() const { return m_layoutWidth; }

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
    int m_layoutWidth = 0;
};

} // namespace nuvora
