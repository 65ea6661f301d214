/*
 * Derives a thread list's short texts and flags from messages it only reads. A message counts for
 * its own session and for the threads it is mirrored into, a rule that belongsTo and
 * latestMessages both apply and must keep in step. previewLines finds the latest messages in one
 * pass, then words them through the same lineOf as previewLine.
 */
#include "core/Chat/Presentation/SidebarTexts.h"

#include "core/Chat/Presentation/MarkdownFlattening.h"

#include <QRegularExpression>

#include <algorithm>

namespace quillstead::SidebarTexts {

QString relativeTime(const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    // Date and now are both moved to the zone before their days are compared: 23:30 UTC is already
    // the next day at UTC+1.
    const QDateTime local = date.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    if (local.date() == today) {
        QString text = locale.toString(local.time(), QStringLiteral("h:mmAP"));
        // Where the locale's words are AM and PM, "3:07PM" becomes "3:07p"; text without them
        // stays as formatted.
        text.replace(QStringLiteral("AM"), QStringLiteral("a"));
        text.replace(QStringLiteral("PM"), QStringLiteral("p"));
        return text;
    }
    // Calendar days count, not hours: at 00:01, a message from 23:59 is "Yest". Dates after today
    // take the month form below.
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yest");
    return locale.toString(local.date(), QStringLiteral("MMM d"));
}

namespace {

QString lineOf(const ChatMessage *last)
{
    // What the thread shows of it, on one line: "## Plan" reads "Plan".
    QString line = last ? MarkdownFlattening::flatten(last->body) : QString();
    // White space around a break goes with it, and \s matches newlines too, so a blank line
    // between paragraphs becomes one space.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*\n\\s*"));
    line.replace(lineBreaks, QStringLiteral(" "));
    // Covers both a null message and a body that flattens to nothing.
    if (line.isEmpty())
        return QStringLiteral("No messages yet");
    return line;
}

} // namespace

QString previewLine(const QList<ChatMessage> &messagesOldestFirst)
{
    // Goes by position and does not look at createdAt, so the list must be in order.
    return lineOf(messagesOldestFirst.isEmpty() ? nullptr : &messagesOldestFirst.last());
}

namespace {

bool belongsTo(const ChatMessage &message, const QString &threadId)
{
    return message.sessionId == threadId || (message.mirrorThreadIds && message.mirrorThreadIds->contains(threadId));
}

} // namespace

// The values are positions in `messages`, good while that list is unchanged. A wanted thread
// without messages gets no entry.
QHash<QString, qsizetype> latestMessages(const QList<ChatMessage> &messages, const QSet<QString> &threadIds)
{
    // The latest by creation time; of equal times the later in the list, as a stable sort leaves it.
    QHash<QString, qsizetype> latest;
    const auto consider = [&](const QString &threadId, qsizetype at) {
        if (!threadIds.contains(threadId))
            return;
        // A message that is not earlier replaces the held one: times 5, 9, 9 at positions 0, 1, 2
        // leave position 2.
        const auto slot = latest.find(threadId);
        if (slot == latest.end())
            latest.insert(threadId, at);
        else if (!(messages[at].createdAt < messages[slot.value()].createdAt))
            slot.value() = at;
    };
    for (qsizetype at = 0; at < messages.size(); ++at) {
        const ChatMessage &message = messages[at];
        consider(message.sessionId, at);
        if (message.mirrorThreadIds) {
            for (const QString &mirror : *message.mirrorThreadIds) {
                // The session was considered just above, so a mirror naming it again needs no
                // second look.
                if (mirror != message.sessionId)
                    consider(mirror, at);
            }
        }
    }
    return latest;
}

QHash<QString, QString> previewLines(const QList<ChatMessage> &messages, const QSet<QString> &threadIds)
{
    const QHash<QString, qsizetype> latest = latestMessages(messages, threadIds);
    QHash<QString, QString> lines;
    for (const QString &threadId : threadIds) {
        // -1 can't be a position, so it marks a thread without messages; such a thread still gets
        // a line.
        const qsizetype at = latest.value(threadId, -1);
        lines.insert(threadId, lineOf(at < 0 ? nullptr : &messages[at]));
    }
    return lines;
}

bool threadHasUserMessage(const QList<ChatMessage> &messages, const QString &threadId)
{
    return std::any_of(messages.cbegin(), messages.cend(), [&](const ChatMessage &message) {
        // The role is the cheaper test and spares other messages the search through mirror ids.
        return message.role == MessageRole::user && belongsTo(message, threadId);
    });
}

bool threadHasMessages(const QList<ChatMessage> &messages, const QString &threadId)
{
    return std::any_of(messages.cbegin(), messages.cend(),
                       [&](const ChatMessage &message) { return belongsTo(message, threadId); });
}

int pendingDrafts(const QList<std::pair<ChatMessage, CatchupDraftPayload>> &drafts)
{
    // The state is compared exactly, case included.
    return int(std::count_if(drafts.cbegin(), drafts.cend(),
                             [](const auto &draft) { return draft.second.userState == QLatin1String("pending"); }));
}

bool hasUserMessage(const QList<ChatMessage> &messages)
{
    return std::any_of(messages.cbegin(), messages.cend(),
                       [](const ChatMessage &message) { return message.role == MessageRole::user; });
}

} // namespace quillstead::SidebarTexts
