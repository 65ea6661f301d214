/*
 * Pins down the exact text ProjectContextPrompt::systemLine builds from a list of threads, and the
 * thread id ResumeTarget::resolve picks. The prompt keeps open projects, sorts them by last
 * activity, lists at most 30 and adds a sentence about the current conversation; without an open
 * project there is no text at all. The current time and the zone are passed in, so results do not
 * depend on the machine's clock or zone.
 */
#include "app/Chat/ProjectContextPrompt.h"
#include "app/Chat/ResumeTarget.h"

#include "core/Chat/Model/ChatSession.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(12, 0), QTimeZone::utc());

ChatSession thread(const QString &id, const QString &title, std::optional<ThreadChannel> channel,
                   std::optional<ThreadStatus> status, const QDateTime &updatedAt)
{
    ChatSession session;
    session.id = id;
    session.title = title;
    session.createdAt = updatedAt;
    session.updatedAt = updatedAt;
    session.channel = channel;
    session.status = status;
    return session;
}

// A project built without a status counts as open in the tests below.
ChatSession project(const QString &id, const QString &title, const QDateTime &updatedAt,
                    std::optional<ThreadStatus> status = std::nullopt)
{
    return thread(id, title, ThreadChannel::project, status, updatedAt);
}

// The expected wording is spelled out here, so a changed word or line break in the prompt fails
// the comparison. The header and each list line end with a line break; the main-thread sentence
// does not, and the tests add one.
const QString header = QStringLiteral("The user keeps named projects — separate long-lived threads, each holding one "
                                      "project's whole conversation and context. Their open projects:\n");
const QString mainThread = QStringLiteral("This is the user's main Chief of Staff thread, not a project.");
const QString closing = QStringLiteral(
    "When the user EXPLICITLY asks to continue or file the current work in one of those projects (\"put this in the "
    "website project\", \"continue this in my Q3 project\"), emit <project_handoff project_id=\"THE_ID\"/> on its own "
    "line, then answer normally. The app turns the tag into a switch the user confirms — never claim you already "
    "moved anything, and never emit the tag on a guess: explicit asks only.");

TEST(ProjectContextPrompt, ListsOpenProjectsNewestFirstAndSaysWhereTheUserIs)
{
    // The Slack thread and the closed project carry the latest time and still stay out, so kind
    // and status exclude them, not age. A new reply or a missing status counts as open. "Q3
    // launch" and "Tie" share one time and keep their input order. Forty days before 14 March 2025
    // is 2 February.
    const QList<ChatSession> threads{
        ChatSession::assistant(),
        project(QStringLiteral("p-old"), QStringLiteral("Website"), now.addDays(-40), ThreadStatus::active),
        thread(QStringLiteral("d1"), QStringLiteral("Ann"), ThreadChannel::slack, std::nullopt, now),
        project(QStringLiteral("p-closed"), QStringLiteral("Archive"), now, ThreadStatus::closed),
        project(QStringLiteral("p-new"), QStringLiteral("Q3 launch"), now.addDays(-1), ThreadStatus::newReply),
        project(QStringLiteral("p-tie"), QStringLiteral("Tie"), now.addDays(-1)),
    };
    const QString list = QStringLiteral("- \"Q3 launch\" (project_id: p-new, last active 2025-03-13)\n"
                                        "- \"Tie\" (project_id: p-tie, last active 2025-03-13)\n"
                                        "- \"Website\" (project_id: p-old, last active 2025-02-02)\n");
    EXPECT_EQ(ProjectContextPrompt::systemLine(threads, ChatSession::assistantId, now, QTimeZone::utc()),
              header + list + mainThread + "\n" + closing);
    EXPECT_EQ(ProjectContextPrompt::systemLine(threads, QStringLiteral("p-tie"), now, QTimeZone::utc()),
              header + list + "This conversation IS the project \"Tie\".\n" + closing);
    EXPECT_EQ(ProjectContextPrompt::systemLine(threads, QStringLiteral("p-closed"), now, QTimeZone::utc()),
              header + list + mainThread + "\n" + closing)
        << "a closed project gets the main-thread sentence";
}

