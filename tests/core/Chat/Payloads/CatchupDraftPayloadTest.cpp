/*
 * Builds small catch-up draft documents, decodes them and checks how absent or malformed members
 * fall back, how the draft, its alternative and its options change one another, and which text a
 * notification shows. Most tests begin with decodeDraft, which joins four required members with
 * the extra ones under test. The option tests go through withOptions, which changes a decoded
 * value and then brings the draft text into line with the active option. Tests share no state, so
 * each one can change its payload freely.
 */
#include "core/Chat/Payloads/CatchupDraftPayload.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Takes extra members as bare JSON text, without braces or a leading comma: passing "cold":true
// gives {...,"draft":"hey","cold":true}. The pointer is dereferenced, so it must not be null; the
// default empty text adds nothing.
QByteArray draftJson(const char *extraMembers = "")
{
    // The raw string stops before the closing brace so that members can still be appended; the
    // return statement adds the brace.
    QByteArray json = R"({"channel":"slack","sender":"X","inbound":"hi","draft":"hey")";
    // The comma is added only together with extra members, because JSON does not allow a trailing
    // comma before the brace.
    if (*extraMembers)
        json += QByteArray(",") + extraMembers;
    return json + "}";
}

CatchupDraftPayload decodeDraft(const char *extraMembers = "")
{
    return decodePayload<CatchupDraftPayload>(draftJson(extraMembers));
}

// The text is fixed and not blank, so that sender and side are what tells two replies apart. The
// values are positional and depend on the member order of CatchupContextMessage.
CatchupContextMessage reply(const char *sender, bool fromMe = false)
{
    return CatchupContextMessage{std::nullopt, QString::fromUtf8(sender), fromMe, QStringLiteral("t"), false};
}

TEST(CatchupDraftPayload, RequiredKeysAloneGiveTheStatedDefaults)
{
    const CatchupDraftPayload p = decodeDraft();
    EXPECT_EQ(p.handle, QString());
    EXPECT_EQ(p.time, QString());
    EXPECT_EQ(p.group, QStringLiteral("quick"));
    EXPECT_EQ(p.tagKind, QStringLiteral("calm"));
    EXPECT_EQ(p.tagLabel, QStringLiteral("Quick reply"));
    EXPECT_EQ(p.tone, QStringLiteral("Warm"));
    EXPECT_EQ(p.userState, QStringLiteral("pending"));
    EXPECT_FALSE(p.cold);
    EXPECT_FALSE(p.local);
    // Each operand asks whether the optional holds something, not what it holds. A selectedOption
    // of 0 or an empty list would therefore count as present and fail the check.
    EXPECT_FALSE(p.summary || p.quote || p.replyTarget || p.localLastAt || p.draftParts || p.sentParts
                 || p.toneExemplars || p.context || p.threadReplies || p.draftOptions || p.selectedOption
                 || p.defaultAlt);
    EXPECT_FALSE(p.isSendable());
    // Without draft parts the whole draft is sent as a single part.
    EXPECT_EQ(p.sendParts(), QStringList({"hey"}));
}

TEST(CatchupDraftPayload, BadOptionalFieldsFallBackWithoutLosingTheRest)
{
    // Nearly every member here has the wrong type or shape: a number for text, text for a flag, an
    // array for an object. user_state comes last and is well formed, which shows that reading goes
    // on after the bad ones.
    const CatchupDraftPayload p = decodeDraft(R"("group":7,"tone":null,"cold":"yes","summary":" \n ",
        "quote":"  keep  ","reply_target":"imessage","draft_options":["a",2],"sent_parts":1.5,
        "local_last_at":"soon","context":[],"user_state":"sent")");
    EXPECT_EQ(p.group, QStringLiteral("quick"));
    EXPECT_EQ(p.tone, QStringLiteral("Warm"));
    EXPECT_FALSE(p.cold);
    EXPECT_FALSE(p.summary.has_value()) << "a blank summary reads as absent";
    EXPECT_EQ(p.quote, QStringLiteral("  keep  ")) << "kept untrimmed";
    EXPECT_FALSE(p.replyTarget.has_value());
    // One entry that is not text discards the whole list; it is not shortened to {"a"}. Thread
    // replies behave differently and drop bad entries one at a time.
    EXPECT_FALSE(p.draftOptions.has_value());
    // A fractional count is dropped, not rounded to 1 or 2.
    EXPECT_FALSE(p.sentParts.has_value());
    EXPECT_FALSE(p.localLastAt.has_value());
    EXPECT_FALSE(p.context.has_value());
    EXPECT_EQ(p.userState, QStringLiteral("sent"));
    EXPECT_EQ(p.draft(), QStringLiteral("hey"));
}

