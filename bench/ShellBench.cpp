// The application shell: start-up to the main window's first paint against a bare window's first
// paint (both in ms, same run), and the presence monitor on the per-keystroke path (a key event
// delivered with the monitor installed, inside the minute after a wake probe, against without it).

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/AppMenuBar.h"
#include "app/Main/MainWindow.h"
#include "app/Main/RootWidget.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "bench/BenchShell.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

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
