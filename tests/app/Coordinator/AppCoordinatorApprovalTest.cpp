/*
 * Checks approving a proposal from the HUD by holding a key, and the text shown afterwards. The
 * HoldToApprove tests start with a calendar card waiting for approval, then press, release or
 * approve through the coordinator while a manual clock measures the hold. The scripted plugin
 * records what was applied and the HUD records progress, results and errors. The table test at the
 * end calls VoiceApprovalRules directly, with no coordinator.
 */
#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/ScriptedProposalPlugin.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

class HoldToApprove : public ::testing::Test
{
protected:
    HoldToApprove()
    {
        // The plugin has to be in place before startIdle starts the coordinator.
        f.plugins = withScriptedProposal(QStringLiteral("calendar"), calendar);
        coordinator = f.startIdle();
        EXPECT_TRUE(coordinator);
        CalendarProposalPayload payload;
        payload.title = QStringLiteral("Lunch with Sam");
        payload.startIso = QStringLiteral("2026-01-15T12:00:00Z");
        payload.endIso = QStringLiteral("2026-01-15T13:00:00Z");
        // The card is put straight into the chat, and its message id ties together the phase, the
        // current request and what the HUD shows.
        messageId = coordinator->chat().proposals().insertCard(QString(), payload).second;
        request
            = HudCalendarApproval{messageId, payload.title, QStringLiteral("Jan 15, 2026 · 12:00 – 13:00"), {}, {}, {}};
        // These three steps set up the waiting approval by hand, with no voice turn before it.
        coordinator->setPhase(CoordinatorPhase::approving(messageId));
        coordinator->turn.currentApprovalRequest = request;
        f.hud->showApproval(request);
    }

    // Hold time passes only when a test moves this clock, so a slow machine can't complete a hold
    // by itself.
    ManualClock &clock() { return f.env.clock.clock; }
    // Moves the clock in 16 ms steps, letting the hold loop run after each.
    void hold(std::chrono::milliseconds duration)
    {
        for (std::chrono::milliseconds done{0}; done < duration;) {
            // The last step is cut to fit: 250 ms is fifteen steps of 16 ms and one of 10 ms.
            const std::chrono::milliseconds step = std::min<std::chrono::milliseconds>(16ms, duration - done);
            clock().advance(step);
            done += step;
            QCoreApplication::processEvents();
            // A second pass handles what the first one left posted, before the clock moves again.
            QCoreApplication::processEvents();
        }
    }
    // Waits until no approval from the HUD is running. The flag is also down when none ever
    // started, so tests check the applied list as well.
    bool settled()
    {
        return f.settleUntil([&] { return !coordinator->turn.approvalApprovingFromHud; });
    }

    CoordinatorFixture f;
    // Shared with the plugin: a test sets the answer or the gate here and reads back what was
    // applied.
    std::shared_ptr<ProposalScript<CalendarProposalPayload>> calendar
        = std::make_shared<ProposalScript<CalendarProposalPayload>>();
    AppCoordinator *coordinator = nullptr;
    QString messageId;
    HudApprovalRequest request;
};

TEST_F(HoldToApprove, HalfASecondApprovesOnceAsTheUser)
{
    coordinator->approvalPress();
    QCoreApplication::processEvents();
    hold(250ms);
    ASSERT_FALSE(f.hud->progress.isEmpty());
    // 250 of 500 ms is 0.5. The tolerance of 0.04 equals 20 ms, a little more than one 16 ms step,
    // because the last look may lie a step behind the clock.
    EXPECT_NEAR(f.hud->progress.last(), 0.5, 0.04) << "half full after a quarter second";
    // Brings the hold to 520 ms, which leaves more than one step beyond the 500 ms needed.
    hold(270ms); // the loop looks every 16 ms: the first look at or past 0.5 s approves
    ASSERT_TRUE(settled());
    EXPECT_EQ(calendar->applied.size(), 1);
    ASSERT_EQ(f.hud->routed.size(), 1);
    EXPECT_EQ(f.hud->routed.first(),
              (HudRoutedResult{QStringLiteral("Lunch with Sam"), QStringLiteral("Calendar"),
                               QStringLiteral("Jan 15, 2026 · 12:00 – 13:00")}));
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_FALSE(coordinator->turn.currentApprovalRequest);

    coordinator->approvalApprove();
    EXPECT_EQ(calendar->applied.size(), 1) << "the card is gone: a second approve does nothing";
}

