// Every write a card makes, against a peer that reads the request and then loses the answer, answers
// with a network's sign-in page, answers with JSON of another shape, or answers as the provider does:
// one request per approval, done only on the provider's own answer, and a lost answer said as one.

#include "core/Actions/Appliers/SlackWebApi.h"
#include "core/Actions/Mail/GmailApi.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Services/Http/FailureSentence.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/RawHttpPeer.h"

#include <QRegularExpression>

#include <functional>

using namespace quillstead;
using test::RawHttpPeer;

namespace {

// How one try of a write ended, as its card would show it.
struct Ending
{
    // A refusal leaves this and answerLost both false. The two are never true together, since a
    // lost answer says nothing about whether the write was made.
    bool done = false;
    bool answerLost = false;
    QString text;
};

// The length is counted from the body in bytes, so a client can tell a complete answer from one
// cut off. The reason phrase is a filler.
QByteArray answerOf(int status, const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sent with status 200, so only its content can show that the provider did not answer.
const QByteArray portalPage
    = "<!DOCTYPE html><html><body><form action=\"/login\">Sign in to the Wi-Fi</form></body></html>";
// Valid JSON that has none of the keys the writes look for, which catches code that accepts any
// object as success.
const QByteArray unrelatedJson = R"({"kind":"unrelated","items":[]})";

// Brings two styles of reporting into one Ending. The appliers note the result on the payload,
// which endingOf reads, while the Gmail and Slack calls throw, which thrownEnding catches. One
// test can then hold every write to the same rules.
class WriteAnswersTest : public test::AppliersFixture
{
protected:
    // Without an account the event goes to Google, and with "microsoft" to Outlook. The event key
    // is fixed because the Google event id is derived from it, which the last test relies on.
    static CalendarProposalPayload event(std::optional<QString> account = std::nullopt)
    {
        CalendarProposalPayload payload(QStringLiteral("Sync"), QStringLiteral("2026-03-01T10:15:00+01:00"),
                                        QStringLiteral("2026-03-01T10:45:00+01:00"), std::nullopt, {}, std::nullopt,
                                        ProposalStatus::pending, std::nullopt, std::nullopt, std::move(account));
        payload.eventKey = QStringLiteral("msg-7f3a");
        return payload;
    }
    template <typename Payload>
    static Ending endingOf(const ApplyOutcome &outcome, const Payload &payload)
    {
        // The result is told twice, by the returned outcome and by the payload's status, and the
        // two must agree. Absent fields on the payload are read as not lost and no text.
        EXPECT_EQ(outcome.isApplied(), payload.status == ProposalStatus::applied);
        return {outcome.isApplied(), payload.answerLost.value_or(false), payload.errorMessage.value_or(QString())};
    }
    // A provider call that throws: its kind and the sentence its card is made from.
    template <typename Call>
    static Ending thrownEnding(Call call, const QString &who)
    {
        // Returning normally is the only way to be done. Each error type has its own way of
        // marking a lost answer and of making the sentence; an exception of any other type escapes
        // and fails the test.
        try {
            call();
            return {true, false, {}};
        } catch (const ProviderCallError &error) {
            return {false, error.kind() == ProviderCallError::Kind::answerLost, error.sentence(who)};
        } catch (const ClientFailure &error) {
            return {false, error.failureKind() == FailureKind::answerLost, FailureSentence::of(error, who)};
        }
    }

    // One row per kind of write: how to start it, what the provider answers when it succeeds, and
    // what the card has to say when that answer never arrives.
    struct Write
    {
        const char *name;
        QByteArray goodAnswer;
        int goodStatus;
        // Where the card says to look when the answer was lost.
        QString lostSentence;
        // Gets the fixture as an argument because the lambdas capture nothing; those using
        // appliers need its base URL.
        std::function<Ending(WriteAnswersTest &, const QString &peer)> approve;
    };
    std::vector<Write> writes()
    {
        return {
            {"gmail send", R"({"id":"m1","threadId":"t1","labelIds":["SENT"]})", 200,
             QStringLiteral("may have gone through"),
             [](WriteAnswersTest &, const QString &peer) {
                 // Has to outlive the request, which it does because waitForTask returns only
                 // after the send has ended.
                 GmailApi api(peer);
                 return thrownEnding(
                     [&] { test::waitForTask(api.sendRaw("cmF3", QStringLiteral("tok"), std::nullopt)); },
                     QStringLiteral("Gmail"));
             }},
            {"slack post", R"({"ok":true,"channel":"C1","ts":"1.2"})", 200, QStringLiteral("may have gone through"),
             [](WriteAnswersTest &, const QString &peer) {
                 return thrownEnding(
                     [&] {
                         test::waitForTask(SlackWebApi::postMessage(peer, QStringLiteral("tok"), QStringLiteral("C1"),
                                                                    QStringLiteral("hi"), std::nullopt, {}));
                     },
                     QStringLiteral("Slack"));
             }},
            {"google calendar event", R"({"id":"e1","status":"confirmed"})", 200,
             QStringLiteral("the event may have been added — check your Google Calendar. Trying again won't make "
                            "a second one."),
             [](WriteAnswersTest &test, const QString &peer) {
                 // The peer takes the place of the provider alone. The other two addresses stay
                 // with the fixture's backend, so whatever the applier asks of that, such as a
                 // token, is not counted among the peer's requests.
                 ProposalAppliers appliers(test.base(), test.base(), ProviderHosts{peer, peer});
                 // Applied in place: applyCalendar changes this object, and endingOf reads the
                 // status, the flag and the message from it afterwards.
                 CalendarProposalPayload payload = event();
                 const ApplyOutcome outcome = test::waitForTask(appliers.applyCalendar(payload));
                 return endingOf(outcome, payload);
             }},
            {"outlook calendar event", R"({"id":"AAMk1"})", 201,
             QStringLiteral("the event may have been added — check your Outlook calendar."),
             [](WriteAnswersTest &test, const QString &peer) {
                 ProposalAppliers appliers(test.base(), test.base(), ProviderHosts{peer, peer});
                 // The account alone picks Outlook. Its lost sentence leaves out the promise
                 // Google's makes that a further try won't add a second event.
                 CalendarProposalPayload payload = event(QStringLiteral("microsoft"));
                 const ApplyOutcome outcome = test::waitForTask(appliers.applyCalendar(payload));
                 return endingOf(outcome, payload);
             }},
            {"drive save", R"({"id":"f1","name":"notes.txt","webViewLink":"https://drive/f1"})", 200,
             QStringLiteral("the change may have been made — check your Google Drive before you try again."),
             [](WriteAnswersTest &test, const QString &peer) {
                 ProposalAppliers appliers(test.base(), test.base(), ProviderHosts{peer, peer});
                 DriveProposalPayload payload;
                 // Saving creates a file from the name, type and content below. Its lost sentence
                 // tells the person to look first, since it makes no promise about a repeat.
                 payload.action = DriveProposalPayload::Action::save;
                 payload.filename = QStringLiteral("notes.txt");
                 payload.summary = QStringLiteral("s");
                 payload.mimeType = QStringLiteral("text/plain");
                 payload.contentBase64 = QStringLiteral("aGVsbG8=");
                 const ApplyOutcome outcome = test::waitForTask(appliers.applyDrive(payload));
                 return endingOf(outcome, payload);
             }},
            {"linear issue", R"({"ok":true,"issue":{"identifier":"ENG-7","url":"https://l/ENG-7"}})", 201,
             QStringLiteral("the issue may have been created — check your team's issues in Linear before you try "
                            "again."),
             [](WriteAnswersTest &test, const QString &peer) {
                 // The issue goes through the first base URL and not through a provider host, so
                 // here the peer takes that place.
                 ProposalAppliers appliers(peer, test.base());
                 LinearIssueProposalPayload payload
                     = *LinearIssuePlan::parse({{QStringLiteral("team_id"), QStringLiteral("0123abcd")},
                                                {QStringLiteral("title"), QStringLiteral("Fix it")}})
                            .payload();
                 const ApplyOutcome outcome = test::waitForTask(appliers.applyLinearIssue(payload));
                 return endingOf(outcome, payload);
             }},
        };
    }
};

// Runs every write against each of the four peers. Only the good answer may count as done and only
// the dropped one as lost. The page and the unrelated JSON are neither, although both arrive with
// status 200: the card says that something else on the network answered.
TEST_F(WriteAnswersTest, OneRequestPerApprovalAndDoneOnlyOnTheProvidersAnswer)
{
    enum class Peer { dropsTheAnswer, portalPage, unrelatedJson, good };
    const QString foreign = QStringLiteral("Something on the network answered instead of");
    for (const Write &write : writes()) {
        for (const Peer answer : {Peer::dropsTheAnswer, Peer::portalPage, Peer::unrelatedJson, Peer::good}) {
            SCOPED_TRACE(std::string(write.name) + " / " + std::to_string(int(answer)));
            // A new peer for each case, so that its request count starts at zero.
            RawHttpPeer peer;
            switch (answer) {
            case Peer::dropsTheAnswer:
                peer.answer({RawHttpPeer::closeAtOnce()});
                break;
            case Peer::portalPage:
                peer.answer({RawHttpPeer::whole(answerOf(200, "text/html; charset=utf-8", portalPage))});
                break;
            case Peer::unrelatedJson:
                peer.answer({RawHttpPeer::whole(answerOf(200, "application/json", unrelatedJson))});
                break;
            case Peer::good:
                peer.answer({RawHttpPeer::whole(answerOf(write.goodStatus, "application/json", write.goodAnswer))});
                break;
            }
            const Ending ending = write.approve(*this, peer.url().toString(QUrl::StripTrailingSlash));

            // A second request here would mean that a write was repeated without a new approval,
            // which after a lost answer could send or create the same thing twice. It is an
            // assertion because the next line needs a first request to exist.
            ASSERT_EQ(peer.requests().size(), 1u);
            // With exactly one request allowed, this makes sure it was the write itself and not a
            // lookup.
            EXPECT_NE(peer.requests().front().method, "GET");
            EXPECT_EQ(ending.done, answer == Peer::good);
            EXPECT_EQ(ending.answerLost, answer == Peer::dropsTheAnswer);
            switch (answer) {
            case Peer::dropsTheAnswer:
                EXPECT_TRUE(ending.text.contains(write.lostSentence)) << ending.text.toStdString();
                break;
            case Peer::portalPage:
            case Peer::unrelatedJson:
                EXPECT_TRUE(ending.text.contains(foreign)) << ending.text.toStdString();
                break;
            case Peer::good:
                EXPECT_TRUE(ending.text.isEmpty()) << ending.text.toStdString();
                break;
            }
        }
    }
}

// Follows a Google event whose first answer was lost. Since the id comes from the card, the next
// try asks for the same event, is told that it exists, reads it and ends as applied without a
// second event.
TEST_F(WriteAnswersTest, ACalendarEventCarriesTheCardsIdAndATryAfterALostAnswerFindsIt)
{
    const QString id = ProposalAppliers::googleEventId(QStringLiteral("msg-7f3a"));
    // The same key must give the same id on each call, or a later try would create another event;
    // a key that differs in one letter must not collide with it.
    EXPECT_EQ(id, ProposalAppliers::googleEventId(QStringLiteral("msg-7f3a")));
    EXPECT_NE(id, ProposalAppliers::googleEventId(QStringLiteral("msg-7f3b")));
    // These bounds and the letters allowed below are what Google Calendar accepts for an id chosen
    // by the client; one outside them would have the insert refused.
    EXPECT_GE(id.size(), 5);
    EXPECT_LE(id.size(), 1024);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-v]+$")).match(id).hasMatch()) << id.toStdString();

    RawHttpPeer peer;
    const QByteArray exists
        = R"({"error":{"code":409,"message":"The requested identifier already exists.","errors":[{"reason":"duplicate"}]}})";
    // Two answers for two requests in this order: the insert is refused as a duplicate, then the
    // lookup returns the event with its meeting link.
    peer.answer({RawHttpPeer::whole(answerOf(409, "application/json", exists)),
                 RawHttpPeer::whole(answerOf(200, "application/json",
                                             R"({"id":")" + id.toLatin1() + R"(","hangoutLink":"https://meet/x"})"))});
    const QString host = peer.url().toString(QUrl::StripTrailingSlash);
    ProposalAppliers appliers(base(), base(), ProviderHosts{host, host});
    CalendarProposalPayload payload = event();
    // The state a lost answer leaves on the card, set by hand so that the test begins at the
    // second try.
    payload.status = ProposalStatus::failed;
    payload.answerLost = true;
    EXPECT_EQ(test::waitForTask(appliers.applyCalendar(payload)), ApplyOutcome::applied());
    EXPECT_EQ(payload.status, ProposalStatus::applied);
    // Tests whether the optional holds anything, so the mark has to be removed and not merely set
    // to false.
    EXPECT_FALSE(payload.answerLost);
    // The refusal carries no link, so this one can only have come from the event that was read
    // back.
    EXPECT_EQ(payload.conferencingUrl, QStringLiteral("https://meet/x"));

    ASSERT_EQ(peer.requests().size(), 2u);
    // The insert has to carry the derived id in its body, and the lookup has to ask for that same
    // id. A different one in either place would miss the event already made.
    EXPECT_EQ(QJsonDocument::fromJson(peer.requests()[0].body).object().value("id").toString(), id);
    EXPECT_EQ(peer.requests()[1].method, "GET");
    EXPECT_TRUE(peer.requests()[1].target.endsWith("/events/" + id.toLatin1()));
}

} // namespace
