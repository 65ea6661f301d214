/*
 * Turns a thread's messages into list entries, a divider wherever the day label changes, and works
 * out the numbers the list is laid out and scrolled with. groupedCached() is the stateful way in:
 * it compares the messages with those it last grouped, then reuses, patches, extends or rebuilds
 * the stored entries through grouped() and prependGrouped(). The column, window and scroll
 * functions keep no state; a caller takes a signalOf() before and after a change and hands both to
 * react().
 */
#include "app/Main/Thread/ThreadEntries.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "core/Services/Coding/Graphemes.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quillstead {

// Built from the label alone, a divider's id stays the same when prependGrouped() moves it above
// earlier messages.
QString ThreadEntry::id() const
{
    return isDivider() ? QStringLiteral("divider-") + label : message.id;
}

namespace ThreadGrouping {

namespace {

// `entries` is the grouping of `source` for `threadId`, so the three change together. Both
// optionals are empty until the first grouping, which keeps that state apart from a thread with an
// empty id.
struct Cache
{
    std::optional<QString> threadId;
    std::optional<QList<ChatMessage>> source;
    QList<ThreadEntry> entries;
    int runs = 0;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

// Both times are moved to `zone` before their dates are compared. Today's label carries the
// minute, so messages at 3:42 and 3:43 today get a divider each, while all of yesterday shares
// one.
QString dayLabel(const QDateTime &createdAt, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = createdAt.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    const QLocale locale;
    if (local.date() == today)
        return QStringLiteral("Today · ") + locale.toString(local.time(), QStringLiteral("h:mm AP"));
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return DateTexts::mediumDate(local.date(), locale);
}

QList<ThreadEntry> grouped(const QList<ChatMessage> &messages, const QDateTime &now, const QTimeZone &zone)
{
    QList<ThreadEntry> entries;
    // Room for the worst case, a divider before every message.
    entries.reserve(messages.size() * 2);
    std::optional<QString> previous;
    for (const ChatMessage &message : messages) {
        QString label = dayLabel(message.createdAt, now, zone);
        if (!previous || *previous != label) {
            entries.append(ThreadEntry::divider(label));
            previous = std::move(label);
        }
        entries.append(ThreadEntry::of(message));
    }
    return entries;
}

// With entries [Yesterday, c] and older messages a and b of the same day, the head is [Yesterday,
// a, b]; the old divider goes, the list becomes [Yesterday, a, b, c] and the result is {3, 1}. An
// empty `older` changes nothing and gives {0, 0}.
Prepended prependGrouped(QList<ThreadEntry> &entries, const QList<ChatMessage> &older, const QDateTime &now)
{
    QList<ThreadEntry> head = grouped(older, now);
    const auto lastDivider
        = std::find_if(head.crbegin(), head.crend(), [](const ThreadEntry &entry) { return entry.isDivider(); });
    const bool sameDay = lastDivider != head.crend() && !entries.isEmpty() && entries.first().isDivider()
        && entries.first().label == lastDivider->label;
    if (sameDay)
        entries.removeFirst();
    // Room made at the front, as a list grows there: the entries below are not copied.
    entries.insert(0, head.size(), ThreadEntry());
    for (qsizetype i = 0; i < head.size(); ++i)
        entries[i] = std::move(head[i]);
    return {head.size(), sameDay ? 1 : 0};
}

// The reference is to the cache's own list, which a later call may change or replace.
const QList<ThreadEntry> &groupedCached(const QList<ChatMessage> &messages, const QString &threadId)
{
    Cache &c = cache();
    // The emptiness test must come before `cend() - 1`, and the equal sizes keep the comparison
    // inside `source`.
    if (c.threadId == threadId && c.source && c.source->size() == messages.size() && !messages.isEmpty()
        && std::equal(messages.cbegin(), messages.cend() - 1, c.source->cbegin())) {
        if (messages.last() == c.source->last())
            return c.entries;
        // A streamed reply: only the last message changed. When it keeps its divider, it takes the
        // last entry's place; the rest is the grouping it would get again.
        const QString label = dayLabel(messages.last().createdAt, Clock::shared().now());
        const auto divider = std::find_if(c.entries.crbegin(), c.entries.crend(),
                                          [](const ThreadEntry &entry) { return entry.isDivider(); });
        // A changed label falls through to the full grouping below, since the growth branch needs
        // more messages than before.
        if (divider != c.entries.crend() && divider->label == label) {
            c.entries.last().message = messages.last();
            c.source = messages;
            return c.entries;
        }
    }
    if (c.threadId == threadId && c.source && !c.source->isEmpty() && messages.size() > c.source->size()) {
        // The window grew at its top ("Load earlier"): only the messages added are grouped. The day the
        // window began with keeps one divider, above its earlier messages when they share it.
        const qsizetype added = messages.size() - c.source->size();
        // With 60 messages cached and 120 given, the last 60 must equal the cached ones. A message
        // appended at the end shifts this comparison, so it normally leads to a full grouping.
        if (std::equal(messages.cbegin() + added, messages.cend(), c.source->cbegin())) {
            prependGrouped(c.entries, messages.first(added), Clock::shared().now());
            c.source = messages;
            ++c.runs;
            return c.entries;
        }
    }
    c.entries = grouped(messages, Clock::shared().now());
    c.threadId = threadId;
    c.source = messages;
    ++c.runs;
    return c.entries;
}

int groupingRuns()
{
    return cache().runs;
}

} // namespace ThreadGrouping

namespace ThreadColumn {

int widthFor(double areaWidth)
{
    const double width = areaWidth - 2 * inset;
    // Tested before the clamp because converting NaN to int is undefined.
    if (!std::isfinite(width))
        return maxWidth;
    return int(std::clamp(width, double(minWidth), double(maxWidth)));
}

// An area of 1000 holds a column of 820 at 90. In an area of 200 centring would give 0, so the
// inset wins and the column runs over on the right.
int leftFor(int areaWidth)
{
    return std::max(inset, (areaWidth - widthFor(areaWidth)) / 2);
}

} // namespace ThreadColumn

namespace MessageWindow {

qsizetype hidden(qsizetype messageCount, qsizetype window)
{
    return std::max<qsizetype>(messageCount - std::max<qsizetype>(window, 0), 0);
}

QString loadEarlierText(qsizetype remaining)
{
    return QStringLiteral("Load %1 earlier %2")
        .arg(remaining)
        .arg(remaining == 1 ? QStringLiteral("message") : QStringLiteral("messages"));
}

} // namespace MessageWindow

namespace ThreadScrollPlan {

// The division drops the remainder: a body growing from 40 to 47 characters keeps bucket 0 and an
// equal signal, and the 48th changes it.
Signal signalOf(const QList<ChatMessage> &messages)
{
    if (messages.isEmpty())
        return {};
    return {messages.size(), messages.last().id, Graphemes::count(messages.last().body) / 48};
}

// Removed messages cause no scroll. The same count and last id with another bucket follows; a new
// last id, or a larger count even under the same last id, pins.
Reaction react(const Signal &before, const Signal &after)
{
    if (before == after || after.count < before.count)
        return Reaction::none;
    if (after.count == before.count && after.lastId == before.lastId)
        return Reaction::follow;
    return Reaction::pin;
}

} // namespace ThreadScrollPlan

} // namespace quillstead
