#pragma once

#include <QWidget>

namespace nuvora {

class TextLabel;

// The header over the account list: "已连接账号" and the number of accounts in a
// small capsule of the surface colour.
class SettingsListHeader final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsListHeader(QWidget *parent = nullptr);

    void setCount(qsizetype count);
    TextLabel *countLabel() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    TextLabel *m_count;
};

} // namespace nuvora
