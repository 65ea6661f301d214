#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

struct ChatSession;

// The thread in which the agent's turn resumes after a connection, an integration write or an approval.
namespace ResumeTarget {

// The originating thread while it still exists, else the assistant thread.
QString resolve(const std::optional<QString> &originating, const QList<ChatSession> &threads);

} // namespace ResumeTarget

} // namespace quillstead
