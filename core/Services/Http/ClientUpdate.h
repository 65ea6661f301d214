#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// The client version header: the platform and build of the running application.
namespace ClientVersionHeader {

inline constexpr char name[] = "X-Ondi-Client";

// "<platform>/<build>" when the trimmed build is made only of number characters and full stops;
// nothing otherwise, so the header is never sent empty or partial.
std::optional<QString> value(const QString &platform, const std::optional<QString> &build);

} // namespace ClientVersionHeader

// The backend's "update required" answer. Detection uses the status alone.
namespace ClientUpdateRequired {

inline constexpr int statusCode = 426;
inline constexpr char code[] = "client_update_required";

bool isUpdateRequired(int status);

} // namespace ClientUpdateRequired

// What the user is doing, as the update driver sees it before installing an update.
struct AutoUpdateActivity
{
    bool voiceOrApprovalBusy = false;
    qint64 agentTurnsInFlight = 0;
    qint64 operationsInFlight = 0;
    bool appIsFrontmost = false;
    double secondsSinceUserInput = 0;

    friend bool operator==(const AutoUpdateActivity &, const AutoUpdateActivity &) = default;
};

namespace AutoUpdatePolicy {

inline constexpr double frontmostIdleSeconds = 300.0;
inline constexpr double idleRecheckSeconds = 30.0;
inline constexpr double checkIntervalSeconds = 3600.0;

// A required update installs even while turns run, but never during a voice turn or an approval
// hold; an optional one waits for quiet and, when frontmost, for 300 s without input.
bool canInstallNow(const AutoUpdateActivity &activity, bool updateRequired);

} // namespace AutoUpdatePolicy

} // namespace quillstead
