/*
 * Plays a single instance per backend as a small state machine that is moved by reads, not by
 * time. A read of "/instance/me" goes through answerState, which lets advance pick the status and
 * then builds the JSON around it; "/provision" sets the status directly. The setters change the
 * same state under its mutex through withState, and do nothing when the backend has no state yet,
 * so registerInstanceRoutes comes first.
 */
#include "tools/devbackend/InstanceRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QDateTime>

#include <deque>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct InstanceState
{
    std::mutex mutex;
    std::string status = "running";
    std::string host; // empty: the stand-in itself
    int wakeAfterPolls = 2;
    // Counts reads made while "waking"; a new wake and setInstanceStatus both set it back to 0.
    int pollsSinceWake = 0;
    // Once filled it never runs empty by reading: advance leaves the last entry in place.
    std::deque<std::string> scripted;
    bool provisionWaitlisted = false;
    bool reportsHost = true;
    std::string lastError;
    bool waitlistFields = true;
    std::string admitExpiresAt;
    int provisionFailureStatus = 0;
    int provisionJobs = 0;
};

PerBackend<InstanceState> g_instances;

// The statuses that a wake request acts on. In any other status the wake flag has no effect.
bool isSleeping(const std::string &status)
{
    return status == "asleep" || status == "deep_asleep" || status == "deep_sleeping" || status == "stopped";
}

// Moves the state machine one read forward; the status to report, or "!<code>" for an HTTP error.
std::string advance(InstanceState &state, bool wake)
{
    // A script overrides both the wake flag and the poll count. With "asleep", "!503", "running"
    // the reads give asleep, then HTTP 503, then running from there on.
    if (!state.scripted.empty()) {
        std::string next = state.scripted.front();
        if (state.scripted.size() > 1)
            state.scripted.pop_front();
        // An error entry is not a status, so the last real one is kept for instanceStatus and for
        // reads after the script is replaced.
        if (next.rfind('!', 0) != 0)
            state.status = next;
        return next;
    }
    // With wakeAfterPolls at 2, the read that wakes reports "waking", the next one counts 1 and
    // still reports "waking", and the one after counts 2 and reports "running".
    if (state.status == "waking" && ++state.pollsSinceWake >= state.wakeAfterPolls)
        state.status = "running";
    // Comes after the counting step, so the read that starts the wake is not itself counted.
    if (wake && isSleeping(state.status)) {
        state.status = "waking";
        state.pollsSinceWake = 0;
    }
    return state.status;
}

// The token is checked before advance runs, so a refused read moves no poll count and uses no
// scripted status.
void answerState(const DevBackend &backend, InstanceState &state, const httplib::Request &request,
                 httplib::Response &response)
{
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    std::lock_guard lock(state.mutex);
    const std::string status = advance(state, request.get_param_value("wake") == "1");
    if (status.rfind('!', 0) == 0) {
        // "!503" becomes 503. Digits must follow the mark, since std::stoi throws without them.
        response.status = std::stoi(status.substr(1));
        response.set_content("instance service unavailable", "text/plain");
        return;
    }
    QJsonObject body{{QStringLiteral("customerId"), QStringLiteral("dev-customer")},
                     {QStringLiteral("status"), QString::fromStdString(status)},
                     {QStringLiteral("instanceId"), QStringLiteral("dev-instance-1")}};
    if ((status == "waitlisted" || status == "admitted") && state.waitlistFields) {
        body.insert(QStringLiteral("waitlistPosition"), waitlistPosition);
        body.insert(QStringLiteral("waitlistTotal"), waitlistTotal);
        body.insert(QStringLiteral("waitlistJoinedAt"), QString::fromLatin1(waitlistJoinedAt));
        // Unless a date was set, the expiry is worked out anew on each read and so moves forward
        // with the clock.
        if (status == "admitted")
            body.insert(QStringLiteral("admitExpiresAt"),
                        state.admitExpiresAt.empty()
                            ? QDateTime::currentDateTimeUtc().addSecs(admitWindowSeconds).toString(Qt::ISODateWithMs)
                            : QString::fromStdString(state.admitExpiresAt));
    }
    if (!state.lastError.empty())
        body.insert(QStringLiteral("lastError"), QString::fromStdString(state.lastError));
    // The key is present in every state body; when there is no host to give, it holds null instead
    // of being left out.
    if ((status == "running" || status == "waking") && state.reportsHost) {
        const std::string host = state.host.empty() ? "127.0.0.1:" + std::to_string(backend.port()) : state.host;
        body.insert(QStringLiteral("connectionHost"), QString::fromStdString(host));
    } else {
        body.insert(QStringLiteral("connectionHost"), QJsonValue::Null);
    }
    DevBackend::replyJson(response, 200, body);
}

