#pragma once

#include "app/Main/Tour/TourModel.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quillstead {

class Defaults;

// Owns the main window's tour run: starts it once per account, steps it, and records the seen flag
// and the two analytics events. Draws nothing; the overlay follows runChanged().
class MainTourController : public QObject
{
    Q_OBJECT

public:
    using Capture = std::function<void(const QString &event, const AnalyticsProperties &properties)>;

    // `defaults` must outlive the controller; without one, the flags go to the shared store in force
    // at each use.
    MainTourController(Defaults *defaults, Capture capture, QObject *parent = nullptr);

    // The process's controller (shared defaults, shared analytics) unless a test installed its own.
    static MainTourController &shared();
    static MainTourController *makeDefault();

    const std::optional<TourRun> &run() const { return m_run; }
    int stepCount() const { return m_stepCount; }
    // True while a run is shown: present and not finished.
    bool isRunning() const { return m_run && !m_run->isFinished; }

    // Called at the start of every run, before the first step shows.
    void setOnBegin(std::function<void()> onBegin) { m_onBegin = std::move(onBegin); }

    // Starts the tour for an account that has not seen it; true when it started one.
    bool maybeAutoStart(bool onboardingComplete, bool blocked, const std::optional<QString> &accountId);
    // Starts a run at once, seen or not.
    void begin(const std::optional<QString> &accountId);
    // A start on request: begins only when no run is shown.
    void replay(const std::optional<QString> &accountId);
    void advance();
    void back();
    void skip();

Q_SIGNALS:
    void runChanged();

private:
    void finish(const TourRun &run, int at, bool skipped);
    void setRun(std::optional<TourRun> run);
    Defaults &defaults() const;

    Defaults *m_defaults;
    Capture m_capture;
    std::function<void()> m_onBegin;
    std::optional<TourRun> m_run;
    std::optional<QString> m_runAccountId;
    const int m_stepCount;
};

} // namespace quillstead
