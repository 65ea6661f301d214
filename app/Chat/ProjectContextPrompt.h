#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

struct ChatSession;

// The system line that tells the assistant which projects the user keeps and whether the
// conversation is one of them.
namespace ProjectContextPrompt {

inline constexpr qsizetype maxListedProjects = 30;

// Nothing when no project is open. `now` does not enter the text; dates are shown in `zone`.
std::optional<QString> systemLine(const QList<ChatSession> &projects, const QString &currentThreadId,
                                  const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace ProjectContextPrompt

} // namespace quillstead
