#pragma once

// The message list's entries (day dividers and messages), the window of recent entries it shows
// and the signal that keeps it scrolled to the newest message.

#include "core/Chat/Model/ChatMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>

namespace quillstead {

struct ThreadEntry
{
    enum class Kind { divider, message };
    Kind kind = Kind::message;
    QString label;       // divider only
    ChatMessage message; // message only

    static ThreadEntry divider(const QString &label) { return {Kind::divider, label, {}}; }
    static ThreadEntry of(const ChatMessage &message) { return {Kind::message, {}, message}; }
    bool isDivider() const { return kind == Kind::divider; }
    // "divider-" and the label, or the message's id.
    QString id() const;
    bool operator==(const ThreadEntry &) const = default;
};

namespace ThreadGrouping {

// "Today · 3:42 PM", "Yesterday", or the medium date, in `zone` relative to `now`.
QString dayLabel(const QDateTime &createdAt, const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());
// A divider before every message whose label differs from the last divider's.
QList<ThreadEntry> grouped(const QList<ChatMessage> &messages, const QDateTime &now,
                           const QTimeZone &zone = QTimeZone::systemTimeZone());
// What prependGrouped() did to the entries' head.
struct Prepended
{
    qsizetype added = 0;    // entries now above what was there
    qsizetype replaced = 0; // entries of the old head they took the place of (its day divider)
};
// Groups `older` (the messages before those `entries` group) and puts them above: the first day's
// divider moves above them when they share its day. Only `older` is grouped.
Prepended prependGrouped(QList<ThreadEntry> &entries, const QList<ChatMessage> &older, const QDateTime &now);
// grouped() through a one-thread cache: unchanged messages of the same thread return the last result.
// Main thread only. Labels are made against the shared clock.
const QList<ThreadEntry> &groupedCached(const QList<ChatMessage> &messages, const QString &threadId);
// How often groupedCached() grouped; lets tests see a hit.
int groupingRuns();

} // namespace ThreadGrouping

// The message column, shared by the list and the composer under it: the area's width less 22 on each
// side, clamped to 200…820 (820 when not finite) and centred; a narrower area lets it overflow.
namespace ThreadColumn {

inline constexpr int inset = 22;
inline constexpr int minWidth = 200;
inline constexpr int maxWidth = 820;

int widthFor(double areaWidth);
// The column's left edge in an area that wide.
int leftFor(int areaWidth);

} // namespace ThreadColumn

// The list shows the last `window` messages under their days; the button above them loads 60 more.
namespace MessageWindow {

inline constexpr int initial = 60;
inline constexpr int step = 60;

// Messages the window hides (negative windows count as 0).
qsizetype hidden(qsizetype messageCount, qsizetype window);
// "Load 1 earlier message", "Load 5 earlier messages".
QString loadEarlierText(qsizetype remaining);

} // namespace MessageWindow

namespace ThreadScrollPlan {

struct Signal
{
    qsizetype count = 0;
    QString lastId = QStringLiteral("empty");
    qsizetype bucket = 0; // characters of the last body / 48
    bool operator==(const Signal &) const = default;
};

Signal signalOf(const QList<ChatMessage> &messages);

enum class Reaction {
    none,
    follow, // the last message grew: one immediate, unanimated scroll
    pin,    // added or replaced: log and the timed passes, the first animated
};
Reaction react(const Signal &before, const Signal &after);

// When the passes of one pin run, in ms after the call.
inline constexpr std::array<int, 5> pinPassDelaysMs{0, 60, 180, 400, 800};
inline constexpr int revealDelayMs = 120;

} // namespace ThreadScrollPlan

} // namespace quillstead