// Runs the change with the mutex held. The mutex is not recursive, so a change must not call
// another of the functions that lock it.
template <typename Change>
void withState(DevBackend &backend, Change change)
{
    if (const auto state = g_instances.of(backend)) {
        std::lock_guard lock(state->mutex);
        change(*state);
    }
}

} // namespace

// The script has to be cleared, or the next read would play it and overwrite this status. With the
// count at 0, a status set to "waking" gets its full number of reads.
void setInstanceStatus(DevBackend &backend, const std::string &status)
{
    withState(backend, [&](InstanceState &state) {
        state.status = status;
        state.pollsSinceWake = 0;
        state.scripted.clear();
    });
}

// Looks without advancing: no poll is counted and no script used. Gives an empty string when the
// backend has no state.
std::string instanceStatus(DevBackend &backend)
{
    std::string status;
    withState(backend, [&](InstanceState &state) { status = state.status; });
    return status;
}

void setInstanceHost(DevBackend &backend, const std::string &host)
{
    withState(backend, [&](InstanceState &state) { state.host = host; });
}

void setInstanceWakeAfterPolls(DevBackend &backend, int polls)
{
    withState(backend, [&](InstanceState &state) { state.wakeAfterPolls = polls; });
}

// Replaces what was left of an earlier script. An empty list hands control back to the state
// machine, at the last status reached.
void scriptInstanceStatuses(DevBackend &backend, std::vector<std::string> statuses)
{
    withState(backend, [&](InstanceState &state) { state.scripted.assign(statuses.begin(), statuses.end()); });
}

void setProvisionWaitlisted(DevBackend &backend, bool waitlisted)
{
    withState(backend, [&](InstanceState &state) { state.provisionWaitlisted = waitlisted; });
}

void setInstanceReportsHost(DevBackend &backend, bool reports)
{
    withState(backend, [&](InstanceState &state) { state.reportsHost = reports; });
}

void setInstanceLastError(DevBackend &backend, const std::string &text)
{
    withState(backend, [&](InstanceState &state) { state.lastError = text; });
}

void setWaitlistFieldsReported(DevBackend &backend, bool reported)
{
    withState(backend, [&](InstanceState &state) { state.waitlistFields = reported; });
}

void setAdmitExpiresAt(DevBackend &backend, const std::string &isoDate)
{
    withState(backend, [&](InstanceState &state) { state.admitExpiresAt = isoDate; });
}

void setProvisionFailureStatus(DevBackend &backend, int status)
{
    withState(backend, [&](InstanceState &state) { state.provisionFailureStatus = status; });
}

void registerInstanceRoutes(DevBackend &backend)
{
    const auto state = g_instances.create(backend);
    // The routes keep this plain pointer, so the backend has to outlive its handlers.
    DevBackend *self = &backend;
    backend.server().Get("/instance/me", [self, state](const httplib::Request &request, httplib::Response &response) {
        answerState(*self, *state, request, response);
    });
    backend.server().Post("/provision", [state](const httplib::Request &request, httplib::Response &response) {
        if (!hasBearer(request)) {
            replyError(response, 401, QStringLiteral("missing bearer token"));
            return;
        }
        std::lock_guard lock(state->mutex);
        // Tested before the waitlist, so a failure wins when both are set, and the instance's
        // status stays as it was.
        if (state->provisionFailureStatus != 0) {
            response.status = state->provisionFailureStatus;
            response.set_content("provisioning unavailable", "text/plain");
            return;
        }
        if (state->provisionWaitlisted) {
            // Stored so that later state reads agree with this answer; they report the same queue
            // figures.
            state->status = "waitlisted";
            DevBackend::replyJson(response, 202,
                                  {{QStringLiteral("status"), QStringLiteral("waitlisted")},
                                   {QStringLiteral("waitlistPosition"), waitlistPosition},
                                   {QStringLiteral("waitlistTotal"), waitlistTotal},
                                   {QStringLiteral("waitlistJoinedAt"), QString::fromLatin1(waitlistJoinedAt)}});
            return;
        }
        // Provisioning is instant here: the next state read finds the instance running.
        state->status = "running";
        // Only requests that get this far are numbered, so the first started job is "job-1"
        // whatever failed before it.
        DevBackend::replyJson(response, 202,
                              {{QStringLiteral("jobId"), QStringLiteral("job-%1").arg(++state->provisionJobs)},
                               {QStringLiteral("status"), QStringLiteral("provisioning")},
                               {QStringLiteral("message"), QStringLiteral("instance requested")}});
    });
}

} // namespace quillstead::devbackend
