#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

class ChatMessage;

// Which user messages of each thread wait behind the thread's running turn. A plain value the chat
// keeps on the main thread; every change is published so the thread view can mark queued rows.
class TurnQueue
{
public:
    // Thread id -> id of the last user message of the batch its running turn answers (the key of
    // that turn's InFlightTurn).
    QHash<QString, QString> owners;
    // Thread id -> ids waiting, oldest first. A thread's entry goes when its list empties; an id is
    // queued at most once across all threads.
    QHash<QString, QStringList> queued;

    // Does nothing when the id is already queued in any thread.
    void enqueue(const QString &messageId, const QString &threadId);
    // Removes every occurrence from the thread that holds it; false when no thread does.
    bool remove(const QString &messageId);
    bool isQueued(const QString &messageId) const;

    bool operator==(const TurnQueue &) const = default;
};

// The record of a running turn, kept under the id of the last user message of its batch.
struct InFlightTurn
{
    QString threadId;
    QStringList batchIds;                 // never empty; its last element is the record's key
    std::optional<QString> placeholderId; // set once the reply's placeholder is in the thread
    CancellationSource task;              // cancels the streaming task
};

// The wire form of a batch of queued user messages.
namespace TurnBatch {

// The history with the batch's user messages folded into its last one: bodies trimmed, blank ones
// dropped, joined by a blank line; attachment ids in batch order without repeats. A batch of fewer
// than two user messages leaves the history as it is.
QList<ChatMessage> wireHistory(const QList<ChatMessage> &history, const QStringList &batchIds);

} // namespace TurnBatch

} // namespace quillstead
