#pragma once

// Watches the field that received a dictation for the user's own fixes, for up to 90 s, and when
// the watch ends (time is up, the field lost the focus, the next dictation started) settles on at
// most one correction and reports it. It reads the field only through its probe. GUI thread.

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Dictation/DictationCorrection.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class Clock;

struct DictationCorrectionArm
{
    QString rawTranscript;
    QString insertedText;
    QString fieldValueAfterInsert;
    qsizetype insertStart = 0; // UTF-16 units
    DictationAppKind appKind = DictationAppKind::unknown;
    std::optional<QString> recipientHint;
    bool wasRevise = false;

    friend bool operator==(const DictationCorrectionArm &, const DictationCorrectionArm &) = default;
};

// Reads of the watched field; both run their bus calls off the GUI thread.
struct DictationFieldProbe
{
    std::function<QCoro::Task<std::optional<QString>>()> readValue;
    std::function<QCoro::Task<bool>()> stillFocused;
};

struct DictationCorrectionSubmission
{
    QString rawTranscript;
    DictationCorrection correction;
    DictationAppKind appKind = DictationAppKind::unknown;
    std::optional<QString> recipientHint;
    bool wasRevise = false;

    friend bool operator==(const DictationCorrectionSubmission &, const DictationCorrectionSubmission &) = default;
};

class DictationCorrectionTracker final : public QObject
{
    Q_OBJECT
public:
    using Report = std::function<void(const DictationCorrectionSubmission &)>;

    DictationCorrectionTracker(Clock &clock, std::function<bool()> isVerbatimNow, Report onCorrection,
                               std::chrono::milliseconds timeout = std::chrono::seconds(90),
                               std::chrono::milliseconds pollInterval = std::chrono::milliseconds(1500),
                               QObject *parent = nullptr);
    ~DictationCorrectionTracker() override;

    // Drops any earlier watch (unreported) and watches this insertion, unless verbatim is on.
    void arm(const DictationCorrectionArm &arm, DictationFieldProbe probe);
    // Ends the watch without a report.
    void disarm();
    // Ends the watch with a settling step now (the next dictation starts).
    void settleNow();

    bool isWatching() const { return m_armed.has_value(); }

private:
    struct Armed
    {
        DictationCorrectionArm arm;
        DictationFieldProbe probe;
    };

    QCoro::Task<void> watch(quint64 generation, CancellationToken token);
    QCoro::Task<void> check(quint64 generation);

    Clock &m_clock;
    std::function<bool()> m_isVerbatimNow;
    Report m_onCorrection;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_pollInterval;
    std::optional<Armed> m_armed;
    std::optional<DictationCorrection> m_lastGood;
    quint64 m_generation = 0;
    std::optional<CancellationSource> m_watch;
};

} // namespace quillstead
