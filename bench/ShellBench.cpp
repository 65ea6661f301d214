// The application shell: start-up to the main window's first paint against a bare window's first
// paint (both in ms, same run), and the presence monitor on the per-keystroke path (a key event
// delivered with the monitor installed, inside the minute after a wake probe, against without it).

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/AppMenuBar.h"
#include "app/Main/MainWindow.h"
#include "app/Main/RootWidget.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "bench/BenchChatEnvironment.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/support/ScriptedTurnSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// Notes the first paint of a widget.
class FirstPaint final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void waitForPaint(const FirstPaint &paint)
{
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QCoro::Task<InstanceClient::InstanceState> runningInstance(bool)
{
    InstanceClient::InstanceState state;
    state.status = InstanceClient::InstanceStatus::running;
    state.statusRaw = QStringLiteral("running");
    state.connectionHost = QStringLiteral("box.example:443");
    co_return state;
}

// A coordinator over the application's own services, except what would reach the desktop or the
// network: in-memory permissions, no idle source, an instance that answers at once, no chat backend.
struct Shell
{
    Shell()
    {
        AuthConfiguration configuration;
        configuration.clientId = QStringLiteral("bench");
        auth = std::make_unique<AuthCore>(configuration);
        AppCoordinator::Dependencies with;
        with.defaults = &BenchChatEnvironment::get().defaults;
        with.connections = &connections;
        with.settings = &settings;
        with.probes = &probes;
        with.idle = std::make_shared<NullUserIdleSource>();
        with.instanceState = &runningInstance;
        with.isApplicationActive = [] { return true; };
        with.chat.store = &BenchChatEnvironment::get().store;
        with.chat.defaults = &BenchChatEnvironment::get().defaults;
        with.chat.streaming = std::make_shared<test::ScriptedTurnSource>();
        coordinator = std::make_unique<AppCoordinator>(*auth, std::move(with));
    }

    ConnectionStore connections{&BenchChatEnvironment::get().defaults};
    UserSettingsStore settings{BenchChatEnvironment::get().defaults};
    InMemoryPermissionProbes probes;
    std::unique_ptr<AuthCore> auth;
    std::unique_ptr<AppCoordinator> coordinator;
};

void BM_StartUpToFirstPaint(benchmark::State &state)
{
    BenchChatEnvironment::get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Shell shell;
        MainWindow window;
        auto *root = new RootWidget(*shell.coordinator, ClientUpdateGate::shared(), &window);
        window.setCentralWidget(root);
        AppMenuBar::install(*window.menuBar(), *shell.coordinator);
        QObject::connect(&window, &MainWindow::contentShown, shell.coordinator.get(),
                         [&shell] { shell.coordinator->start(); });
        FirstPaint paint;
        root->installEventFilter(&paint);
        window.show();
        waitForPaint(paint);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareWindowFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget window;
        window.resize(MainWindow::DefaultWidth, MainWindow::DefaultHeight);
        FirstPaint paint;
        window.installEventFilter(&paint);
        window.show();
        waitForPaint(paint);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void deliverKeys(benchmark::State &state)
{
    QWidget target;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    for (auto _ : state)
        QCoreApplication::sendEvent(&target, &key);
    QCoreApplication::processEvents();
}

void BM_KeyEventWithoutPresenceMonitor(benchmark::State &state)
{
    deliverKeys(state);
}
BENCHMARK(BM_KeyEventWithoutPresenceMonitor)->Unit(benchmark::kNanosecond);

void BM_KeyEventWithPresenceMonitor(benchmark::State &state)
{
    // Signed in (stored tokens in the in-memory keychain, installed first: a filtered run starts
    // here), started and idle, and one probe just made.
    BenchChatEnvironment::get();
    const QString claims = QString::fromLatin1(
        QJsonDocument(QJsonObject{{QStringLiteral("sub"), QStringLiteral("bench-user")},
                                  {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 3600}})
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    KeychainStore::shared().save(QStringLiteral("e30.") + claims + QStringLiteral(".sig"), QStringLiteral("id_token"));
    KeychainStore::shared().save(QStringLiteral("refresh"), QStringLiteral("refresh_token"));
    {
        Shell shell;
        shell.coordinator->start();
        shell.coordinator->nudgeInstanceWake();
        QCoreApplication::processEvents();
        if (shell.coordinator->wakeNudgeMightProbe())
            state.SkipWithError("the probe did not run: the monitor would not be on its quiet path");
        else
            deliverKeys(state);
    }
    KeychainStore::shared().deleteAll();
    AccountScope::clear();
}
BENCHMARK(BM_KeyEventWithPresenceMonitor)->Unit(benchmark::kNanosecond);

} // namespace
