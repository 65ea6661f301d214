/*
 * Checks the short texts of the sidebar: time stamps, the preview line under a thread, and counts
 * and flags derived from messages. Messages are built by one helper and handed over as plain
 * lists, with the current time and zone as arguments, so no result depends on the clock or on
 * where the tests run. A message belongs to its own session and also to the threads it is mirrored
 * into, which the preview and the user-message test both rely on.
 */
#include "core/Chat/Presentation/SidebarTexts.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Derives the id from the body, so messages with different bodies get different ids even when
// session and time are equal, as in the tie case below. Without mirrors, mirrorThreadIds stays
// empty as an optional rather than an empty list.
ChatMessage message(const QString &session, MessageRole role, const QString &body, const QDateTime &at,
                    std::optional<QStringList> mirrors = std::nullopt)
{
    ChatMessage m;
    m.id = QStringLiteral("m-") + body;
    m.sessionId = session;
    m.role = role;
    m.body = body;
    m.createdAt = at;
    m.mirrorThreadIds = std::move(mirrors);
    return m;
}

TEST(SidebarTexts, TimeStampsOfTodayYesterdayAndEarlier)
{
    const QTimeZone zone("Europe/Berlin");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Everything is judged against this fixed moment; "today" means the same calendar day in
    // Berlin.
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0), zone);
    struct Row
    {
        const char *name;
        QDateTime date;
        const char *stamp;
    };
    // Hours run on a twelve-hour clock with "a" or "p", so 00:01 is "12:01a". In the last row
    // 23:30 UTC on 9 March is 00:30 on 10 March in Berlin: comparing UTC dates would give "Yest"
    // instead.
    const Row rows[] = {
        {"this morning", QDateTime(QDate(2026, 3, 10), QTime(9, 5), zone), "9:05a"},
        {"after noon", QDateTime(QDate(2026, 3, 10), QTime(12, 40), zone), "12:40p"},
        {"just after midnight", QDateTime(QDate(2026, 3, 10), QTime(0, 1), zone), "12:01a"},
        {"yesterday", QDateTime(QDate(2026, 3, 9), QTime(23, 59), zone), "Yest"},
        {"this year", QDateTime(QDate(2026, 3, 4), QTime(9, 0), zone), "Mar 4"},
        {"an earlier year, no year shown", QDateTime(QDate(2024, 3, 4), QTime(9, 0), zone), "Mar 4"},
        {"today in the zone, yesterday in UTC", QDateTime(QDate(2026, 3, 9), QTime(23, 30), QTimeZone::utc()),
         "12:30a"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SidebarTexts::relativeTime(row.date, now, zone, english), QLatin1String(row.stamp)) << row.name;
}

TEST(SidebarTexts, PreviewLinesComeFromTheLatestMessageOfEachThread)
{
    const QDateTime t0(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    // The p3 messages are out of time order and the p5 ones share a time, so picking the last or
    // the first list entry blindly would fail one of them.
    const QList<ChatMessage> all{
        message("p1", MessageRole::user, "first", t0),
        message("p1", MessageRole::assistant, "line one\nline two\n", t0.addSecs(60)),
        message("p2", MessageRole::assistant, "", t0.addSecs(30)),
        message("p3", MessageRole::assistant, "older but listed later", t0.addSecs(10)),
        message("p3", MessageRole::user, "newer", t0.addSecs(20)),
        message("other", MessageRole::assistant, "mirrored into p4", t0, QStringList{"p4"}),
        message("p5", MessageRole::user, "tie a", t0),
        message("p5", MessageRole::user, "tie b", t0),
        message("p7", MessageRole::assistant, "## Plan\n\n- **Deck** is [ready](https://x.test)", t0),
    };
    const QHash<QString, QString> lines = SidebarTexts::previewLines(all, {"p1", "p2", "p3", "p4", "p5", "p6", "p7"});
    // Line breaks become single blanks and the trailing one is dropped, so the preview fits on one
    // line.
    EXPECT_EQ(lines.value("p1"), QStringLiteral("line one line two"));
    EXPECT_EQ(lines.value("p2"), QStringLiteral("No messages yet")) << "an empty latest body";
    EXPECT_EQ(lines.value("p3"), QStringLiteral("newer"));
    EXPECT_EQ(lines.value("p4"), QStringLiteral("mirrored into p4"));
    EXPECT_EQ(lines.value("p5"), QStringLiteral("tie b")) << "equal times keep the list's order";
    // A requested thread without messages still gets an entry. A missing key would give an empty
    // string from QHash::value, not this text.
    EXPECT_EQ(lines.value("p6"), QStringLiteral("No messages yet"));
    EXPECT_EQ(lines.value("p7"), QStringLiteral("Plan - Deck is ready (https://x.test)")) << "the text, not its markup";
    // Threads that were not asked for are left out, though their messages may still show up
    // elsewhere as mirrors.
    EXPECT_FALSE(lines.contains("other"));

    // The same answers as the thread's own list, oldest first.
    EXPECT_EQ(SidebarTexts::previewLine({all[0], all[1]}), lines.value("p1"));
    EXPECT_EQ(SidebarTexts::previewLine({}), QStringLiteral("No messages yet"));
}

TEST(SidebarTexts, UserMessagesAndPendingDrafts)
{
    const QDateTime t0(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    // The second message lives in another session and reaches "assistant" only through its mirror
    // list; mid(0, 1) below cuts it off.
    const QList<ChatMessage> all{message("assistant", MessageRole::assistant, "hi", t0),
                                 message("elsewhere", MessageRole::user, "mirrored", t0, QStringList{"assistant"})};
    EXPECT_TRUE(SidebarTexts::threadHasUserMessage(all, "assistant")) << "a mirrored user message counts";
    EXPECT_FALSE(SidebarTexts::threadHasUserMessage(all.mid(0, 1), "assistant"));
    EXPECT_TRUE(SidebarTexts::threadHasMessages(all.mid(0, 1), "assistant"));
    EXPECT_FALSE(SidebarTexts::threadHasMessages({}, "assistant"));

    QList<std::pair<ChatMessage, CatchupDraftPayload>> drafts;
    // The state is matched exactly: the capitalised "Pending" is not counted, which leaves the
    // first and last entries.
    for (const char *state : {"pending", "sent", "Pending", "dismissed", "pending"}) {
        CatchupDraftPayload payload;
        payload.userState = QLatin1String(state);
        drafts.append({ChatMessage(), payload});
    }
    EXPECT_EQ(SidebarTexts::pendingDrafts(drafts), 2);
}

} // namespace
} // namespace quillstead
