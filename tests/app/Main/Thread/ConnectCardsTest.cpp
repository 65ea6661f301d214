/*
 * Tests two cards that offer to connect an integration, one where the user pastes a key and one
 * for official providers, with recorded actions and scripted services in place of a backend. A
 * payload is wrapped in a message with a fixed id, put into the recorded actions and handed to a
 * new card. Presses are then read back from the recorder, while the test completes the pending
 * answers itself, in whatever order the case needs. Nothing arrives on its own, so a completed
 * answer is followed by settle(), which lets the card react before it is checked.
 */
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/ConnectIntegrationCard.h"
#include "app/Main/Thread/Cards/OfficialConnectIntegrationCard.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/ScriptedCardServices.h"
#include "tests/support/WidgetTexts.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

using Labels = QList<std::optional<QString>>;

// A payload with its texts and link filled in, so a test blanks just the fields it wants to be
// missing. Without a provider it belongs to the key card.
ConnectIntegrationPayload connectPayload(ProposalStatus status = ProposalStatus::pending,
                                         std::optional<QString> provider = std::nullopt)
{
    ConnectIntegrationPayload payload;
    payload.connectionId = QStringLiteral("weather");
    payload.name = QStringLiteral("OpenWeather");
    payload.host = QStringLiteral("api.openweathermap.org");
    payload.authKind = QStringLiteral("query");
    payload.authName = QStringLiteral("appid");
    payload.authTemplate = QStringLiteral("{secret}");
    payload.getKeyUrl = QStringLiteral("https://home.example.org/api_keys");
    payload.instructions = QStringLiteral("Copy the default key.");
    payload.provider = std::move(provider);
    payload.status = status;
    return payload;
}

// Several passes, because handling one event can post the next. None of them blocks, so work that
// needs real time to pass is not waited for.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The id is the same on each call, so a message put later stands for a new state of the same one.
// The test that marks "c1" as running relies on this.
ChatMessage message(const ConnectIntegrationPayload &payload)
{
    return cardMessage(QStringLiteral("c1"), MessageKind::connectIntegration, payload);
}

// Goes through the factory, which returns the common base class and leaves the card to the caller.
// Both casts are checked, so a card that counted as both faces would fail.
TEST(ConnectIntegrationCardTest, OnlyAnExactOfficialProviderGetsTheOfficialFace)
{
    RecordingCardActions actions;
    struct Row
    {
        std::optional<QString> provider;
        bool official;
    };
    // "Slack" and " slack" show that the name is neither lowercased nor trimmed before it is
    // compared; "notion" is well formed but not among the official ones.
    const Row rows[]
        = {{QStringLiteral("slack"), true},   {QStringLiteral("attio"), true},   {QStringLiteral("Slack"), false},
           {QStringLiteral(" slack"), false}, {QStringLiteral("notion"), false}, {std::nullopt, false}};
    for (const Row &row : rows) {
        std::unique_ptr<RedrawnCard> card(
            ConnectIntegrationCard::make(message(connectPayload(ProposalStatus::pending, row.provider)), &actions,
                                         std::make_shared<ScriptedCardServices>()));
        EXPECT_EQ(qobject_cast<OfficialConnectIntegrationCard *>(card.get()) != nullptr, row.official)
            << row.provider.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(qobject_cast<ConnectIntegrationCard *>(card.get()) != nullptr, !row.official);
    }
}

// The card holds a pointer to the actions, so they are declared first: members are destroyed in
// reverse order, and the card goes before what it points to.
class KeyCardTest : public ::testing::Test
{
protected:
    RecordingCardActions actions;
    std::unique_ptr<ConnectIntegrationCard> card;

    // Builds a new card and destroys the former one, so a reference from an earlier call is no
    // longer valid. The message is stored before the card is made, so the card and the actions
    // start from the same state.
    ConnectIntegrationCard &make(const ConnectIntegrationPayload &payload)
    {
        actions.put(message(payload));
        card = std::make_unique<ConnectIntegrationCard>(message(payload), &actions);
        return *card;
    }
    // Changes the message under the existing card, unlike make(), so whatever the card remembers
    // between redraws stays under test.
    void publish(const ConnectIntegrationPayload &payload)
    {
        actions.put(message(payload));
        card->setMessage(message(payload), {});
    }
};

