/*
 * Runs the application's tray presence: the icon, the popup with a MenuBarContent in it and the
 * context menu. install() comes first and waits for the TrayHostWatch to report a host;
 * trayHostChanged() then creates the icon or registers it again. A click on the icon goes through
 * togglePanel() to showPopup(), which builds the popup at its first use, fills it from
 * currentState() and places it. Commands from the popup and from the context menu both end in
 * perform(), which acts on the coordinator, the main window or the callbacks.
 */
#include "app/MenuBar/MenuBarController.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/MenuText.h"
#include "ui/SvgModule.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

namespace quillstead {

namespace {

// A quill's nib inside a ring: one colour, readable at 16 px on light and dark panels.
const char trayIconSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="16" r="13" fill="none" stroke="#000" stroke-width="3"/>
<path d="M16 7 C20 11 21 15 16 24 C11 15 12 11 16 7 Z" fill="#000"/>
<circle cx="16" cy="15" r="1.6" fill="#fff"/>
</svg>)";

} // namespace

MenuBarController &MenuBarController::shared()
{
    return SharedInstance<MenuBarController>::get();
}

// Renders the drawing once per size, so that a panel can pick a sharp pixmap instead of scaling
// one. Without the SVG module the pixmaps stay transparent.
QIcon MenuBarController::trayIconImage()
{
    const SvgModule *svg = SvgModule::get();
    const QByteArray document(trayIconSvg);
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        if (svg)
            svg->render(document, &painter, QRectF(0, 0, side, side));
        // The painter lets go of the pixmap before the icon takes it, as a pixmap shouldn't be
        // shared while it is still being painted on.
        painter.end();
        icon.addPixmap(pixmap);
    }
    // Marks the icon as a mask, which lets a platform recolour it to suit its panel.
    icon.setIsMask(true);
    return icon;
}

// The first call wins: a later one returns without replacing the coordinator or the callbacks. The
// coordinator is referred to, not owned.
void MenuBarController::install(AppCoordinator &coordinator, Callbacks callbacks)
{
    if (m_installed)
        return;
    m_installed = true;
    m_coordinator = &coordinator;
    m_callbacks = std::move(callbacks);

    // Nothing asks Qt about a tray before a host is known: its D-Bus tray item is chosen at the first
    // question only, and a question before the panel has started would leave it out for the whole run.
    if (!m_hostWatch)
        setTrayHostWatch(TrayHostWatch::forDesktop());
    connect(m_hostWatch, &TrayHostWatch::availabilityChanged, this, &MenuBarController::trayHostChanged);
    // No value means the watch doesn't know yet; nothing happens then until availabilityChanged
    // brings the answer.
    if (const std::optional<bool> available = m_hostWatch->isAvailable())
        trayHostChanged(*available);
}

// Takes ownership of the watch, which must not be null, and deletes the one before it. Connecting
// is left to install(), which keeps a watch that is already set, so a replacement has to be given
// before that call.
void MenuBarController::setTrayHostWatch(TrayHostWatch *watch)
{
    delete m_hostWatch;
    m_hostWatch = watch;
    m_hostWatch->setParent(this);
}

void MenuBarController::createTrayIcon()
{
    m_tray = new QSystemTrayIcon(trayIconImage(), this);
    m_tray->setToolTip(QStringLiteral("Ondi"));
    // The tray icon doesn't take ownership of its menu, so m_menu stays this class's to delete.
    m_tray->setContextMenu(contextMenu());
    // The geometry is read at the click, since the icon may have moved in the panel since it was
    // created.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel(m_tray->geometry());
    });
    m_tray->show();
}

// Four cases follow: a host with no icon yet creates it, a host with an icon registers it again,
// no host and no icon just waits, and a host lost under an existing icon may bring the main window
// back.
void MenuBarController::trayHostChanged(bool available)
{
    // Without a host the icon cannot be seen: as on a desktop without a tray, closing the last window quits.
    QApplication::setQuitOnLastWindowClosed(!available);
    if (available && !m_tray) {
        qCInfo(Log::app, "menuBar: the desktop has a tray host — the tray item shows; closing the window keeps Ondi");
        createTrayIcon();
        return;
    }
    if (available) {
        qCInfo(Log::app, "menuBar: the tray host is back — the tray item shows again");
        // A host that started again knows no item from before: the icon registers anew.
        m_tray->hide();
        m_tray->show();
        return;
    }
    if (!m_tray) {
        qCInfo(Log::app, "menuBar: no tray host yet — no tray item until one starts; closing the window quits");
        return;
    }
    // The popup belongs to an icon that is no longer there. If the main window is hidden too,
    // nothing would be left to reach the application by, so it is opened below.
    closePopup();
    if (MainWindowOpener::isMainShown()) {
        qCInfo(Log::app, "menuBar: the tray host went away — the main window stays as it is");
        return;
    }
    qCInfo(Log::app, "menuBar: the tray host went away — the main window comes back");
    MainWindowOpener::openMain();
}

