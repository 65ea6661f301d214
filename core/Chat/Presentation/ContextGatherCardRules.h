#pragma once

// What the context-gather card reads off its message and its run: the run id, and whether a
// review footer is offered. Pure; any thread.

#include "core/Services/Memory/MemoryValues.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead::ContextGatherCardRules {

// The payload's "run_id" when the payload is a JSON object holding a string there; none otherwise
// (no payload, not JSON, not an object, a missing key, a number).
std::optional<QString> runId(const std::optional<QByteArray> &payload);
// Some fact has an id and is not removed (a state outside the known five counts as reviewable).
bool hasReviewableFact(const QList<GatherFact> &facts);

} // namespace quillstead::ContextGatherCardRules
