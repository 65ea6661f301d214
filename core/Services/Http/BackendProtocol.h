#pragma once

#include <QString>

namespace quillstead {

// The constants of the agent gateway's chat-completions protocol.
namespace BackendProtocol {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString modelName;
inline constexpr char providerHeader[] = "x-openclaw-model";
inline constexpr char providerModel[] = "anthropic/claude-sonnet-4-6";
inline constexpr char sessionHeader[] = "x-openclaw-session-key";
inline constexpr int maxCompletionTokens = 32000;

} // namespace BackendProtocol

} // namespace quillstead