TEST_F(HoldToApprove, ReleasingEarlyEmptiesTheBarAndApprovesNothing)
{
    coordinator->approvalPress();
    // Just 10 ms short of approving.
    hold(490ms);
    coordinator->approvalRelease();
    EXPECT_EQ(f.hud->progress.last(), 0);
    // Had the hold gone on, this would take it to 690 ms, so an empty applied list shows that the
    // release ended it.
    hold(200ms);
    EXPECT_TRUE(calendar->applied.isEmpty());
    // The card is still waiting, so a new press can begin again.
    EXPECT_TRUE(coordinator->phase().is(Case::approving));
    EXPECT_FALSE(coordinator->turn.approvalHoldStart);
}

TEST_F(HoldToApprove, APressWhileApprovingChangesNothing)
{
    // With the gate in place, applying the card waits for complete(true), which keeps the approval
    // running while the second press arrives.
    calendar->gate.emplace();
    coordinator->approvalPress();
    hold(520ms);
    ASSERT_TRUE(coordinator->turn.approvalApprovingFromHud);
    coordinator->approvalPress();
    // The first hold has ended and the second press must start neither a new one nor its task;
    // otherwise the card could be applied twice.
    EXPECT_FALSE(coordinator->turn.approvalHoldStart);
    EXPECT_FALSE(coordinator->turn.approvalHoldTask);
    calendar->gate->complete(true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(calendar->applied.size(), 1);
}

TEST_F(HoldToApprove, ACardDecidedInTheChatIsNotSentAgain)
{
    // The card is decided from the chat before the HUD's approve comes in.
    coordinator->chat().proposals().rejectProposal(messageId);
    coordinator->approvalApprove();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(calendar->applied.isEmpty());
    EXPECT_TRUE(f.hud->routed.isEmpty());
    // Nothing was applied, yet the HUD is hidden and the phase returns to idle, so the coordinator
    // isn't left waiting for a decided card.
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::hidden));
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
}

TEST_F(HoldToApprove, AFailedApplyShowsItsTextForEightSeconds)
{
    // The detail "HTTP 500" doesn't appear in the HUD, which shows the general calendar text and
    // points to the chat.
    calendar->answer = ProposalApplication{ProposalStatus::failed, QStringLiteral("HTTP 500"), std::nullopt};
    coordinator->approvalApprove();
    ASSERT_TRUE(settled());
    ASSERT_EQ(f.hud->errors.size(), 1);
    EXPECT_EQ(f.hud->errors.first(),
              (std::pair<QString, bool>{QStringLiteral("Couldn't create event — open the chat to retry"), false}));
    // A failure ends the approval as well; trying again is done from the chat.
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
}