TEST(CatchupDraftPayload, ThreadRepliesKeepOnlyReadableMessagesWithText)
{
    // Of the four entries, the first is no object, the second has no text and the third has blank
    // text. Only the last remains, hence the size of 1 below.
    const CatchupDraftPayload p = decodeDraft(R"("thread_replies":[3,{"sender":"A","from_me":false},
        {"sender":"A","from_me":false,"text":" "},{"sender":"B","from_me":true,"text":"ok"}])");
    // The ASSERT forms end the test here, because the following lines dereference the optional and
    // read element 0.
    ASSERT_TRUE(p.threadReplies.has_value());
    ASSERT_EQ(p.threadReplies->size(), 1);
    EXPECT_EQ(p.threadReplies->at(0).text, QStringLiteral("ok"));
    EXPECT_TRUE(p.showsBubbles());

    // An empty array and a value that is no array both read as absent, so a list decoded from
    // either is not confused with one that has replies.
    EXPECT_FALSE(decodeDraft(R"("thread_replies":[])").threadReplies.has_value());
    EXPECT_FALSE(decodeDraft(R"("thread_replies":"hello")").threadReplies.has_value());
}

TEST(CatchupDraftPayload, ReplyTargetFieldsAreReadOneByOne)
{
    const CatchupDraftPayload p = decodeDraft(R"("reply_target":{"sendable":"true","email_to":"a@x.test",
        "subject":5,"slack_user_id":null})");
    ASSERT_TRUE(p.replyTarget.has_value());
    EXPECT_FALSE(p.replyTarget->sendable) << "a non-boolean sendable reads as false";
    EXPECT_EQ(p.replyTarget->emailTo, QStringLiteral("a@x.test"));
    EXPECT_FALSE(p.replyTarget->subject.has_value());
    EXPECT_FALSE(p.isSendable());
    EXPECT_TRUE(decodeDraft(R"("reply_target":{"sendable":true})").isSendable());
    // Encoding writes sendable even when it is false, but leaves out optional members without a
    // value. The malformed subject and the null user id are therefore gone from the result.
    EXPECT_EQ(encodedObject(*p.replyTarget), jsonObject(R"({"sendable":false,"email_to":"a@x.test"})"));
}

struct ChannelCase
{
    const char *channel;
    ThreadChannel expected;
};

TEST(CatchupDraftPayload, ResolvedChannelFallsBackToEmail)
{
    // Matching is exact and case-sensitive: "slack" resolves to slack, "Slack" to email. A name
    // used as a channel elsewhere, such as "project", also ends up as email here.
    const ChannelCase cases[] = {
        {"email", ThreadChannel::email},   {"slack", ThreadChannel::slack},   {"imessage", ThreadChannel::imessage},
        {"sms", ThreadChannel::sms},       {"linear", ThreadChannel::linear}, {"outlook", ThreadChannel::outlook},
        {"teams", ThreadChannel::teams},   {"notion", ThreadChannel::notion}, {"calendar", ThreadChannel::email},
        {"Email", ThreadChannel::email},   {"Slack", ThreadChannel::email},   {"assistant", ThreadChannel::email},
        {"project", ThreadChannel::email}, {"", ThreadChannel::email},
    };
    for (const ChannelCase &c : cases) {
        CatchupDraftPayload p = decodeDraft();
        // The channel is set after decoding, so the rows exercise resolvedChannel and not the
        // decoder.
        p.channel = QString::fromUtf8(c.channel);
        EXPECT_EQ(p.resolvedChannel(), c.expected) << c.channel;
    }
}

// The options and the selection must be set before setDraft, since the active index is computed
// from both and setDraft writes into that option. With {"A","B","C"} and 7, the index is clamped
// to 2 and the draft becomes "C". The document also carries an alternative and draft parts, so
// that tests can see them cleared or moved.
CatchupDraftPayload withOptions(QStringList options, std::optional<qint64> selected = std::nullopt)
{
    CatchupDraftPayload p = decodeDraft(R"("alt":"X","draft_parts":["A1","A2"],"sent_parts":1)");
    p.draftOptions = std::move(options);
    p.selectedOption = selected;
    // A single option has no active index, so value_or(0) takes its text. QStringList::value
    // returns an empty string when the index is out of range, so an empty list does not fail here.
    p.setDraft(p.draftOptions->value(p.activeOptionIndex().value_or(0)));
    return p;
}