QMenu *MenuBarController::contextMenu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("menuBarContextMenu"));
    // Filled once right away, so the tray gets a menu that already has entries before its first
    // opening.
    fillContextMenu();
    // Signing in or out changes the commands: the menu is brought up to date as it opens.
    connect(m_menu, &QMenu::aboutToShow, this, &MenuBarController::fillContextMenu);
    return m_menu;
}

void MenuBarController::fillContextMenu()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so refilling
    // doesn't pile up handlers.
    m_menu->clear();
    for (const auto &[command, title] : MenuBarContent::commands(currentState().signedIn)) {
        if (command == MenuBarContent::Command::quit)
            m_menu->addSeparator();
        // Qt reads a single & in an action's text as the mark of a shortcut key, which concerns a
        // title such as "Help & Feedback…".
        QAction *action = m_menu->addAction(MenuText::escaped(title));
        connect(action, &QAction::triggered, this, [this, chosen = command] { perform(chosen); });
    }
}

void MenuBarController::buildPopup()
{
    m_popup = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    m_popup->setObjectName(QStringLiteral("menuBarPopup"));
    m_popup->setAccessibleName(QStringLiteral("Ondi"));
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(0, 0, 0, 0);
    m_content = new MenuBarContent(currentState(), m_popup);
    column->addWidget(m_content);
    // Qt hides a popup window by itself on a click outside it, without going through closePopup().
    // Watching for the Hide event notes the closing time in both cases.
    m_popup->installEventFilter(this);
    connect(m_content, &MenuBarContent::commandChosen, this, &MenuBarController::perform);
    connect(m_content, &MenuBarContent::threadChosen, this, &MenuBarController::chooseThread);
    // A pull may change many threads in a row: a hidden popup is brought up to date when it opens.
    const auto refresh = [this] {
        if (isPopupShown())
            m_content->setState(currentState());
    };
    // The popup is the connections' context, so a reset ends them.
    if (m_coordinator) {
        connect(m_coordinator, &AppCoordinator::phaseChanged, m_popup, refresh);
        connect(m_coordinator, &AppCoordinator::assistantKeyLabelChanged, m_popup, refresh);
        connect(&m_coordinator->chat(), &ChatViewModel::threadsChanged, m_popup, refresh);
        connect(&m_coordinator->auth(), &AuthCore::isSignedInChanged, m_popup, refresh);
    }
    // Closes the popup when the user moves on to another application.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_popup, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            closePopup();
    });
}

void MenuBarController::resetForTesting()
{
    // The content is a child of the popup and goes with it, so its pointer is merely cleared.
    delete m_popup;
    m_popup = nullptr;
    m_content = nullptr;
    delete m_menu;
    m_menu = nullptr;
    delete m_hostWatch;
    m_hostWatch = nullptr;
    delete m_tray;
    m_tray = nullptr;
    // Cleared after the popup is deleted, because deleting an open one can still pass through
    // popupClosed() and set the time again.
    m_lastCloseMs.reset();
    m_coordinator = nullptr;
    m_installed = false;
}

bool MenuBarController::isPopupShown() const
{
    return m_popup && m_popup->isVisible();
}

void MenuBarController::togglePanel(const QRect &iconGeometry)
{
    if (!m_installed)
        return;
    if (isPopupShown()) {
        closePopup();
        return;
    }
    // A click on the icon while the popup is open can make Qt hide it before the tray reports the
    // click. The popup then looks closed, and without this wait the click meant to close it would
    // open it again. The monotonic clock keeps changes of the system time out of the comparison.
    if (m_lastCloseMs && Clock::shared().monotonicMs() - *m_lastCloseMs < reopenGuardMs)
        return;
    showPopup(iconGeometry);
}

