#include "app/Chat/InterruptedTurn.h"

namespace quillstead::InterruptedTurn {

QList<Settlement> settlements(const QList<Row> &rows, const QSet<QString> &liveIds)
{
    QList<Settlement> out;
    for (const Row &row : rows) {
        if (!row.isAssistant || row.status != MessageStatus::sending || liveIds.contains(row.id))
            continue;
        if (row.body.trimmed().isEmpty())
            out.append({row.id, MessageStatus::failed, interruptedNotice});
        else
            out.append({row.id, MessageStatus::sent, row.body});
    }
    return out;
}

} // namespace quillstead::InterruptedTurn
