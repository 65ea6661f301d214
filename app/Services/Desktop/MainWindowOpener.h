#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quillstead {

class SingleInstance;

// What window selection reads of a top-level window.
struct MainWindowCandidate
{
    QString title;
    bool canBecomeMain = true;
    bool isPanel = false;
    bool isMiniaturized = false;
    bool operator==(const MainWindowCandidate &) const = default;
};

// The one way to bring the main window ("Ondi") or the diagnostics window ("Diagnostics") forward from
// anywhere (menus, the tray item, the coordinator, URL callbacks): the window is chosen among the
// application's top-level windows and raised; when there is none, the registered open action runs.
// GUI thread only.
namespace MainWindowOpener {

enum class RaiseStep { unhideApp, activateApp, deminiaturize, makeKeyAndOrderFront, orderFrontRegardless };

// Candidates are windows that can become the main window, are not panels and are not titled
// "Diagnostics"; the first titled "Ondi" wins, else the first candidate. Indices into the list.
std::optional<qsizetype> selectMainWindow(const QList<MainWindowCandidate> &windows);
// The first window that can become the main window, is not a panel and is titled "Diagnostics".
std::optional<qsizetype> selectDiagnosticsWindow(const QList<MainWindowCandidate> &windows);
// The steps in order. A desktop session never hides the application, so raising passes false.
QList<RaiseStep> raisePlan(bool appIsHidden, bool windowIsMiniaturized);

// How a top-level widget reads as a candidate: panels are tool, popup and splash windows; dialogs and
// sheets never become the main window.
MainWindowCandidate candidateOf(const QWidget &window);

// The actions run when no such window exists; replaced each time the main window's content is shown.
void setBringToFront(std::function<void()> action);
void setOpenDiagnosticsAction(std::function<void()> action);
// Shortcuts that register showing that window as the action (non-owning: nothing once it is gone).
void registerMain(QWidget *window);
void registerDiagnostics(QWidget *window);

// The windows selection looks at; QApplication's top-level widgets unless a test replaces them.
void setWindowSource(std::function<QList<QWidget *>()> source);

// False when there was neither a window nor an action (the error is logged).
bool openMain();
bool openDiagnostics();

// Whether the main window is on the screen: shown and not minimised.
bool isMainShown();
// Each later start of the program, from the desktop's launcher or for a callback URL, brings the
// main window forward.
void bringForwardOnLaterStarts(SingleInstance &instance);

} // namespace MainWindowOpener

} // namespace quillstead