TEST(ProjectContextPrompt, DatesAreDaysOfTheUsersZone)
{
    // Berlin is one hour ahead of UTC on this date, so 23:30 on the 14th is 00:30 on the 15th
    // there, and the line must show the 15th.
    const QList<ChatSession> threads{project(QStringLiteral("p"), QStringLiteral("Late"),
                                             QDateTime(QDate(2025, 3, 14), QTime(23, 30), QTimeZone::utc()))};
    const auto line = ProjectContextPrompt::systemLine(threads, QStringLiteral("p"), now,
                                                       QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->contains(QStringLiteral("last active 2025-03-15)"))) << line->toStdString();
}

TEST(ProjectContextPrompt, ListsThirtyAndNothingWithoutAnOpenProject)
{
    QList<ChatSession> threads;
    // Each project is one second older than the one before, which makes p30 the oldest and the one
    // left out of the 30.
    for (int i = 0; i < 31; ++i)
        threads.append(project(QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), now.addSecs(-i)));
    const auto line = ProjectContextPrompt::systemLine(threads, QStringLiteral("p30"), now, QTimeZone::utc());
    ASSERT_TRUE(line.has_value());
    // The parenthesis and colon limit the count to list lines; the closing text writes project_id=
    // and is not counted.
    EXPECT_EQ(line->count(QStringLiteral("(project_id: ")), 30);
    EXPECT_FALSE(line->contains(QStringLiteral("project_id: p30,")));
    EXPECT_TRUE(line->contains(mainThread)) << "a project beyond the first 30 is not named as the conversation";

    const QList<ChatSession> closedOnly{project(QStringLiteral("p"), QStringLiteral("Done"), now, ThreadStatus::closed),
                                        ChatSession::assistant()};
    EXPECT_EQ(ProjectContextPrompt::systemLine(closedOnly, ChatSession::assistantId, now, QTimeZone::utc()),
              std::nullopt);
    EXPECT_EQ(ProjectContextPrompt::systemLine({}, ChatSession::assistantId, now, QTimeZone::utc()), std::nullopt);
}

TEST(ProjectContextPrompt, TitlesAreTakenLiterally)
{
    // Title and id contain the place markers of QString::arg. If chained arg() calls filled the
    // line, a %1 inside an inserted title could be replaced by a later value; both must come
    // through unchanged.
    const QList<ChatSession> threads{project(QStringLiteral("p%2"), QStringLiteral("100% %1 done"), now)};
    const auto line = ProjectContextPrompt::systemLine(threads, QStringLiteral("p%2"), now, QTimeZone::utc());
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->contains(QStringLiteral("- \"100% %1 done\" (project_id: p%2, last active 2025-03-14)")));
    EXPECT_TRUE(line->contains(QStringLiteral("This conversation IS the project \"100% %1 done\".")));
}

TEST(ResumeTarget, ResolveTable)
{
    const QList<ChatSession> threads{ChatSession::assistant(), project(QStringLiteral("p1"), QStringLiteral("P"), now)};
    struct Case
    {
        const char *name;
        std::optional<QString> originating;
        QString expected;
    };
    // A thread is chosen by exact id: p1 is found, P1 is not. The other cases fall back to the
    // assistant thread, including an optional that holds an empty string, which is distinct from
    // one that holds nothing.
    const std::vector<Case> cases = {
        {"existing thread", QStringLiteral("p1"), QStringLiteral("p1")},
        {"nothing", std::nullopt, ChatSession::assistantId},
        {"empty text", QString(), ChatSession::assistantId},
        {"deleted thread", QStringLiteral("gone"), ChatSession::assistantId},
        {"letter case matters", QStringLiteral("P1"), ChatSession::assistantId},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResumeTarget::resolve(c.originating, threads), c.expected) << c.name;
}

} // namespace
