#pragma once

#include "core/Services/Cancellation.h"
#include "core/Services/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <mutex>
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

// The shared request layer of backend clients: stamps the client version header on every request
// that goes through it and reports every HTTP 426 through a hook. It never changes a response,
// never retries and raises no error of its own; transport failures stay in the response as the
// HttpClient seam reports them.
class BackendHTTP
{
public:
    using UpdateRequiredHook = std::function<void()>;

    BackendHTTP() = default;
    BackendHTTP(const BackendHTTP &) = delete;
    BackendHTTP &operator=(const BackendHTTP &) = delete;

    // The process-wide layer, unconfigured until start-up configures it.
    static BackendHTTP &shared();

    // Replaces both fields together, so passing nothing clears one; the last call wins.
    void configure(std::optional<QString> headerValue, UpdateRequiredHook onUpdateRequired);

    // A copy carrying the configured header value (replacing any value of that name); unchanged
    // when no value is configured.
    HttpRequest prepare(HttpRequest request) const;
    // Calls the hook when the response is an HTTP answer with status 426.
    void observe(const HttpResponse &response) const;

    // prepare, send through HttpClient, observe; the response comes back as it arrived.
    QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {}) const;

private:
    mutable std::mutex m_lock; // guards the two fields only; never held across a send or the hook
    std::optional<QString> m_headerValue;
    UpdateRequiredHook m_onUpdateRequired;
};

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
