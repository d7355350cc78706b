#pragma once

#include "shell/StatusItem.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace nuvora {

class SystemLook;

// The status item on the desktop's tray, through QSystemTrayIcon. Everything set
// before it is installed is kept and applied when it is: the tray icon is made only
// once a tray host is known (see TrayHostWatch). The mark is the installed symbolic
// icon where there is one (hosts recolour it), and is painted in the desktop scheme's
// text colour in every case, repainted when the scheme changes.
class TrayStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    // `look` (may be null: light) gives the desktop's colour scheme.
    explicit TrayStatusItem(SystemLook *look, QObject *parent = nullptr);
    ~TrayStatusItem() override;

    void showMark() override;
    void setToolTip(const QString &text) override;
    void setAccessibilityLabel(const QString &label) override;
    void setAction(std::function<void()> action) override;
    void setMenu(const QList<MenuItem> &items) override;
    std::optional<QRect> geometry() const override;
    bool hasButton() const override;
    void performClick() override;
    bool showsMark() const override;
    // A tray icon has no text of its own beside its image.
    QString title() const override { return {}; }

    // Puts the item into the tray; later calls do nothing.
    void install();
    bool isInstalled() const { return bool(m_icon); }
    QSystemTrayIcon *trayIcon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }
    const QString &accessibilityLabel() const { return m_label; }

Q_SIGNALS:
    void accessibilityLabelChanged(const QString &label);

private:
    void applyMark();
    void click();

    QPointer<SystemLook> m_look;
    bool m_markShown = false;
    // The mark last given to the tray icon.
    qint64 m_markKey = 0;
    QString m_toolTip;
    QString m_label;
    std::function<void()> m_action;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace nuvora
