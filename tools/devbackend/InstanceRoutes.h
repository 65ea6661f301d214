#pragma once

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The stand-in instance service ("/instance/me", "?wake=1", "/provision"). The user's instance starts
// "running" on the stand-in itself (its connection host is 127.0.0.1:<port>, where the agent gateway
// of ChatRoutes answers). A sleeping instance that is asked to wake reports "waking" for
// wakeAfterPolls further reads, then "running"; the gateway answers 503 while it is not running.

// A "waitlisted" or "admitted" state carries the queue's figures; an admitted one may claim its seat
// for six hours from the read.
inline constexpr int waitlistPosition = 3;
inline constexpr int waitlistTotal = 12;
inline constexpr char waitlistJoinedAt[] = "2026-01-15T09:00:00Z";
inline constexpr int admitWindowSeconds = 6 * 3600;

// Sets the status and clears any scripted statuses.
void setInstanceStatus(DevBackend &backend, const std::string &status);
std::string instanceStatus(DevBackend &backend);
// The host the state reports; empty means the stand-in's own "127.0.0.1:<port>".
void setInstanceHost(DevBackend &backend, const std::string &host);
void setInstanceWakeAfterPolls(DevBackend &backend, int polls);
// The next state reads answer these statuses in order (the last one then stays), whatever the
// wake flag; "!503" answers that HTTP status instead of a state.
void scriptInstanceStatuses(DevBackend &backend, std::vector<std::string> statuses);
// "/provision" answers "waitlisted" with a position instead of starting a job.
void setProvisionWaitlisted(DevBackend &backend, bool waitlisted);

// Cues for the onboarding screens' waits.
// A running or waking state leaves its connection host out (null) while false.
void setInstanceReportsHost(DevBackend &backend, bool reports);
// The "lastError" text a state carries; empty leaves it out.
void setInstanceLastError(DevBackend &backend, const std::string &text);
// A waitlisted or admitted state leaves the queue's figures and dates out while false.
void setWaitlistFieldsReported(DevBackend &backend, bool reported);
// The admitted state's "admitExpiresAt" as given; empty: six hours from the read.
void setAdmitExpiresAt(DevBackend &backend, const std::string &isoDate);
// "/provision" answers this HTTP status with a plain body instead; 0 restores the usual answers.
void setProvisionFailureStatus(DevBackend &backend, int status);

} // namespace quillstead::devbackend
