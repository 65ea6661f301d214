#pragma once

#include "app/MenuBar/MenuBarContent.h"
#include "platform/Desktop/TrayHostWatch.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace quillstead {

class AppCoordinator;

// The tray item and the popup that drops from it. A click toggles the popup (a frameless popup
// window placed at the icon, or at the cursor when the host reports no geometry, kept on the
// screen); a press outside it or the application losing activation closes it, and a click within
// 0.25 s of any close does not reopen it, so the click that closed it leaves it closed. The same
// commands form the icon's context menu for hosts that only open menus. One shared instance.
class MenuBarController : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 reopenGuardMs = 250;

    // The commands whose work belongs to other areas, connected by the application.
    struct Callbacks
    {
        std::function<void()> checkForUpdates;
        std::function<void()> quit; // QCoreApplication::quit when empty
    };

    static MenuBarController &shared();

    // Follows the desktop's tray host and creates the icon and its menu once there is one (at start or
    // later, when the panel starts after the application); a second call does nothing. While the
    // host is there the process keeps running after its last window closes. Should the host go away,
    // closing the last window quits again until it is back, and a main window that is not on the
    // screen comes back, so the running application can always be reached.
    void install(AppCoordinator &coordinator, Callbacks callbacks = {});
    // The watch install() follows: the desktop's unless a test gives one before install. Owned.
    void setTrayHostWatch(TrayHostWatch *watch);
    bool isInstalled() const { return m_installed; }

    // Built when the popup first opens: none until then.
    QWidget *popup() const { return m_popup; }
    MenuBarContent *content() const { return m_content; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // Built on first use.
    QMenu *contextMenu();
    bool isPopupShown() const;

    // A click on the icon, whose geometry is empty when the host reports none.
    void togglePanel(const QRect &iconGeometry);
    void closePopup();
    void perform(MenuBarContent::Command command);
    void chooseThread(const QString &threadId);

    // The popup's top-left: under the icon (or above it near the screen's bottom), else at the
    // cursor, moved inside the screen's available area.
    static QPoint popupPosition(const QRect &iconGeometry, const QPoint &cursor, const QSize &popup,
                                const QRect &screen);
    // The project-drawn monochrome mark, a mask the desktop may tint.
    static QIcon trayIconImage();

    // Forgets the installation (tests only).
    void resetForTesting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPopup();
    void fillContextMenu();
    void showPopup(const QRect &iconGeometry);
    void popupClosed();
    MenuBarContent::State currentState() const;
    void trayHostChanged(bool available);
    void createTrayIcon();

    bool m_installed = false;
    QPointer<AppCoordinator> m_coordinator;
    Callbacks m_callbacks;
    QWidget *m_popup = nullptr;           // owned: deleted with the controller or on reset
    MenuBarContent *m_content = nullptr;  // parent: m_popup
    QSystemTrayIcon *m_tray = nullptr;    // parent: this
    QMenu *m_menu = nullptr;              // owned like the popup
    TrayHostWatch *m_hostWatch = nullptr; // parent: this
    std::optional<qint64> m_lastCloseMs;  // monotonic
};

} // namespace quillstead
