/*
 * Checks which catch-up drafts get a loader for earlier messages. Factories are registered per
 * channel in state shared by the whole process, and loader consults the one for the draft's
 * channel only when more messages can be fetched. Tests that replace a factory therefore rely on
 * the fixture to restore it.
 */
#include "core/Chat/Catchup/CatchupContextRegistry.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

CatchupDraftPayload pageable(const QString &channel)
{
    CatchupDraftPayload p;
    p.channel = channel;
    CatchupContext c;
    c.messages.append({std::nullopt, QStringLiteral("S"), false, QStringLiteral("x"), false});
    c.before = QStringLiteral("1:2");
    c.hasMore = true;
    p.context = c;
    return p;
}

// The factory keeps a reference to the caller's counter, so the counter must outlive the
// registration. The loader it returns is never run here; only its creation is counted.
CatchupContextRegistry::Factory counting(int &calls)
{
    return [&calls](const CatchupDraftPayload &) -> std::optional<CatchupContextRegistry::Loader> {
        ++calls;
        return CatchupContextRegistry::Loader([](QString) -> QCoro::Task<CatchupEarlierPage> { co_return {}; });
    };
}

class CatchupContextRegistryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A reset keeps whatever factory is registered under slack, even a test's own, so the
        // standard one has to be put back explicitly.
        CatchupContextRegistry::registerFactory(QStringLiteral("slack"), CatchupContextRegistry::slackFactory());
        CatchupContextRegistry::resetForTests();
    }
};

TEST_F(CatchupContextRegistryTest, LoaderOnlyForAPageableDraftWithAFactory)
{
    int calls = 0;
    CatchupContextRegistry::registerFactory(QStringLiteral("imessage"), counting(calls));
    EXPECT_TRUE(CatchupContextRegistry::loader(pageable(QStringLiteral("imessage"))));
    EXPECT_FALSE(CatchupContextRegistry::loader(pageable(QStringLiteral("email"))));
    EXPECT_FALSE(CatchupContextRegistry::loader(pageable(QStringLiteral("IMessage"))));
    CatchupDraftPayload ended = pageable(QStringLiteral("imessage"));
    ended.context->hasMore = false;
    EXPECT_FALSE(CatchupContextRegistry::loader(ended));
    // Of the four lookups, one reaches the factory: email and "IMessage" have none registered, and
    // the ended draft is turned away before the factory is called.
    EXPECT_EQ(calls, 1) << "the factory runs only for a draft that can page";

    CatchupDraftPayload slack = pageable(QStringLiteral("slack"));
    EXPECT_FALSE(CatchupContextRegistry::loader(slack)) << "no Slack channel id";
    // A reply target alone is not enough; the Slack factory yields a loader once the target holds
    // a channel id.
    slack.replyTarget = CatchupReplyTarget{};
    slack.replyTarget->slackChannelId = QStringLiteral("C1");
    EXPECT_TRUE(CatchupContextRegistry::loader(slack));
}

TEST_F(CatchupContextRegistryTest, ResetKeepsSlackAndDropsTheRest)
{
    int slackCalls = 0;
    int messagesCalls = 0;
    CatchupContextRegistry::registerFactory(QStringLiteral("slack"), counting(slackCalls));
    CatchupContextRegistry::registerFactory(QStringLiteral("imessage"), counting(messagesCalls));
    CatchupContextRegistry::resetForTests();
    EXPECT_TRUE(CatchupContextRegistry::loader(pageable(QStringLiteral("slack"))));
    EXPECT_EQ(slackCalls, 1) << "the replacing factory stays under slack";
    EXPECT_FALSE(CatchupContextRegistry::loader(pageable(QStringLiteral("imessage"))));
    // The iMessage factory was dropped by the reset, so the lookup above could not call it.
    EXPECT_EQ(messagesCalls, 0);
}

} // namespace
