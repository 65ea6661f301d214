#pragma once

// Loaders of a draft's earlier messages, one factory per channel text. Holds "slack" from the
// start; the application adds the Messages loader at start-up. Safe from any thread: one lock,
// held only while the map is read or written, never while a factory runs.

#include "core/Chat/Catchup/CatchupEarlierPage.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

namespace CatchupContextRegistry {

// Throws what its source throws.
using Loader = std::function<QCoro::Task<CatchupEarlierPage>(QString cursor)>;
// None when the draft cannot page.
using Factory = std::function<std::optional<Loader>(const CatchupDraftPayload &)>;

// Replaces any factory under the channel.
void registerFactory(const QString &channel, Factory factory);
// None without a context that can load earlier, without a factory for the exact channel text, or
// when the factory declines. Looked up anew on every call.
std::optional<Loader> loader(const CatchupDraftPayload &payload);
// Back to the built-in "slack" factory alone.
void resetForTests();

// The built-in one: pages of the reply target's Slack channel, five at a time.
Factory slackFactory();

} // namespace CatchupContextRegistry

} // namespace quillstead
