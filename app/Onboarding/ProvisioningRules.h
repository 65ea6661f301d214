#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"
#include "core/Services/Instance/InstanceClient.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace quillstead {

// The provisioning screen's own texts.
namespace ProvisioningCopy {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString windowTitle;
extern const QString headline;
extern const QString headlineItalic;
extern const QString settingUp;
extern const QString opening;
extern const QString almostThere;
extern const QString takingLonger;
extern const QString waking;
extern const QString restoring;
extern const QString claiming;
extern const QString starting;
extern const QString statusPrefix;
extern const QString failed;
extern const QString timedOut;
extern const QStringList pills;
// After a pill's label, for a screen reader, on the step a stopped wait stopped at.
extern const QString pillFailed;
extern const QString pillTimedOut;
extern const QString tipLabel;
extern const QString tipBefore;
extern const QString tipAfter;
extern const QString elapsedPrefix;
extern const QString separator;
extern const QString estimate;
extern const QString retry;
extern const QString contactSupport;

} // namespace ProvisioningCopy

// What the provisioning screen makes of each instance state: the first check, the polls, the pills
// and the clock. Pure.
namespace ProvisioningRules {

inline constexpr std::chrono::milliseconds pollInterval{4000};
inline constexpr int maxPollAttempts = 75;
inline constexpr int initialActiveIdx = 1;

enum class PillState { done, current, waiting };
PillState pillState(int index, int activeIdx);
// Whether the last pill, "Ready", is reached.
bool isReady(int activeIdx);

// Minutes and seconds, "%02d:%02d"; from an hour on the hours before them ("1:00:01").
QString clockText(qint64 elapsedSeconds);

// The first check after the screen appears, and every "Retry".
struct FirstCheck
{
    enum class Next { poll, advance, waitlist, provision };
    Next next = Next::poll;
    std::optional<QString> statusText;
    std::optional<int> activeIdx;
    std::optional<CapacitySnapshot> snapshot; // waitlist only
};
FirstCheck firstCheck(const InstanceClient::InstanceState &state);

// The headline in its two runs, from the state alone: working, ready, failed or stopped waiting.
struct Headline
{
    QString head, italic;
    bool operator==(const Headline &) const = default;
};
Headline headline(bool failed, bool timedOut, int activeIdx);

// One poll answer, `elapsedSeconds` (truncated) since the attempt started.
struct PollStep
{
    enum class Next { keepPolling, advance, fail, waitlist };
    Next next = Next::keepPolling;
    std::optional<QString> statusText;
    std::optional<int> activeIdx;
    std::optional<QString> error;             // fail only
    std::optional<CapacitySnapshot> snapshot; // waitlist only
};
PollStep pollStep(const InstanceClient::InstanceState &state, qint64 elapsedSeconds);

} // namespace ProvisioningRules

} // namespace quillstead
