#pragma once

#include "core/Chat/Model/ChatModels.h"

#include <QList>
#include <optional>

namespace quillstead {

// The display order of the thread list: the assistant's own thread (id exactly "assistant") first,
// then the others by updatedAt, latest first; ties keep their input order. Pure.
namespace SyncMerge {

QList<ChatSession> ordered(const QList<ChatSession> &sessions);
// The ordered list when its sequence of ids differs from the input's; none when it is the same
// (content changes alone never count).
std::optional<QList<ChatSession>> reorderedIfChanged(const QList<ChatSession> &sessions);

} // namespace SyncMerge

} // namespace quillstead
