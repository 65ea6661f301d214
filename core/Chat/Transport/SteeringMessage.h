#pragma once

#include <QString>

namespace quillstead {

// The automatic user messages that resume the agent after an approval, and the short chip text the
// thread shows for them instead of their body.
namespace SteeringMessage {

inline const QString writeResumePrefix = QStringLiteral("Your approved action was accepted (");
inline const QString approvalResumePrefix = QStringLiteral("You approved ");
inline const QString connectResumeMarker = QStringLiteral(" is connected now.");
inline constexpr qsizetype chipMaxChars = 140;

// Exact, case-sensitive tests: either prefix, or the marker on the first line.
bool isResume(const QString &text);
// The first line, cut to 140 characters plus "…" when longer.
QString chipLine(const QString &text);

} // namespace SteeringMessage

} // namespace quillstead
