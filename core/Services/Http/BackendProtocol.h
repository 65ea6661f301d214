#pragma once

#include <QString>

namespace quillstead {

// The constants of the agent gateway's chat-completions protocol.
namespace BackendProtocol {

inline const QString modelName = QStringLiteral("openclaw");
inline constexpr char providerHeader[] = "x-openclaw-model";
inline constexpr char providerModel[] = "anthropic/claude-sonnet-4-6";
inline constexpr char sessionHeader[] = "x-openclaw-session-key";
inline constexpr int maxCompletionTokens = 32000;

} // namespace BackendProtocol

} // namespace quillstead
