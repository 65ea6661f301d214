/*
 * Handles the choice of one channel over a list of drafts, where no value means every channel:
 * toggled sets or clears it, effective drops it once the channel is no longer available, and
 * matches applies it.
 */
#include "core/Chat/Catchup/CatchupChannelFilter.h"

#include <QHash>

#include <algorithm>

namespace quillstead::CatchupChannelFilter {

std::optional<QString> toggled(const std::optional<QString> &current, const QString &tapped)
{
    if (current == tapped)
        return std::nullopt;
    return tapped;
}

std::optional<QString> effective(const std::optional<QString> &selected, const QList<QString> &available)
{
    if (selected && available.contains(*selected))
        return selected;
    return std::nullopt;
}

bool matches(const CatchupDraftPayload &payload, const std::optional<QString> &channel)
{
    return !channel || payload.channel == *channel;
}

QList<std::pair<QString, qsizetype>> counts(const QList<CatchupDraftPayload> &payloads)
{
    QHash<QString, qsizetype> tally;
    for (const CatchupDraftPayload &p : payloads)
        ++tally[p.channel];
    QList<std::pair<QString, qsizetype>> out;
    out.reserve(tally.size());
    for (auto it = tally.cbegin(); it != tally.cend(); ++it)
        out.append({it.key(), it.value()});
    // QHash has no dependable order, so the sort sets one: larger counts first, ties by name.
    // Counts of slack 2, email 2 and sms 5 come out as sms, email, slack.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    return out;
}

} // namespace quillstead::CatchupChannelFilter