void MenuBarController::showPopup(const QRect &iconGeometry)
{
    if (!m_popup)
        buildPopup();
    m_content->setState(currentState());
    // The size has to be settled before popupPosition() uses it, and it depends on the rows of the
    // state just set.
    m_popup->adjustSize();
    const QPoint cursor = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(iconGeometry.isEmpty() ? cursor : iconGeometry.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is the popup's own size at the origin, which places it at 0,
    // 0.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_popup->size());
    m_popup->move(popupPosition(iconGeometry, cursor, m_popup->size(), area));
    m_popup->show();
    m_popup->activateWindow();
}

void MenuBarController::closePopup()
{
    if (m_popup && m_popup->isVisible())
        m_popup->hide();
}

bool MenuBarController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && event->type() == QEvent::Hide)
        popupClosed();
    return QObject::eventFilter(watched, event);
}

void MenuBarController::popupClosed()
{
    m_lastCloseMs = Clock::shared().monotonicMs();
}

// Prefers the spot right below the icon, then the one above it, and finally keeps the popup on the
// screen. For a screen of 1920 by 1040, an icon of 24 by 24 at (1800, 1045) and a popup of 280 by
// 400, opening below would end at 1469, so y becomes 645; the clamps then give (1640, 640). An
// empty icon geometry means its place is unknown, and the cursor stands in for it.
QPoint MenuBarController::popupPosition(const QRect &iconGeometry, const QPoint &cursor, const QSize &popup,
                                        const QRect &screen)
{
    QPoint at;
    if (iconGeometry.isEmpty()) {
        at = cursor;
    } else {
        at = QPoint(iconGeometry.left(), iconGeometry.bottom() + 1);
        // A panel at the bottom of the screen: open upwards.
        if (at.y() + popup.height() > screen.bottom() + 1)
            at.setY(iconGeometry.top() - popup.height());
    }
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. std::max keeps the
    // upper bound from falling below the lower one, which std::clamp doesn't allow; a popup larger
    // than the screen starts at its left or top edge.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - popup.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - popup.height())));
    return at;
}

// Without a coordinator the result is a default State, which counts as signed in and has no
// threads. The values below are matched by position, so they have to follow the order of State's
// fields.
MenuBarContent::State MenuBarController::currentState() const
{
    if (!m_coordinator)
        return {};
    return {m_coordinator->phase(), m_coordinator->assistantKeyLabel(), m_coordinator->chat().threads(),
            m_coordinator->auth().isSignedIn()};
}

void MenuBarController::chooseThread(const QString &threadId)
{
    // Closed first, so the changes that follow find a hidden popup and skip its refresh. The
    // thread is selected before the window opens, so the window comes up with it.
    closePopup();
    if (m_coordinator)
        m_coordinator->chat().selectThread(threadId);
    MainWindowOpener::openMain();
}

void MenuBarController::perform(MenuBarContent::Command command)
{
    using Command = MenuBarContent::Command;
    // Quitting leaves before the popup is closed or a window is opened; the installed callback
    // takes precedence over Qt's plain quit.
    if (command == Command::quit) {
        if (m_callbacks.quit)
            m_callbacks.quit();
        else
            QCoreApplication::quit();
        return;
    }
    closePopup();
    // A QPointer turns null if the coordinator is destroyed on the way, which matters for help,
    // where it is tested after the window has opened.
    const QPointer<AppCoordinator> coordinator = m_coordinator;
    switch (command) {
    case Command::openMain:
    case Command::signIn: // signed out, the window opens at sign-in
        MainWindowOpener::openMain();
        break;
    case Command::settings:
        if (coordinator) {
            // The request is set before the sheet is shown, so that the tab is already chosen when
            // it appears.
            coordinator->setSettingsSheetRequest(
                SettingsSheetRequest{SettingsTab::general, MemoryViewSource::settings});
            coordinator->setShowSettingsSheet(true);
        }
        MainWindowOpener::openMain();
        break;
    case Command::checkForUpdates:
        MainWindowOpener::openMain();
        if (m_callbacks.checkForUpdates)
            m_callbacks.checkForUpdates();
        else
            qCInfo(Log::app, "menuBar: no update check connected");
        break;
    case Command::diagnostics:
        MainWindowOpener::openDiagnostics();
        break;
    case Command::help:
        MainWindowOpener::openMain();
        if (coordinator)
            coordinator->setShowHelpSheet(true);
        break;
    case Command::signOut:
        if (coordinator)
            coordinator->auth().signOut();
        MainWindowOpener::openMain();
        break;
    // Handled above; listed so that the switch covers the whole enum without a default.
    case Command::quit:
        break;
    }
}

} // namespace quillstead
