#pragma once

#include "app/Services/Diagnostics/MicroHangAggregator.h"
#include "platform/Diagnostics/StackSampler.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>

namespace quillstead {

// Watches the GUI thread from two watchdog threads. The hang watchdog notices when the GUI thread has
// not answered for `threshold` seconds, samples its stack, logs it and writes "hang-<stamp>.txt" to the
// logs folder. The micro-hang watchdog notices every stall over `microThreshold`, counts its signature
// (microHangs()), records it in the performance trace as "main.microhang" and writes the first stack of
// each signature to "microhang-stacks-<day>.txt".
// The GUI thread's stack comes from StackSampler; symbols are resolved on the watchdog thread.
// A GUI thread asleep in its event loop cannot stall, so the watchdogs sleep with it: they probe only
// from the first event it delivers after waking until it next goes to sleep, and a probe never wakes it.
class HangMonitor
{
public:
    using Stack = StackSampler::Stack;

    // Seconds.
    HangMonitor(double threshold, double microThreshold);
    // Stops and joins the watchdogs (the shared monitor is never destroyed).
    ~HangMonitor();
    HangMonitor(const HangMonitor &) = delete;
    HangMonitor &operator=(const HangMonitor &) = delete;

    // threshold 2.0 s, micro threshold 0.06 s.
    static HangMonitor &shared();
    static HangMonitor *makeDefault();

    // Arms both watchdogs once; GUI thread only (anything else is a programming error).
    void start();

    double threshold() const { return m_threshold; }
    double microThreshold() const { return m_microThreshold; }

    // The micro-hang summary of the window that ends now, then a new window (the seen signatures
    // stay). Given to the performance trace's flusher.
    QStringList takeMicroHangWindow();
    // A copy of the micro-hang counts so far.
    MicroHangAggregator microHangs() const;

    static QList<MicroHangAggregator::Frame> resolve(const Stack &stack);
    // The report lines: "%2d  %-26s  0x%016lx  symbol + offset", or "???" when unknown.
    static QStringList symbolicate(const Stack &stack);
    // The hang report text: title, when, threshold, frames, an empty line and the report lines.
    static QString reportText(const QStringList &symbols, const QString &stamp, double threshold);
    // The block appended to the day's micro-hang stacks file.
    static QString microStackBlock(const QString &stamp, const QString &signature,
                                   const QList<MicroHangAggregator::Frame> &frames, double stallMs);
    // Local time as "yyyy-MM-dd'T'HH-mm-ss".
    static QString timestamp();

private:
    struct Probe;
    class Activity;
    // Probes the GUI thread every `rest` seconds; `onStall` runs when it has not answered within
    // `limit` and returns false when the monitor is stopping.
    void watch(double limit, double rest, const std::function<bool(Probe &)> &onStall);
    void loop();
    void microLoop();
    enum class Answer { inTime, late, stopping };
    // Waits for the GUI thread to answer the probe, at most `limit` seconds (none: without a limit).
    Answer awaitAnswer(Probe &probe, std::optional<double> limit);
    // Blocks while the GUI thread sleeps in its event loop; false when stopping.
    bool waitUntilGuiBusy();
    // Sends the probe unless the GUI thread has gone to sleep meanwhile (then false).
    bool sendUnlessAsleep(Probe &probe);
    void guiGoingToSleep();
    void guiBusy();
    void stop();
    void reportHang(const Stack &frames);
    void writeReport(const QStringList &symbols, const QString &stamp);
    void writeMicroStack(const QString &signature, const QList<MicroHangAggregator::Frame> &frames, double stallMs);
    bool sleepFor(double seconds);

    const double m_threshold;
    const double m_restBetweenProbes = 0.25;
    const int m_maxFrames = 96;
    const double m_microThreshold;
    const double m_microRest = 0.03;
    const int m_microMaxFrames = 64;

    mutable std::mutex m_microLock; // guards m_micro; never held while sampling, resolving, writing or recording
    MicroHangAggregator m_micro;

    pthread_t m_mainThread = 0;
    bool m_started = false;
    std::atomic<bool> m_stopping{false};
    // Written on the GUI thread under m_stateMutex: true from its dispatcher's aboutToBlock until the
    // next event it delivers, probes aside.
    std::atomic<bool> m_guiAsleep{false};
    std::mutex m_stateMutex;              // guards the changes of m_stopping and m_guiAsleep
    std::condition_variable m_stopSignal; // wakes the watchdogs' rests when stopping
    std::condition_variable m_guiWoke;    // wakes the watchdogs waiting for a busy GUI thread
    std::unique_ptr<Activity> m_activity; // GUI thread: the probes' receiver and the event filter
    QMetaObject::Connection m_quitConnection;
    std::thread m_watchdog;      // the hang watchdog
    std::thread m_microWatchdog; // the micro-hang watchdog
};

} // namespace quillstead