TEST(CatchupDraftPayload, SelectingOptionsKeepsTheFirstOptionsAlt)
{
    CatchupDraftPayload p = withOptions({"A", "B", "C"});
    EXPECT_TRUE(p.hasOptions());
    EXPECT_EQ(p.activeOptionIndex(), 0);

    // The alternative "X" belongs to the first option. Moving to option 2 stores it in defaultAlt
    // and empties alt; the draft parts go too, since they split the previous text.
    p.selectOption(2);
    EXPECT_EQ(p.defaultAlt, QStringLiteral("X"));
    EXPECT_EQ(p.draft(), QStringLiteral("C"));
    EXPECT_EQ(p.alt, QString());
    EXPECT_EQ(p.selectedOption, 2);
    EXPECT_FALSE(p.draftParts || p.sentParts);
    EXPECT_TRUE(p.regenerateNeedsLiveRewrite());

    // Returning to the first option brings its alternative back from defaultAlt.
    p.selectOption(0);
    EXPECT_EQ(p.draft(), QStringLiteral("A"));
    EXPECT_EQ(p.alt, QStringLiteral("X"));
    EXPECT_FALSE(p.regenerateNeedsLiveRewrite());

    // Indexes outside 0 to 2 are ignored and change nothing. This differs from a stored
    // selectedOption, which is clamped when it is read.
    const CatchupDraftPayload before = p;
    p.selectOption(3);
    p.selectOption(-1);
    EXPECT_EQ(p, before);
}

TEST(CatchupDraftPayload, ActiveOptionIsClampedAndNeedsTwoOptions)
{
    EXPECT_EQ(withOptions({"A", "B", "C"}, 7).activeOptionIndex(), 2);
    EXPECT_EQ(withOptions({"A", "B", "C"}, -4).activeOptionIndex(), 0);
    const CatchupDraftPayload single = withOptions({"A"}, 0);
    // Even an explicit selection of 0 gives no active index when there is just one option.
    EXPECT_EQ(single.activeOptionIndex(), std::nullopt);
    EXPECT_FALSE(single.hasOptions());

    CatchupDraftPayload unchanged = single;
    unchanged.selectOption(0);
    EXPECT_EQ(unchanged, single) << "one option offers nothing to select";
}

TEST(CatchupDraftPayload, EditingTheDraftWritesIntoTheActiveOption)
{
    CatchupDraftPayload p = withOptions({"A", "B"}, 1);
    p.setDraft(QStringLiteral("B edited"));
    EXPECT_EQ(*p.draftOptions, QStringList({"A", "B edited"}));

    // With one option there is no active index, so editing the draft leaves the list as it was.
    CatchupDraftPayload single = withOptions({"A"});
    single.setDraft(QStringLiteral("changed"));
    EXPECT_EQ(*single.draftOptions, QStringList({"A"}));
}

TEST(CatchupDraftPayload, SwapInAltExchangesTextsAndClearsParts)
{
    CatchupDraftPayload p = decodeDraft(R"("alt":"B","draft_parts":["h","ey"],"sent_parts":1)");
    // The parts "h" and "ey" spell the old draft "hey". Kept after the swap, they would no longer
    // match the new draft "B".
    p.swapInAlt();
    EXPECT_EQ(p.draft(), QStringLiteral("B"));
    EXPECT_EQ(p.alt, QStringLiteral("hey"));
    EXPECT_FALSE(p.draftParts || p.sentParts);

    CatchupDraftPayload noAlt = decodeDraft(R"("draft_parts":["h","ey"])");
    const CatchupDraftPayload before = noAlt;
    // Without an alternative the swap does nothing; otherwise the draft would be replaced by empty
    // text. The stored parts survive as well, and sendParts returns them instead of the joined
    // draft.
    noAlt.swapInAlt();
    EXPECT_EQ(noAlt, before);
    EXPECT_EQ(noAlt.sendParts(), QStringList({"h", "ey"}));
}

TEST(CatchupDraftPayload, ThreadReplyNamesShowWhereTheSpeakerChanges)
{
    CatchupDraftPayload p = decodeDraft();
    EXPECT_TRUE(p.threadReplyNamesShown().isEmpty());
    p.threadReplies = QList<CatchupContextMessage>{reply("X"), reply("X"), reply("Me", true), reply("X")};
    // A name is shown on the first reply and wherever the speaker differs from the reply just
    // before. The last X is named again because "Me" came between.
    EXPECT_EQ(p.threadReplyNamesShown(), QList<bool>({true, false, true, true}));
}

