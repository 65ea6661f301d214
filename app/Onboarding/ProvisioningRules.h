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

inline const QString windowTitle = QStringLiteral("Setting up Ondi");
inline const QString headline = QStringLiteral("Spinning up your");
inline const QString headlineItalic = QStringLiteral("private AI assistant…");
inline const QString settingUp = QStringLiteral("Setting up Ondi…");
inline const QString almostThere = QStringLiteral("Almost there — finalizing networking…");
inline const QString takingLonger = QStringLiteral("Taking longer than usual, hang tight…");
inline const QString waking = QStringLiteral("Waking Ondi…");
inline const QString restoring = QStringLiteral("Restoring Ondi…");
inline const QString claiming = QStringLiteral("Claiming your spot…");
inline const QString starting = QStringLiteral("Starting Ondi…");
inline const QString statusPrefix = QStringLiteral("Status: ");
inline const QString failed = QStringLiteral("Provisioning failed.");
inline const QString timedOut
    = QStringLiteral("Timed out waiting for Ondi to come online. Try again, or contact support if it keeps happening.");
inline const QStringList pills{QStringLiteral("API key minted"), QStringLiteral("Instance booting"),
                               QStringLiteral("Connecting"), QStringLiteral("Ready")};
inline const QString tipLabel = QStringLiteral("WHILE YOU WAIT");
inline const QString tipBefore = QStringLiteral("You'll ask Ondi with your ");
inline const QString tipAfter
    = QStringLiteral(" key. Hold to speak, let go to send. It works from any app — even Slack and Mail.");
inline const QString elapsedPrefix = QStringLiteral("elapsed · ");
inline const QString separator = QStringLiteral("·");
inline const QString estimate = QStringLiteral("est · ~3min");
inline const QString retry = QStringLiteral("Retry");
inline const QString contactSupport = QStringLiteral("Contact support");

} // namespace ProvisioningCopy

// What the provisioning screen makes of each instance state: the first check, the polls, the pills
// and the clock. Pure.
namespace ProvisioningRules {

inline constexpr std::chrono::milliseconds pollInterval{4000};
inline constexpr int maxPollAttempts = 75;
inline constexpr int initialActiveIdx = 1;

enum class PillState { done, current, waiting };
PillState pillState(int index, int activeIdx);

// Whole minutes and the remaining seconds, "%02d:%02d"; minutes are not folded into hours.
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
