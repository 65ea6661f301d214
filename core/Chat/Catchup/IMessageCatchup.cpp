#include "core/Chat/Catchup/IMessageCatchup.h"

#include <algorithm>

namespace quillstead::IMessageCatchup {

namespace {

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Where the trailing burst begins (recent.size() when there is none) and its parts, newest first.
std::pair<qsizetype, QStringList> burst(const Recent &recent, int maxParts)
{
    QStringList parts;
    qsizetype start = recent.size();
    for (qsizetype i = recent.size() - 1; i >= 0 && parts.size() < maxParts; --i) {
        const auto &[fromMe, text] = recent[i];
        if (fromMe)
            break;
        if (!hasText(text))
            continue;
        parts.append(*text);
        start = i;
    }
    return {start, parts};
}

} // namespace

std::optional<QString> trailingInboundBurst(const Recent &recent, int maxParts)
{
    QStringList parts = burst(recent, maxParts).second;
    if (parts.isEmpty())
        return std::nullopt;
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('\n'));
}

QList<IMessageContextLine> contextBefore(const Recent &recent, const std::optional<QList<qint64>> &rowIds, int maxParts,
                                         int maxMessages)
{
    const qsizetype start = burst(recent, maxParts).first;
    QList<IMessageContextLine> lines;
    for (qsizetype i = 0; i < start; ++i) {
        const auto &[fromMe, text] = recent[i];
        if (!hasText(text))
            continue;
        std::optional<qint64> rowId;
        if (rowIds && i < rowIds->size())
            rowId = rowIds->at(i);
        lines.append({fromMe, *text, rowId});
    }
    if (lines.size() > maxMessages)
        lines = lines.mid(lines.size() - qMax(0, maxMessages));
    return lines;
}

std::optional<std::pair<qint64, qint64>> parseEarlierCursor(const QString &cursor)
{
    const QStringList pieces = cursor.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    bool chatOk = false;
    bool rowOk = false;
    const qint64 chat = pieces[0].toLongLong(&chatOk);
    const qint64 row = pieces[1].toLongLong(&rowOk);
    if (!chatOk || !rowOk)
        return std::nullopt;
    return std::pair(chat, row);
}

QString earlierCursor(qint64 chatId, qint64 rowId)
{
    return QString::number(chatId) + QLatin1Char(':') + QString::number(rowId);
}

} // namespace quillstead::IMessageCatchup
