/*
 * Declares stateless onboarding decisions whose results are small comparable values. A cached host
 * can spare the probe; otherwise the probe's outcome picks the next step, and polling yields a
 * host, a failure or another wait.
 */
#pragma once

#include <QString>
#include <optional>

namespace quillstead {

// The decisions of an onboarding probe and of a provisioning poll, on the instance service's raw
// status text.
namespace ProvisioningPolicy {

inline constexpr double pollIntervalSeconds = 4.0;
// At 4 seconds apart, 75 attempts span about 300 seconds.
inline constexpr int maxPollAttempts = 75;

// Build it through the factories, which keep admitted false for every kind but waitlisted.
struct ProbeOutcome
{
    enum class Kind { waitlisted, main, startProvisioning, joinInFlight };
    Kind kind = Kind::main;
    bool admitted = false; // waitlisted only

    static ProbeOutcome waitlisted(bool admitted) { return {Kind::waitlisted, admitted}; }
    static ProbeOutcome main() { return {Kind::main}; }
    static ProbeOutcome startProvisioning() { return {Kind::startProvisioning}; }
    static ProbeOutcome joinInFlight() { return {Kind::joinInFlight}; }
    friend bool operator==(const ProbeOutcome &, const ProbeOutcome &) = default;
};

struct PollStep
{
    enum class Kind { ready, failed, wait };
    Kind kind = Kind::wait;
    // Never empty when pollStep returns ready, since it checks the host first.
    QString host; // ready only

    static PollStep ready(QString host) { return {Kind::ready, std::move(host)}; }
    static PollStep failed() { return {Kind::failed}; }
    static PollStep wait() { return {Kind::wait}; }
    friend bool operator==(const PollStep &, const PollStep &) = default;
};

// True when the cached host is absent or empty.
bool needsProbe(const std::optional<QString> &cachedHost);
ProbeOutcome probeOutcome(const QString &statusRaw, const std::optional<QString> &connectionHost);
PollStep pollStep(const QString &statusRaw, const std::optional<QString> &connectionHost);

} // namespace ProvisioningPolicy

} // namespace quillstead