TEST(VoiceApprovalRules, OutcomeOfEveryKind)
{
    struct Row
    {
        const char *name;
        HudApprovalRequest request;
        bool success;
        VoiceApprovalOutcome outcome;
    };
    // Takes UTF-8 text and fills only the routed result, leaving the error empty.
    const auto routed = [](const char *r, const QString &c, const char *s) {
        return VoiceApprovalOutcome{HudRoutedResult{QString::fromUtf8(r), c, QString::fromUtf8(s)}, std::nullopt};
    };
    // The reverse: only the error is set. The rows that use it pass default requests, so the text
    // follows from the kind of request and not from its content.
    const auto failed = [](const char *text) { return VoiceApprovalOutcome{std::nullopt, QString::fromUtf8(text)}; };
    // Several rows differ only in an optional value. Gmail with no count reads "Entire
    // conversation", 1 reads "1 message" and 4 reads "4 messages". A batch of one shows its item's
    // title, while a batch of three shows the batch title and "3 items". A purchase total goes in
    // front of the host, as in "$40 on shop.test". A tool name is made readable, so create_page
    // becomes "Create page". A browser handoff gives neither a result nor an error.
    const std::vector<Row> rows = {
        {"DelegationSms",
         HudDelegationApproval{{}, QStringLiteral("Marlo"), ThreadChannel::sms, QStringLiteral("late")}, true,
         routed("Marlo", QStringLiteral("iMessage"), "late")},
        {"DelegationFailed", HudDelegationApproval{}, false, failed("Couldn't send — open the chat to retry")},
        {"Reminder",
         HudReminderApproval{{}, QStringLiteral("Call mum"), QStringLiteral("5 pm"), QStringLiteral("Push")}, true,
         routed("Call mum", QStringLiteral("Reminder · Push"), "5 pm")},
        {"EmailReply",
         HudEmailApproval{{}, QStringLiteral("Reply to Sam"), QStringLiteral("Re: Q3"), {}, true, {}, {}, {}}, true,
         routed("Reply to Sam", QStringLiteral("Email reply"), "Re: Q3")},
        {"SlackNew", HudSlackApproval{{}, QStringLiteral("#ops"), QStringLiteral("deployed"), false, {}}, true,
         routed("#ops", QStringLiteral("Slack"), "deployed")},
        {"DriveWithoutDetail",
         HudDriveApproval{{}, DriveProposalPayload::Action::save, QStringLiteral("deck.pdf"), {}, false, {}}, true,
         routed("deck.pdf", QStringLiteral("Drive · Save"), "")},
        {"GmailThread", HudGmailModifyApproval{{}, QStringLiteral("Archive"), QStringLiteral("Invoices"), {}}, true,
         routed("Invoices", QStringLiteral("Gmail · Archive"), "Entire conversation")},
        {"GmailOne", HudGmailModifyApproval{{}, QStringLiteral("Archive"), QStringLiteral("Invoices"), 1}, true,
         routed("Invoices", QStringLiteral("Gmail · Archive"), "1 message")},
        {"GmailFour", HudGmailModifyApproval{{}, QStringLiteral("Archive"), QStringLiteral("Invoices"), 4}, true,
         routed("Invoices", QStringLiteral("Gmail · Archive"), "4 messages")},
        {"CronFailed", HudCronApproval{}, false, failed("Couldn't schedule — open the chat to retry")},
        {"Linear", HudLinearIssueApproval{{}, QStringLiteral("Fix login"), QStringLiteral("Web · High"), {}, {}}, true,
         routed("Fix login", QStringLiteral("Linear · New issue"), "Web · High")},
        {"IntegrationWrite",
         HudIntegrationWriteApproval{
             {}, QStringLiteral("Notion"), QStringLiteral("create_page"), QStringLiteral("New page")},
         true, routed("Notion", QStringLiteral("Integration · Create page"), "New page")},
        {"BatchOfOne",
         HudApprovalRequestApproval{
             {}, QStringLiteral("Follow-ups"), QStringLiteral("Approve"), 1, QStringLiteral("Email Sam")},
         true, routed("Email Sam", QStringLiteral("Approved"), "Follow-ups")},
        {"BatchOfThree", HudApprovalRequestApproval{{}, QStringLiteral("Follow-ups"), QStringLiteral("Approve"), 3, {}},
         true, routed("Follow-ups", QStringLiteral("Approved · 3 items"), "Follow-ups")},
        {"PurchaseWithoutTotal",
         HudBrowserApprovalApproval{{}, QStringLiteral("shop.test"), QStringLiteral("2 tickets"), {}}, true,
         routed("shop.test", QStringLiteral("Purchase approved"), "2 tickets")},
        {"PurchaseWithTotal",
         HudBrowserApprovalApproval{
             {}, QStringLiteral("shop.test"), QStringLiteral("2 tickets"), QStringLiteral("$40")},
         true, routed("$40 on shop.test", QStringLiteral("Purchase approved"), "2 tickets")},
        {"BrowserHandoff", HudBrowserHandoffApproval{}, true, VoiceApprovalOutcome{}},
    };
    // A mismatch doesn't stop the loop, so one run reports each row that fails, by name.
    for (const Row &row : rows)
        EXPECT_EQ(VoiceApprovalRules::outcome(row.request, row.success), row.outcome) << row.name;
}

} // namespace
