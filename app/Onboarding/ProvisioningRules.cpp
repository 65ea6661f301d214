/*
 * Holds the provisioning screen's texts and the pure rules that turn an instance state into the
 * next move. firstCheck judges the state found when an attempt starts and may ask for
 * provisioning; pollStep judges the later ones and only waits, advances, fails or routes to the
 * waitlist. Both return the move with an optional status text and an optional pill index, where an
 * empty value leaves the display as it is. Indexes are positions in `pills`, which pillState,
 * isReady and headline read in the same way.
 */
#include "app/Onboarding/ProvisioningRules.h"

namespace quillstead {
namespace ProvisioningCopy {

const QString timedOut
    = QStringLiteral("Timed out waiting for Ondi to come online. Try again, or contact support if it keeps happening.");
// Begins with a space, as tipBefore ends with one, so the key's name goes between them without
// spaces of its own.
const QString tipAfter
    = QStringLiteral(" key. Hold to speak, let go to send. It works from any app — even Slack and email.");

// The order matters: firstCheck and pollStep name these by number (1 booting, 2 connecting, 3
// ready), and isReady takes the last entry as the finish. Inserting or moving a pill means
// adjusting those numbers.
const QStringList pills{QStringLiteral("API key minted"), QStringLiteral("Instance booting"),
                        QStringLiteral("Connecting"), QStringLiteral("Ready")};
const QString pillFailed = QStringLiteral(", failed");
const QString pillTimedOut = QStringLiteral(", timed out");

const QString windowTitle = QStringLiteral("Setting up Ondi");
const QString headline = QStringLiteral("Spinning up your");
const QString headlineItalic = QStringLiteral("private AI assistant…");
const QString settingUp = QStringLiteral("Setting up Ondi…");
const QString opening = QStringLiteral("Opening Ondi…");
const QString almostThere = QStringLiteral("Almost there — finalizing networking…");
const QString takingLonger = QStringLiteral("Taking longer than usual, hang tight…");
const QString waking = QStringLiteral("Waking Ondi…");
const QString restoring = QStringLiteral("Restoring Ondi…");
const QString claiming = QStringLiteral("Claiming your spot…");
const QString starting = QStringLiteral("Starting Ondi…");
const QString statusPrefix = QStringLiteral("Status: ");
const QString failed = QStringLiteral("Provisioning failed.");
const QString tipLabel = QStringLiteral("WHILE YOU WAIT");
const QString tipBefore = QStringLiteral("You'll ask Ondi with your ");
const QString elapsedPrefix = QStringLiteral("elapsed · ");
const QString separator = QStringLiteral("·");
const QString estimate = QStringLiteral("est · ~3min");
const QString retry = QStringLiteral("Retry");
const QString contactSupport = QStringLiteral("Contact support");

} // namespace ProvisioningCopy
} // namespace quillstead

namespace quillstead::ProvisioningRules {

using Status = InstanceClient::InstanceStatus;

// With activeIdx 1, pill 0 is done, 1 is current, and 2 and 3 are waiting; with activeIdx 3 all
// four are done.
PillState pillState(int index, int activeIdx)
{
    // "Ready" is reached, not worked on: once there it is ticked like the steps before it.
    if (index < activeIdx || (index == activeIdx && isReady(activeIdx)))
        return PillState::done;
    return index == activeIdx ? PillState::current : PillState::waiting;
}

bool isReady(int activeIdx)
{
    return activeIdx >= ProvisioningCopy::pills.size() - 1;
}

// Hours appear only from 3600 s on, and without padding: 75 gives "01:15" and 3725 gives
// "1:02:05". Negative input shows as "00:00".
QString clockText(qint64 elapsedSeconds)
{
    const qint64 seconds = std::max<qint64>(elapsedSeconds, 0);
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds < 3600 ? minutesAndSeconds : QString::number(seconds / 3600) + u':' + minutesAndSeconds;
}

FirstCheck firstCheck(const InstanceClient::InstanceState &state)
{
    switch (state.status.value()) {
    case Status::provisioning:
        return {};
    case Status::running:
        // Running is not enough to advance here: without a connection host the screen goes on to
        // polling.
        return {state.connectionHost ? FirstCheck::Next::advance : FirstCheck::Next::poll, {}, {}, {}};
    // A sleeping instance already exists, so it is polled until it wakes and no provisioning is
    // requested.
    case Status::asleep:
    case Status::waking:
    case Status::deepSleeping:
    case Status::deepAsleep:
        return {FirstCheck::Next::poll, ProvisioningCopy::waking, 1, {}};
    case Status::waitlisted:
        return {FirstCheck::Next::waitlist, {}, {}, CapacitySnapshot::fromState(state)};
    case Status::admitted:
        return {FirstCheck::Next::provision, ProvisioningCopy::claiming, 1, {}};
    // Takes in created and failed as well as statuses not named above. That is how a retry after a
    // failure starts over: the same failed status that ends a poll leads to a new provision
    // request here.
    default:
        return {FirstCheck::Next::provision, ProvisioningCopy::starting, 1, {}};
    }
}

Headline headline(bool failed, bool timedOut, int activeIdx)
{
    // Tested before `failed`, because ProvisioningModel also sets an error when it times out; in
    // the other order a timeout would read as a failure.
    if (timedOut)
        return {QStringLiteral("Setting up Ondi is"), QStringLiteral("taking too long.")};
    if (failed)
        return {QStringLiteral("Ondi couldn't be"), QStringLiteral("set up this time.")};
    if (isReady(activeIdx))
        return {QStringLiteral("Your private AI assistant"), QStringLiteral("is ready.")};
    return {ProvisioningCopy::headline, ProvisioningCopy::headlineItalic};
}

PollStep pollStep(const InstanceClient::InstanceState &state, qint64 elapsedSeconds)
{
    switch (state.status.value()) {
    case Status::created:
    case Status::provisioning: {
        // Text and pill change at different moments: at 40 s the text is almostThere with pill 1,
        // at 50 s the same text with pill 2, and from 60 s on takingLonger with pill 2.
        const QString text = elapsedSeconds < 30 ? ProvisioningCopy::settingUp
            : elapsedSeconds < 60                ? ProvisioningCopy::almostThere
                                                 : ProvisioningCopy::takingLonger;
        return {PollStep::Next::keepPolling, text, elapsedSeconds < 45 ? 1 : 2, {}, {}};
    }
    case Status::running:
        return {PollStep::Next::advance, ProvisioningCopy::opening, 3, {}, {}};
    case Status::failed:
        return {PollStep::Next::fail, {}, {}, state.lastError.value_or(ProvisioningCopy::failed), {}};
    case Status::asleep:
    case Status::waking:
        return {PollStep::Next::keepPolling, ProvisioningCopy::waking, 2, {}, {}};
    // Deep sleep goes back to pill 1 and speaks of restoring, while plain sleep stands at pill 2.
    case Status::deepSleeping:
    case Status::deepAsleep:
        return {PollStep::Next::keepPolling, ProvisioningCopy::restoring, 1, {}, {}};
    case Status::waitlisted:
        return {PollStep::Next::waitlist, {}, {}, {}, CapacitySnapshot::fromState(state)};
    case Status::admitted:
        return {PollStep::Next::keepPolling, ProvisioningCopy::claiming, 1, {}, {}};
    default:
        // A status without a case of its own is shown in the server's wording and waited out, with
        // the pill left in place; the model's attempt limit ends the wait if nothing changes.
        return {PollStep::Next::keepPolling, ProvisioningCopy::statusPrefix + state.statusRaw, {}, {}, {}};
    }
}

} // namespace quillstead::ProvisioningRules