// `field` says whether the key can be typed, `primary` what the main button reads. The two go
// together: pending and failed offer both, and the other three states offer neither.
TEST_F(KeyCardTest, StatesAndTheirRows)
{
    struct Row
    {
        const char *name;
        ProposalStatus status;
        const char *word;
        bool field;
        const char *primary; // empty: no footer
    };
    const Row rows[] = {{"pending", ProposalStatus::pending, "REVIEW", true, "Connect"},
                        {"executing", ProposalStatus::executing, "CONNECTING", false, ""},
                        {"applied", ProposalStatus::applied, "CONNECTED", false, ""},
                        {"failed", ProposalStatus::failed, "FAILED", true, "Retry"},
                        {"rejected", ProposalStatus::rejected, "DISCARDED", false, ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        make(connectPayload(row.status));
        EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("CONNECT \u00b7 OPENWEATHER"));
        EXPECT_EQ(eyebrowStatus(*card), QString::fromUtf8(row.word));
        // The card itself is never shown here, so isVisible() would be false in any state.
        // isVisibleTo() asks whether the field would appear along with the card.
        EXPECT_EQ(card->keyField()->isVisibleTo(card.get()), row.field);
        const QString primary = QString::fromUtf8(row.primary);
        // A missing button counts as an empty text, and Qt treats a null and an empty string as
        // equal, so one comparison covers the states without a footer.
        EXPECT_EQ(card->connectButton() ? card->connectButton()->text() : QString(), primary);
        EXPECT_EQ(bool(card->findChild<CardFooterWell *>()), !primary.isEmpty());
        EXPECT_EQ(card->skin()->isRejected(), row.status == ProposalStatus::rejected);
    }
    make(connectPayload(ProposalStatus::applied));
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText"))
                    .contains(QStringLiteral("Connected \u2014 I can use OpenWeather now.")));

    // An empty instructions text and a link that is no address show nothing; a failure without the
    // backend's words still says why, and what Retry needs.
    ConnectIntegrationPayload bare = connectPayload(ProposalStatus::failed);
    bare.instructions = QString();
    bare.getKeyUrl = QStringLiteral("not a url");
    bare.errorMessage = QString();
    make(bare);
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("connectInstructions")));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("getKeyLink")));
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText"))
                    .contains(QStringLiteral("OpenWeather didn't accept the connection.")));
    EXPECT_EQ(labelTexts(*card, QStringLiteral("retryNeeds")), QStringList{ConnectCardRules::pasteKeyToRetry});
    // Retry can be pressed with the field empty, whereas Connect on a pending card cannot.
    EXPECT_TRUE(card->connectButton()->isEnabled());
    // The counterpart of the check above: with a proper address the link is found under the same
    // name, so its absence there was no slip in the name.
    make(connectPayload());
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("getKeyLink")));

    // No payload: the header alone.
    card = std::make_unique<ConnectIntegrationCard>(withRawPayload(message(connectPayload()), std::nullopt), &actions);
    // With no name to show, the heading falls back to a general word, and with no status the card
    // reads as one still to be reviewed.
    EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("CONNECT \u00b7 INTEGRATION"));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("REVIEW"));
    EXPECT_TRUE(card->findChildren<CardButton *>().isEmpty());
}

