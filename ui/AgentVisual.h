#pragma once

#include "ui/DesignTokens.h"

#include <QString>

#include <optional>

namespace quillstead {

// A helper's look, chosen from keywords found anywhere in its id and name ("remind", "calendar",
// "brief"…): plain substrings of "<id> <name>" lower-cased, the first matching row wins. The two
// tables differ on purpose ("email" is an inbox tile with an envelope symbol).
namespace AgentVisual {

AgentTile tile(const QString &id, const QString &name);
// The system symbol; `fallback` (else "sparkles") when no keyword matches.
QString icon(const QString &id, const QString &name, const std::optional<QString> &fallback = std::nullopt);

} // namespace AgentVisual

} // namespace quillstead
