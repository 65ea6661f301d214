#include "app/Services/Desktop/MainWindowOpener.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Desktop/SingleInstance.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quillstead {

namespace {

const QString mainTitle = QStringLiteral("Ondi");
const QString diagnosticsTitle = QStringLiteral("Diagnostics");

struct Registry
{
    std::function<void()> bringToFront;
    std::function<void()> openDiagnosticsAction;
    std::function<QList<QWidget *>()> windows;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QList<QWidget *> currentWindows()
{
    if (registry().windows)
        return registry().windows();
    return QApplication::topLevelWidgets();
}

QList<MainWindowCandidate> candidatesOf(const QList<QWidget *> &windows)
{
    QList<MainWindowCandidate> out;
    out.reserve(windows.size());
    for (const QWidget *window : windows)
        out.append(MainWindowOpener::candidateOf(*window));
    return out;
}

bool isNormal(const MainWindowCandidate &window)
{
    return window.canBecomeMain && !window.isPanel;
}

void activate(QWidget &window)
{
    window.activateWindow();
    // The window manager may refuse a focus change it did not see the user ask for; that is only
    // visible afterwards.
    QTimer::singleShot(500, &window, [target = QPointer<QWidget>(&window)] {
        if (target && target->isVisible() && !target->isActiveWindow())
            qCInfo(Log::app, "MainWindowOpener: activation of \"%s\" was refused", qPrintable(target->windowTitle()));
    });
}

bool raise(QWidget *window, const std::function<void()> &fallback, const char *label)
{
    if (!window) {
        if (fallback) {
            fallback();
            return true;
        }
        qCCritical(Log::app, "MainWindowOpener: no %s window and no registered action", label);
        return false;
    }
    for (const MainWindowOpener::RaiseStep step : MainWindowOpener::raisePlan(false, window->isMinimized())) {
        switch (step) {
        case MainWindowOpener::RaiseStep::unhideApp:
        case MainWindowOpener::RaiseStep::activateApp:
            // Activating the application is activating its window (below).
            break;
        case MainWindowOpener::RaiseStep::deminiaturize:
            window->showNormal();
            break;
        case MainWindowOpener::RaiseStep::makeKeyAndOrderFront:
            window->show();
            activate(*window);
            break;
        case MainWindowOpener::RaiseStep::orderFrontRegardless:
            window->raise();
            break;
        }
    }
    return true;
}

std::function<void()> showing(QWidget *window)
{
    return [target = QPointer<QWidget>(window)] {
        if (!target)
            return;
        target->show();
        target->raise();
        activate(*target);
    };
}

} // namespace

std::optional<qsizetype> MainWindowOpener::selectMainWindow(const QList<MainWindowCandidate> &windows)
{
    std::optional<qsizetype> first;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const MainWindowCandidate &window = windows[i];
        if (!isNormal(window) || window.title == diagnosticsTitle)
            continue;
        if (window.title == mainTitle)
            return i;
        if (!first)
            first = i;
    }
    return first;
}

std::optional<qsizetype> MainWindowOpener::selectDiagnosticsWindow(const QList<MainWindowCandidate> &windows)
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (isNormal(windows[i]) && windows[i].title == diagnosticsTitle)
            return i;
    }
    return std::nullopt;
}

QList<MainWindowOpener::RaiseStep> MainWindowOpener::raisePlan(bool appIsHidden, bool windowIsMiniaturized)
{
    QList<RaiseStep> steps;
    if (appIsHidden)
        steps.append(RaiseStep::unhideApp);
    steps.append(RaiseStep::activateApp);
    if (windowIsMiniaturized)
        steps.append(RaiseStep::deminiaturize);
    steps.append(RaiseStep::makeKeyAndOrderFront);
    steps.append(RaiseStep::orderFrontRegardless);
    return steps;
}

MainWindowCandidate MainWindowOpener::candidateOf(const QWidget &window)
{
    const Qt::WindowType type = window.windowType();
    MainWindowCandidate candidate;
    candidate.title = window.windowTitle();
    candidate.isPanel = type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen
        || type == Qt::Drawer;
    candidate.canBecomeMain = window.isWindow() && !candidate.isPanel && type != Qt::Dialog && type != Qt::Sheet;
    candidate.isMiniaturized = window.isMinimized();
    return candidate;
}

void MainWindowOpener::setBringToFront(std::function<void()> action)
{
    registry().bringToFront = std::move(action);
}

void MainWindowOpener::setOpenDiagnosticsAction(std::function<void()> action)
{
    registry().openDiagnosticsAction = std::move(action);
}

void MainWindowOpener::registerMain(QWidget *window)
{
    setBringToFront(window ? showing(window) : std::function<void()>());
}

void MainWindowOpener::registerDiagnostics(QWidget *window)
{
    setOpenDiagnosticsAction(window ? showing(window) : std::function<void()>());
}

void MainWindowOpener::setWindowSource(std::function<QList<QWidget *>()> source)
{
    registry().windows = std::move(source);
}

bool MainWindowOpener::openMain()
{
    qCInfo(Log::app, "openMain: isActive=%d isHidden=0",
           int(QGuiApplication::applicationState() == Qt::ApplicationActive));
    const QList<QWidget *> windows = currentWindows();
    const std::optional<qsizetype> chosen = selectMainWindow(candidatesOf(windows));
    return raise(chosen ? windows[*chosen] : nullptr, registry().bringToFront, "main");
}

bool MainWindowOpener::openDiagnostics()
{
    const QList<QWidget *> windows = currentWindows();
    const std::optional<qsizetype> chosen = selectDiagnosticsWindow(candidatesOf(windows));
    return raise(chosen ? windows[*chosen] : nullptr, registry().openDiagnosticsAction, "diagnostics");
}

bool MainWindowOpener::isMainShown()
{
    const QList<QWidget *> windows = currentWindows();
    const std::optional<qsizetype> chosen = selectMainWindow(candidatesOf(windows));
    return chosen && windows[*chosen]->isVisible() && !windows[*chosen]->isMinimized();
}

void MainWindowOpener::bringForwardOnLaterStarts(SingleInstance &instance)
{
    QObject::connect(&instance, &SingleInstance::laterInstanceStarted, &instance, [] {
        qCInfo(Log::app, "MainWindowOpener: a later start asks for the main window");
        openMain();
    });
}

} // namespace quillstead