// Takes one card through typing, sending, a failure and a second try, so each part starts from the
// state the previous one left.
TEST_F(KeyCardTest, TheKeyIsSentTrimmedOnceAndEmptiedAfterTheAttempt)
{
    make(connectPayload());
    EXPECT_EQ(card->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(card->connectButton()->isEnabled());
    // Blanks alone do not count as a key, so the button stays off.
    QTest::keyClicks(card->keyField(), QStringLiteral(" \t "));
    EXPECT_FALSE(card->connectButton()->isEnabled());
    card->keyField()->setText(QStringLiteral("  sk-live-123 \n"));
    // The field hides its text on screen, and a screen reader must not be given it through the
    // name either.
    EXPECT_FALSE(card->keyField()->accessibleName().contains(QStringLiteral("sk-live")));
    // Return in the field submits nothing.
    QTest::keyClick(card->keyField(), Qt::Key_Return);
    EXPECT_TRUE(actions.applyInputs().isEmpty());

    // Keeps the attempt open until complete() is called below, which leaves time to look at the
    // card in flight. The copy given to the actions shares its state with this one.
    Completion<bool> gate;
    actions.gate = gate;
    click(card->connectButton());
    EXPECT_TRUE(card->isInFlight());
    EXPECT_FALSE(card->keyField()->isEnabled());
    EXPECT_FALSE(card->connectButton()->isEnabled());
    EXPECT_FALSE(card->discardButton()->isEnabled());
    // Called directly, past the disabled button, so the card's own check has to stop the second
    // attempt.
    card->connectIntegration();
    ASSERT_EQ(actions.applyInputs().size(), 1);
    EXPECT_EQ(actions.applyInputs()[0].secret, QStringLiteral("sk-live-123"));

    ConnectIntegrationPayload failed = connectPayload(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("The key was refused (401).");
    // The failed message is in place before the attempt ends. The gate completes with true and the
    // card still offers Retry, so its face follows the message's status and not that value.
    publish(failed);
    gate.complete(true);
    settle();
    EXPECT_TRUE(card->keyField()->text().isEmpty());
    EXPECT_FALSE(card->keyField()->isUndoAvailable()); // the key cannot come back
    EXPECT_EQ(card->connectButton()->text(), QStringLiteral("Retry"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardStatusFailed")));
    // Pressed before a key is typed anew, Retry sends nothing and goes to the field.
    EXPECT_TRUE(card->connectButton()->isEnabled());
    click(card->connectButton());
    EXPECT_EQ(actions.applyInputs().size(), 1);
    EXPECT_FALSE(card->isInFlight());
    // Asks the card for its focused child, which works although it is not shown; the application's
    // own focus widget needs an active window.
    EXPECT_EQ(card->focusWidget(), card->keyField());

    // Not while the view model runs the message's apply.
    card->keyField()->setText(QStringLiteral("k2"));
    EXPECT_TRUE(card->connectButton()->isEnabled());
    // Adding the id here tells the card nothing by itself. The next change of text makes it work
    // out its button again, and then it finds the apply running: enabled with "k2", disabled with
    // "k3".
    actions.running.insert(QStringLiteral("c1"));
    card->keyField()->setText(QStringLiteral("k3"));
    EXPECT_FALSE(card->connectButton()->isEnabled());
}

// The services are shared with the card, so the test can still reach the requests it made. As
// above, the card is declared last and therefore goes first.
class OfficialCardTest : public ::testing::Test
{
protected:
    RecordingCardActions actions;
    std::shared_ptr<ScriptedCardServices> services = std::make_shared<ScriptedCardServices>();
    std::unique_ptr<OfficialConnectIntegrationCard> card;

    // The provider has to be one of the official names, since the converted value is used without
    // a check. The card is really shown, because a hidden one drops the answers it waits for.
    OfficialConnectIntegrationCard &make(ProposalStatus status = ProposalStatus::pending,
                                         const QString &provider = QStringLiteral("slack"))
    {
        const ChatMessage shown = message(connectPayload(status, provider));
        actions.put(shown);
        card = std::make_unique<OfficialConnectIntegrationCard>(
            shown, *fromRawValue<OfficialIntegrationProvider>(provider), &actions, services);
        card->resize(480, card->sizeHint().height());
        card->show();
        settle();
        return *card;
    }
    // Requests are numbered from zero in the order they were made, and the numbering runs on
    // across cards until a test clears the list. No labels at all stands for a failed call, which
    // is not the same as an empty list.
    void answer(qsizetype request, std::optional<Labels> labels)
    {
        ASSERT_LT(request, services->accountRequests.size());
        services->accountRequests[request].answer.complete(std::move(labels));
        settle();
    }
    // The first status text, or an empty string if the card has none.
    QString stateLine() const
    {
        const QStringList texts = labelTexts(*card, QStringLiteral("statusText"));
        return texts.isEmpty() ? QString() : texts.first();
    }
};

TEST_F(OfficialCardTest, AccountsDecideTheFace)
{
    using Kind = IntegrationsFocus::CardState::Kind;
    struct Row
    {
        const char *name;
        std::optional<Labels> answer; // none: the status call failed
        Kind kind;
        const char *line;
    };
    const Row rows[] = {
        {"none listed", Labels{}, Kind::notConnected, ""},
        {"failure", std::nullopt, Kind::notConnected, ""},
        {"spaced label", Labels{QStringLiteral("  Acme  "), QStringLiteral("Other")}, Kind::connected,
         "Connected \u00b7 Acme"},
        {"blank label", Labels{QStringLiteral("   ")}, Kind::connected, "Connected"},
        {"no label", Labels{std::nullopt}, Kind::connected, "Connected"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied so that the request of this row's card is number 0 again.
        services->accountRequests.clear();
        make();
        // Read before any answer is given, so the card must not claim a result while it is still
        // asking.
        EXPECT_EQ(card->state().kind, Kind::checking);
        EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("CHECKING"));
        ASSERT_EQ(services->accountRequests.size(), 1);
        EXPECT_EQ(services->accountRequests[0].providerId, QStringLiteral("slack"));
        answer(0, row.answer);
        EXPECT_EQ(card->state().kind, row.kind);
        if (row.kind == Kind::connected) {
            EXPECT_EQ(stateLine(), QString::fromUtf8(row.line));
            EXPECT_TRUE(card->manageButton());
            EXPECT_FALSE(card->connectButton());
        } else {
            EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("OFFICIAL"));
            ASSERT_TRUE(card->connectButton());
            // No catalogue entry was added here, so the provider's name has to be known without
            // one.
            EXPECT_EQ(card->connectButton()->text(), QStringLiteral("Connect Slack"));
            EXPECT_EQ(card->notNowButton()->text(), QStringLiteral("Not now"));
        }
    }
}

// Request 0 comes from building the card, 1 and 2 from the two closings, and 3 from the closing
// near the end.
TEST_F(OfficialCardTest, TheNewestAnswerWinsAndTheSheetClosingLooksAgain)
{
    make();
    ASSERT_EQ(services->accountRequests.size(), 1);
    // The sheet opens (nothing) and closes (a new look).
    QSignalSpy asked(&actions, &CardActions::integrationsRequested);
    // The Connect button pressed next is there once the card has learned that no account exists.
    answer(0, Labels{});
    click(card->connectButton());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("slack"));
    // The flag differs by button: true when the sheet is opened to connect, false when it is
    // opened to manage.
    EXPECT_TRUE(asked[0][1].toBool());
    Q_EMIT actions.integrationsSheetClosed();
    Q_EMIT actions.integrationsSheetClosed();
    // Two closings make two requests, so a look already on its way does not hold back another.
    ASSERT_EQ(services->accountRequests.size(), 3);
    // The newer look answers first; the older one arriving later is dropped.
    answer(2, Labels{QStringLiteral("Acme")});
    EXPECT_EQ(card->state().kind, IntegrationsFocus::CardState::Kind::connected);
    // If this late, empty answer were taken, the card would fall back to offering a connection.
    answer(1, Labels{});
    EXPECT_EQ(card->state().kind, IntegrationsFocus::CardState::Kind::connected);
    click(card->manageButton());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_FALSE(asked[1][1].toBool());

    // A card gone from view drops what it waited for.
    Q_EMIT actions.integrationsSheetClosed();
    // Request 3 is still open when the card is hidden. The empty answer then changes nothing, and
    // the state stays as it was.
    card->hide();
    answer(3, Labels{});
    EXPECT_EQ(card->state().kind, IntegrationsFocus::CardState::Kind::connected);
}

TEST_F(OfficialCardTest, DismissedWhateverTheAccountsAndCatalogueNames)
{
    make(ProposalStatus::rejected);
    // The card still asks for the accounts, but an existing one does not bring back a card the
    // user has turned down.
    answer(0, Labels{QStringLiteral("Acme")});
    EXPECT_EQ(card->state().kind, IntegrationsFocus::CardState::Kind::dismissed);
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("DISMISSED"));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")), QStringList{QStringLiteral("Dismissed")});
    EXPECT_FALSE(card->findChild<CardFooterWell *>());

    // A catalogue entry names the provider and adds its description.
    IntegrationsCatalog::Entry entry;
    // The entry is found by this id, so it has to equal the provider name given to make() below.
    entry.id = QStringLiteral("google");
    entry.displayName = QStringLiteral("Google Workspace");
    entry.description = QStringLiteral("Mail, calendar and files.");
    services->catalog.insert(entry.id, entry);
    make(ProposalStatus::pending, QStringLiteral("google"));
    // The list was not cleared, so the second card's request is number 1.
    answer(1, Labels{});
    // The heading puts the display name in capitals, while the button keeps it as written.
    EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("CONNECT \u00b7 GOOGLE WORKSPACE"));
    EXPECT_EQ(card->connectButton()->text(), QStringLiteral("Connect Google Workspace"));
    EXPECT_TRUE(shows(*card, QStringLiteral("providerDescription")));
    // "Not now" is recorded as a rejection, the status that the first half of this test shows as
    // dismissed.
    click(card->notNowButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("reject")).size(), 1);
}

} // namespace
