/*
 * Checks what submitting an approval request does to its card, to the stored copy and to the chat.
 * A test loads a card whose payload comes from request(), calls submitApprovalRequest with edits
 * keyed by item id and then field label, and compares the outcome with the payload it expects. A
 * submit that goes through marks the request applied and sends one resume text, built by
 * ApprovalResume from the edited payload. One without an approved item, or on a request already
 * applied, leaves the card as it was and sends nothing.
 */
#include "core/Chat/Presentation/ApprovalResume.h"
#include "tests/app/Chat/ProposalFlowsFixture.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

using Decision = ApprovalRequestPayload::Decision;
using Field = ApprovalRequestPayload::Field;
using Item = ApprovalRequestPayload::Item;

ApprovalRequestPayload request(QList<Decision> decisions)
{
    ApprovalRequestPayload payload;
    payload.title = QStringLiteral("Follow-ups");
    for (qsizetype i = 0; i < decisions.size(); ++i) {
        Item item;
        item.id = QStringLiteral("i%1").arg(i);
        item.title = QStringLiteral("Mail %1").arg(i);
        item.fields = {Field{QStringLiteral("Subject"), QStringLiteral("Drafted %1").arg(i), false, true},
                       Field{QStringLiteral("To"), QStringLiteral("p%1@x.com").arg(i), false, false}};
        item.decision = decisions.at(i);
        payload.items.append(item);
    }
    return payload;
}

class ApprovalRequests : public ProposalFlowsTest
{
protected:
    const QString id = QStringLiteral("a1");
    void loadRequest(const ApprovalRequestPayload &payload) { load({card(id, MessageKind::approvalRequest, payload)}); }
};

TEST_F(ApprovalRequests, SubmitSkipsUntouchedItemsStoresAppliedAndResumesWithTheEditedValues)
{
    loadRequest(request({Decision::approved, Decision::pending, Decision::skipped}));
    // Neither the field "Nope" nor the item "ghost" exists in the request. The whole-payload
    // comparisons below would fail if either were added instead of dropped.
    vm().proposals().submitApprovalRequest(
        id,
        {{QStringLiteral("i0"),
          {{QStringLiteral("To"), QStringLiteral("edited@x.com")},
           {QStringLiteral("Nope"), QStringLiteral("ignored")}}},
         {QStringLiteral("ghost"), {{QStringLiteral("Subject"), QStringLiteral("x")}}}});

    ApprovalRequestPayload expected = request({Decision::approved, Decision::skipped, Decision::skipped});
    expected.items[0].fields[1].value = QStringLiteral("edited@x.com"); // not marked editable: applied anyway
    expected.status = ProposalStatus::applied;
    EXPECT_EQ(shownPayload<ApprovalRequestPayload>(id), expected);
    EXPECT_EQ(storedPayload<ApprovalRequestPayload>(id), expected);

    const QString resume = ApprovalResume::build(expected);
    // Checked apart from the sent text, because that comparison uses the same builder and would
    // still hold if the builder left the edited value out.
    EXPECT_TRUE(resume.contains(QStringLiteral("edited@x.com")));
    // The send trims its text.
    EXPECT_EQ(resumes(), (QList<std::pair<QString, QString>>{{QStringLiteral("t1"), resume.trimmed()}}));
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("t1"));

    const QList<RecordingAnalyticsSink::Event> approved = analytics.sink->named(QStringLiteral("proposal_approved"));
    ASSERT_EQ(approved.size(), 1);
    EXPECT_EQ(approved[0].properties.value(QStringLiteral("approval")), QStringLiteral("user"));
    EXPECT_EQ(approved[0].properties.value(QStringLiteral("policy_blocked")), false);
}

TEST_F(ApprovalRequests, NothingApprovedOrNotPendingChangesNothingAndSendsNothing)
{
    struct Row
    {
        const char *name;
        ApprovalRequestPayload payload;
    };
    ApprovalRequestPayload submitted = request({Decision::approved});
    submitted.status = ProposalStatus::applied;
    const Row rows[] = {
        {"all skipped", request({Decision::skipped, Decision::skipped})},
        {"none decided", request({Decision::pending, Decision::pending})},
        {"already submitted (a second submit from the HUD)", submitted},
    };
    for (const Row &row : rows) {
        loadRequest(row.payload);
        // A copy, so that a change made by the submit shows up as a difference.
        const ChatMessage before = *shown(id);
        vm().proposals().submitApprovalRequest(
            id, {{QStringLiteral("i0"), {{QStringLiteral("Subject"), QStringLiteral("new")}}}});
        EXPECT_EQ(*shown(id), before) << row.name;
        EXPECT_FALSE(stored(id)) << row.name;
        EXPECT_TRUE(resumes().isEmpty()) << row.name;
    }
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("proposal_approved")).isEmpty());
}

TEST_F(ApprovalRequests, ADeletedThreadResumesInTheAssistantThread)
{
    load({card(id, MessageKind::approvalRequest, request({Decision::approved}), QStringLiteral("gone"))});
    vm().proposals().submitApprovalRequest(id, {});
    ASSERT_EQ(resumes().size(), 1);
    EXPECT_EQ(resumes()[0].first, ChatSession::assistantId);
}

TEST_F(ApprovalRequests, SecondSubmitSendsOneResume)
{
    loadRequest(request({Decision::approved}));
    vm().proposals().submitApprovalRequest(id, {});
    // The first call has left the request applied, so this one meets the same state as the already
    // submitted row above.
    vm().proposals().submitApprovalRequest(id, {});
    EXPECT_EQ(resumes().size(), 1);
}

} // namespace