TEST(CatchupDraftPayload, ContextViewsAreEmptyWithoutAContext)
{
    CatchupDraftPayload p = decodeDraft();
    EXPECT_TRUE(p.defaultContext().isEmpty());
    EXPECT_TRUE(p.defaultSegments().isEmpty());
    EXPECT_TRUE(p.earlierContext().isEmpty());
    EXPECT_FALSE(p.canLoadEarlier());
    EXPECT_FALSE(p.showsBubbles());

    p = decodeDraft(R"("context":{"messages":[{"from_me":false,"text":"a"},{"from_me":false,"text":"b"},
        {"from_me":true,"text":"c"}],"before":"","has_more":true})");
    EXPECT_TRUE(p.showsBubbles());
    // The three messages are divided without loss: two in the default view and one in the earlier
    // view.
    EXPECT_EQ(p.defaultContext().size(), 2);
    EXPECT_EQ(p.earlierContext().size(), 1);
    EXPECT_FALSE(p.canLoadEarlier()) << "an empty cursor";
    // has_more was already true; giving the cursor a value is what makes loading possible, so both
    // are needed.
    p.context->before = QStringLiteral("c1");
    EXPECT_TRUE(p.canLoadEarlier());
}

// Gives slack a name that differs from its wire string, so that the expected "Slack" can only have
// come through this callback.
QString channelName(ThreadChannel channel)
{
    return channel == ThreadChannel::slack ? QStringLiteral("Slack") : rawValue(channel);
}

TEST(CatchupDraftPayload, NotificationBodyNamesSenderAndChannelWhenKnown)
{
    // The default fallback has blanks on both sides, which lets the last checks show that the
    // fallback is trimmed too.
    const auto body = [](const std::optional<QByteArray> &data, const char *fallback = " fallback ") {
        return CatchupDraftPayload::notificationBody(data, QString::fromUtf8(fallback), channelName);
    };
    EXPECT_EQ(body(R"({"channel":"slack","sender":"X","inbound":" hi ","draft":"d"})"),
              QStringLiteral("X on Slack: hi"));
    // A blank sender counts as unknown, so just the channel name is put in front.
    EXPECT_EQ(body(R"({"channel":"slack","sender":" ","inbound":"hi","draft":"d"})"), QStringLiteral("Slack: hi"));
    // An empty channel adds no name here, although resolvedChannel would turn it into email.
    EXPECT_EQ(body(R"({"channel":"","sender":"X","inbound":"hi","draft":"d"})"), QStringLiteral("X: hi"));
    EXPECT_EQ(body(R"({"channel":"","sender":"","inbound":"hi","draft":"d"})"), QStringLiteral("hi"));
    // When the inbound text is blank the trimmed draft takes its place, without sender or channel
    // in front.
    EXPECT_EQ(body(R"({"channel":"slack","sender":"X","inbound":"  ","draft":" the draft "})"),
              QStringLiteral("the draft"));
    EXPECT_EQ(body(R"({"channel":"slack","sender":"X","inbound":"","draft":""})"), QStringLiteral("fallback"));
    EXPECT_EQ(body(std::nullopt), QStringLiteral("fallback"));
    EXPECT_EQ(body(QByteArray("{broken")), QStringLiteral("fallback"));
}

TEST(CatchupDraftPayload, MemberwiseConstructionStartsWithoutASelection)
{
    // The arguments are positional and stop after the options, which leaves the selection, the
    // sent parts and the default alternative unset.
    const CatchupDraftPayload p(
        QStringLiteral("imessage"), QStringLiteral("Mo"), QStringLiteral("+1555"), QStringLiteral("9:41"),
        QStringLiteral("flagged"), QStringLiteral("warn"), QStringLiteral("Needs you"), QStringLiteral("Dinner?"),
        QString(), std::nullopt, std::nullopt, QStringLiteral("Yes"), QStringLiteral("Warm"), QString(),
        QStringLiteral("+1555"), CatchupReplyTarget{true}, false, QStringLiteral("pending"), true, 1712345678.0,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringList({"Yes", "No"}));
    EXPECT_FALSE(p.selectedOption || p.sentParts || p.defaultAlt);
    EXPECT_EQ(p.activeOptionIndex(), 0);
    EXPECT_TRUE(p.isSendable());
    // Encoding and decoding must give back an equal value, so a member that is written under one
    // key and read under another would show up here.
    EXPECT_EQ(decodePayload<CatchupDraftPayload>(JsonEncoder::plain().encode(p)), p);
}

} // namespace
