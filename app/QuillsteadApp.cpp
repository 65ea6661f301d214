#include "app/QuillsteadApp.h"

#include "app/Main/MainWindow.h"
#include "app/Services/Diagnostics/AnalyticsBootstrap.h"
#include "app/Services/Diagnostics/ClientLogger.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Services/Http/BackendHTTP.h"
#include "app/Services/Diagnostics/HangMonitor.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "app/Services/Updates/UpdateService.h"
#include "app/Services/Account/SignInHost.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/TimingHook.h"
#include "core/Services/Diagnostics/LogStore.h"
#include "platform/Desktop/DisplayAvailability.h"
#include "platform/Diagnostics/CrashHandler.h"
#include "ui/AppAppearance.h"
#include "core/Services/Diagnostics/AppVersion.h"

#include <QApplication>
#include <cstdio>

namespace quillstead {

namespace {

// Runs on the GUI thread once the main window is up, and again on a later showing: each service
// ignores a repeated start.
void startWatchdogs()
{
    CrashHandler::install(ClientLogger::diagnosticReportsDir(), AppVersion::shortVersion(), AppVersion::buildNumber());
    HangMonitor::shared().start();
    // The minute's micro-hang summary joins the performance summary, and a new window opens.
    PerfTrace::startFlushing([] { return HangMonitor::shared().takeMicroHangWindow(); });
    ClientLogger::shared().start();
}

} // namespace

int runQuillstead(int argc, char **argv)
{
    // First, so every message of the run (Qt's own included) is kept for the client log.
    LogStore::installMessageHandler();
    // Core's timed sites (the chat key) report to the performance trace.
    TimingHook::setSink(&PerfTrace::recordElapsed);

    if (const QString message = DisplayAvailability::missingDisplayMessage(); !message.isEmpty()) {
        std::fprintf(stderr, "quillstead: %s\n", qPrintable(message));
        return 2;
    }

    QApplication::setOrganizationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.com"));
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLSTEAD_VERSION));
    QApplication application(argc, argv);
    AppAppearance::install();
    // A later start for a "quillstead://" URL hands the URL to the running instance and ends here.
    const auto signIn = SignInHost::claimInstance(QApplication::arguments());
    if (!signIn)
        return 0;
    AnalyticsBootstrap::start(AnalyticsBootstrap::bundleInfo(AppConfig::shared()),
                              AnalyticsBootstrap::processEnvironment());
    // Backend requests carry the client version from here on; a 426 raises the update gate.
    ClientUpdateGate::configureBackendHTTP();
    UpdateService::shared();
    signIn->startService();

    MainWindow window;
    window.show();
    startWatchdogs();
    return application.exec();
}

} // namespace quillstead
