#pragma once

// Stand-ins for what the iMessage permissions model probes: the Messages scripting answer, a
// settings opener that opens nothing, and the contacts standing.

#include "app/Services/LocalSources/IMessagePermissions.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"

#include <atomic>

namespace quillstead::test {

struct GrantingAutomation final : MessagesAutomation
{
    // Read on a pool thread by the model's probe.
    std::atomic<bool> grants = false;
    bool probeSilently() override { return grants.load(); }
    std::optional<ScriptError> runPermissionScript() override { return std::nullopt; }
    bool isMessagesRunning() override { return true; }
    void launchHidden() override { }
};

struct NoSettings final : SystemSettingsOpener
{
    void open(const QString &) override { }
};

// The raw standing: 2 denied, 3 authorised.
struct ScriptedContactsStanding final : ContactsAccess
{
    int status = 2;
    int authorizationStatus() override { return status; }
    QCoro::Task<void> requestAccessAndSync() override { co_return; }
};

} // namespace quillstead::test
