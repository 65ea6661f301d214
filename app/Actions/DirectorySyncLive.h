#pragma once

#include "core/Services/Contacts/DirectorySyncFlow.h"

#include <QString>

#include <optional>

namespace quillstead {

// The directory sync flow over the live services: the integrations status, the Google and Microsoft
// token services, a fresh Slack token service per account, the configured provider hosts, the shared
// contact memory and the roster upload.
namespace DirectorySyncLive {

// Read afresh for every kick: the hosts follow the configuration.
DirectorySyncFlow::Sources sources();

// "slack", "google" or "microsoft"; nothing for any other name.
std::optional<DirectorySyncProvider> providerNamed(const QString &name);

// Started and not awaited; never fails. A provider's kick syncs every usable account, an account's
// kick that one; each uploads the roster when something synced.
void kick(DirectorySyncProvider provider);
void kick(DirectorySyncProvider provider, DirectoryAccountTarget target);
// The coordinator's kick at signed-in routing, by provider name; another name is logged and ignored.
void kickNamed(const QString &provider);

} // namespace DirectorySyncLive

} // namespace quillstead
