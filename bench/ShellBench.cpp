// The application shell: start-up to the main window's first paint against a bare window's first
// paint (both in ms, same run), and the presence monitor on the per-keystroke path (a key event
// delivered with the monitor installed, inside the minute after a wake probe, against without it).
// On an X display (xvfb-run -a), the application as a user starts it, signed out, against a bare
// QMainWindow program started the same way, in alternating pairs: from the start of the process to its
// first mapped window, and the resident memory and threads after 3 s idle (more than 1.5 times the
// bare window's fails the run).

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/AppMenuBar.h"
#include "app/Main/MainWindow.h"
#include "app/Main/RootWidget.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "bench/BenchShell.h"
#include "bench/MapWatch.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

using namespace quillstead;

namespace {

void BM_StartUpToFirstPaint(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Shell shell;
        MainWindow window;
        auto *root = new RootWidget(*shell.coordinator, ClientUpdateGate::shared(), &window);
        window.setCentralWidget(root);
        AppMenuBar::install(
            *window.menuBar(), [&shell] { shell.coordinator->setShowHelpSheet(true); }, SupportLinks::supportEmail());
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
    ChatFolderEnvironment::get();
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

struct ProcessRun
{
    double mappedMs = 0;
    double cpuMs = 0; // all threads', to the first map: steadier than the wall clock on a busy machine
    double residentMb = 0;
    double threads = 0;
    // The least resident memory seen over a later stretch of idling: the screen's own animations
    // (the testimonials change every 2.4 s) peak for a moment, what they leave behind stays.
    double laterResidentMb = 0;
};

std::optional<double> residentMbOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return std::nullopt;
}

// CPU time of all the process's threads so far (ms).
double cpuMsOf(qint64 pid)
{
    double ms = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            ms += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return ms;
}

// One start of a program on the X display with a profile, runtime folder and (absent) session bus of
// its own, so the application meets no account, keychain or running instance; it is killed once
// measured. Memory and threads are read after idleMs, and the least memory of the second half of a
// further laterMs (none when 0).
std::optional<ProcessRun> runOnce(const QString &program, MapWatch &watch, int idleMs, int laterMs)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char *variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
    QDir().mkpath(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")));
    QFile::setPermissions(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    watch.forget();
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    std::optional<ProcessRun> run;
    if (process.waitForStarted(5000) && watch.waitForMap(20000)) {
        run = ProcessRun{double(timer.nsecsElapsed()) / 1e6, cpuMsOf(process.processId())};
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    run->residentMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
                else if (line.startsWith("Threads:"))
                    run->threads = line.mid(8).trimmed().toDouble();
            }
        }
    }
    if (run && laterMs > 0) {
        // The first half settles; the least of the second is what the process keeps.
        std::this_thread::sleep_for(std::chrono::milliseconds(laterMs / 2));
        std::optional<double> least;
        for (int waited = 0; waited < laterMs / 2; waited += 250) {
            if (const auto now = residentMbOf(process.processId()))
                least = least ? std::min(*least, *now) : *now;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        run->laterResidentMb = least.value_or(0);
    }
    process.kill();
    process.waitForFinished(5000);
    return run;
}

// What a signed-out start may keep resident, idle, over the bare window (which has no services at
// all): the window's own views, fonts and the services a start needs.
constexpr double maxResidentRatio = 1.5;
// What idling on may add: an animation that changes the screen takes its buffers again each time and
// must hand them back.
constexpr double maxKeptMb = 1.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Alternating pairs (floor first), so a busy machine weighs on both alike; the counters are medians,
// which a few starts delayed by other work do not move. QUILLSTEAD_BENCH_APP names another build of
// the application to measure (an earlier one, say).
void processPairs(benchmark::State &state, int idleMs, int laterMs = 0)
{
    const QString program = qEnvironmentVariable("QUILLSTEAD_BENCH_APP", QStringLiteral(QUILLSTEAD_APP_PATH));
    MapWatch watch;
    if (!watch.connected()) {
        state.SkipWithError("needs an X display: run under xvfb-run -a");
        return;
    }
    std::vector<ProcessRun> bare, app;
    for (auto _ : state) {
        const auto bareRun = runOnce(QStringLiteral(QUILLSTEAD_BARE_WINDOW_PATH), watch, idleMs, laterMs);
        const auto measured = runOnce(program, watch, idleMs, laterMs);
        if (!bareRun || !measured) {
            state.SkipWithError("a program showed no window within 20 s");
            break;
        }
        state.SetIterationTime(measured->mappedMs / 1000);
        bare.push_back(*bareRun);
        app.push_back(*measured);
    }
    if (state.error_occurred())
        return;
    const auto medianOf = [](const std::vector<ProcessRun> &runs, double ProcessRun::*field) {
        std::vector<double> values;
        for (const ProcessRun &run : runs)
            values.push_back(run.*field);
        return median(values);
    };
    state.counters["ms"] = medianOf(app, &ProcessRun::mappedMs);
    state.counters["floor_ms"] = medianOf(bare, &ProcessRun::mappedMs);
    state.counters["ratio"] = state.counters["ms"] / state.counters["floor_ms"];
    state.counters["cpu_ms"] = medianOf(app, &ProcessRun::cpuMs);
    state.counters["floor_cpu_ms"] = medianOf(bare, &ProcessRun::cpuMs);
    if (idleMs > 0) {
        state.counters["MB"] = medianOf(app, &ProcessRun::residentMb);
        state.counters["floor_MB"] = medianOf(bare, &ProcessRun::residentMb);
        state.counters["over_MB"] = state.counters["MB"] - state.counters["floor_MB"];
        state.counters["threads"] = medianOf(app, &ProcessRun::threads);
        state.counters["floor_threads"] = medianOf(bare, &ProcessRun::threads);
        state.counters["MB_ratio"] = state.counters["MB"] / state.counters["floor_MB"];
        QStringList faults;
        if (state.counters["MB_ratio"] > maxResidentRatio) {
            faults.append(QStringLiteral("idle, the application holds %1 MB, %2 times the bare window's %3 MB")
                              .arg(state.counters["MB"], 0, 'f', 1)
                              .arg(state.counters["MB_ratio"], 0, 'f', 2)
                              .arg(state.counters["floor_MB"], 0, 'f', 1));
        }
        if (laterMs > 0) {
            state.counters["later_MB"] = medianOf(app, &ProcessRun::laterResidentMb);
            state.counters["kept_MB"] = state.counters["later_MB"] - state.counters["MB"];
            if (state.counters["kept_MB"] > maxKeptMb) {
                faults.append(QStringLiteral("idling on, it keeps %1 MB more than after %2 s")
                                  .arg(state.counters["kept_MB"], 0, 'f', 1)
                                  .arg(idleMs / 1000));
            }
        }
        if (!faults.isEmpty()) {
            const QByteArray why = faults.join(QStringLiteral("; ")).toUtf8();
            state.SkipWithError(why.constData());
        }
    }
}

void BM_ProcessStartToFirstMappedWindow(benchmark::State &state)
{
    processPairs(state, 0);
}
BENCHMARK(BM_ProcessStartToFirstMappedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);

void BM_ProcessResidentAfterThreeSecondsIdle(benchmark::State &state)
{
    processPairs(state, 3000, 6000);
}
BENCHMARK(BM_ProcessResidentAfterThreeSecondsIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
