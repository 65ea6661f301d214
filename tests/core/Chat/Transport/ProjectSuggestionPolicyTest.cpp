#include "core/Chat/Transport/ProjectSuggestionPolicy.h"
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Transport/ProjectMovePlan.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const QString text45 = QStringLiteral("Please draft the launch plan for the Q3 deck");

ChatSession thread(const QString &id, std::optional<ThreadChannel> channel)
{
    ChatSession s;
    s.id = id;
    s.channel = channel;
    return s;
}

TEST(ProjectSuggestionPolicy, ClassifiesOnlyWorthwhileMessagesAndDebounces)
{
    ProjectSuggestionPolicy policy;
    const auto assistant = thread(QStringLiteral("assistant"), std::nullopt);
    EXPECT_TRUE(policy.shouldClassify(text45, assistant, 1, false, t0));
    policy.recordClassify(t0);
    EXPECT_FALSE(policy.shouldClassify(text45, assistant, 1, false, t0.addMSecs(19900)));
    EXPECT_TRUE(policy.shouldClassify(text45, assistant, 1, false, t0.addSecs(20)));

    ProjectSuggestionPolicy fresh;
    EXPECT_FALSE(fresh.shouldClassify(text45, thread(QStringLiteral("s1"), ThreadChannel::slack), 1, false, t0));
    EXPECT_FALSE(fresh.shouldClassify(text45, assistant, 0, false, t0));
    EXPECT_FALSE(fresh.shouldClassify(text45, assistant, 1, true, t0));
    EXPECT_FALSE(fresh.shouldClassify(text45, std::nullopt, 1, false, t0));
    EXPECT_FALSE(fresh.shouldClassify(QStringLiteral("   nineteen chars xx   "), assistant, 1, false, t0));
    EXPECT_TRUE(fresh.shouldClassify(text45, thread(QStringLiteral("p1"), ThreadChannel::project), 1, false, t0));
}

TEST(ProjectSuggestionPolicy, SurfacesConfidentAnswersUnlessTheyWereDismissed)
{
    ProjectSuggestionPolicy policy;
    const QString here = QStringLiteral("assistant");
    EXPECT_FALSE(policy.shouldSurface(QStringLiteral("p1"), 0.69, here, t0));
    EXPECT_TRUE(policy.shouldSurface(QStringLiteral("p1"), 0.7, here, t0));
    EXPECT_FALSE(policy.shouldSurface(here, 1.0, here, t0));
    EXPECT_FALSE(policy.shouldSurface(std::nullopt, 1.0, here, t0));
    EXPECT_FALSE(policy.shouldSurface(QString(), 1.0, here, t0));

    policy.recordDismissal(here, QStringLiteral("p1"), t0);
    EXPECT_EQ(policy.suppressedPairs().keys(), QStringList{QStringLiteral("assistant\u2192p1")});
    EXPECT_FALSE(policy.shouldSurface(QStringLiteral("p1"), 1.0, here, t0.addMSecs(599999)));
    EXPECT_TRUE(policy.shouldSurface(QStringLiteral("p1"), 1.0, here, t0.addSecs(600)));
    EXPECT_TRUE(policy.shouldSurface(QStringLiteral("p2"), 1.0, here, t0));
    EXPECT_TRUE(policy.shouldSurface(QStringLiteral("p1"), 1.0, QStringLiteral("p9"), t0));
}

TEST(ProjectMovePlan, DoomedIds)
{
    auto m = [](const char *id, const char *session, MessageRole role) {
        return ChatMessage(QString::fromLatin1(id), QString::fromLatin1(session), role, QString(), MessageStatus::sent,
                           t0);
    };
    const QString T = QStringLiteral("T");
    const QList<ChatMessage> replied{m("u1", "T", MessageRole::user), m("x", "U", MessageRole::assistant),
                                     m("a1", "T", MessageRole::assistant), m("a2", "T", MessageRole::assistant)};
    EXPECT_EQ(ProjectMovePlan::doomedIds(replied, QStringLiteral("u1"), T, std::nullopt),
              (QStringList{QStringLiteral("u1"), QStringLiteral("a1")}));
    EXPECT_EQ(ProjectMovePlan::doomedIds(replied, QStringLiteral("u1"), T, QStringLiteral("ph")),
              (QStringList{QStringLiteral("u1"), QStringLiteral("ph")}));
    const QList<ChatMessage> followed{m("u1", "T", MessageRole::user), m("u2", "T", MessageRole::user),
                                      m("a1", "T", MessageRole::assistant)};
    EXPECT_EQ(ProjectMovePlan::doomedIds(followed, QStringLiteral("u1"), T, QString()),
              QStringList{QStringLiteral("u1")});
    EXPECT_TRUE(ProjectMovePlan::doomedIds(replied, QStringLiteral("x"), T, std::nullopt).isEmpty());
    EXPECT_TRUE(ProjectMovePlan::doomedIds(replied, QString(), T, std::nullopt).isEmpty());
}

} // namespace
