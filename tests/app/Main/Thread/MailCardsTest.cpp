// The e-mail, Slack, Gmail change and reply-target cards, the sent pill and the external reply card,
// over recording card actions and scripted outside reads.

#include "app/Main/Thread/Cards/EmailCard.h"
#include "app/Main/Thread/Cards/ExternalReplyCard.h"
#include "app/Main/Thread/Cards/GmailModifyCard.h"
#include "app/Main/Thread/Cards/ReplyTargetPickerCard.h"
#include "app/Main/Thread/Cards/SentPill.h"
#include "app/Main/Thread/Cards/SlackCard.h"
#include "app/Main/Thread/MessageRow.h"

#include "core/Services/Config/SharedInstance.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/app/Main/Thread/RecordingOpener.h"
#include "tests/support/AccessiblePress.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/ScriptedCardServices.h"
#include "tests/support/TabWalk.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "ui/ConfirmPrompt.h"
#include "ui/LineLimitedText.h"

#include <QAccessible>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The base mail is new rather than a reply, since it has no thread id, and it raises no warning
// flags. Its stored signature keeps a card from fetching one; tests about fetching must reset that
// field.
EmailProposalPayload mail(ProposalStatus status = ProposalStatus::pending)
{
    EmailProposalPayload payload;
    payload.to = {QStringLiteral("ana@example.com"), QStringLiteral("Ana Lopez")};
    payload.subject = QStringLiteral("Lunch");
    payload.body = QStringLiteral("Friday at noon?");
    payload.status = status;
    payload.signatureHtml = QStringLiteral("<b>Mia</b>");
    return payload;
}

// Accounts are active and not primary unless told otherwise. The key may be empty, which tests use
// for an account known by its address alone.
IntegrationsStatusParsing::AccountStatus account(const QString &key, const QString &label, bool primary = false,
                                                 const QString &status = QStringLiteral("active"))
{
    IntegrationsStatusParsing::AccountStatus out;
    out.accountKey = key;
    out.label = label;
    out.primary = primary;
    out.status = status;
    return out;
}

// Holds one e-mail card over a recording view model and scripted services. Messages made here
// share the id e1, so `make` starts a new card on that message, `publish` hands a changed copy to
// the existing card, and `stored` reads back what the card has written.
class EmailCardTest : public ::testing::Test
{
protected:
    // The scripted answer is static state of the prompt, so it is cleared here; an unused answer
    // would otherwise decide a prompt in a later test.
    ~EmailCardTest() override { ConfirmPrompt::setNextAnswer(std::nullopt); }

    // The message is put into the actions before the card is built over it, because the card's
    // writes go to that stored copy. On a second call the new card is constructed while the old
    // one still exists, and the old one is destroyed by the assignment.
    EmailCard &make(const EmailProposalPayload &payload, int width = 520)
    {
        const ChatMessage message = cardMessage(QStringLiteral("e1"), MessageKind::emailProposal, payload);
        actions.put(message);
        card = std::make_unique<EmailCard>(message, &actions, services);
        card->resize(width, 700);
        card->show();
        QCoreApplication::processEvents();
        return *card;
    }
    // Needs a card from `make`. The stored copy is replaced before the card is told, so the two
    // agree while the card redraws.
    void publish(const EmailProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("e1"), MessageKind::emailProposal, payload);
        actions.put(message);
        card->setMessage(message, {});
        QCoreApplication::processEvents();
    }
    // Reads the view model's copy rather than the card's, so it proves that an edit was really
    // written. It requires that e1 was put and that its payload decodes.
    EmailProposalPayload stored() const
    {
        return *ProposalPayloadKinds::decodeAs<EmailProposalPayload>(*actions.message(QStringLiteral("e1"))->payload);
    }

    // The card keeps a plain pointer to the actions. Declared last, it is destroyed first, while
    // the actions and services still exist.
    RecordingCardActions actions;
    std::shared_ptr<ScriptedCardServices> services = std::make_shared<ScriptedCardServices>();
    std::unique_ptr<EmailCard> card;
};

} // namespace

TEST_F(EmailCardTest, TheStatusSetsTheWordTheRowAndTheFade)
{
    struct Row
    {
        ProposalStatus status;
        bool reply;
        QString word;
        QStringList buttons;
        QString statusObject;
        QString statusText;
        bool faded;
    };
    // Applied appears twice because a reply words its outcome differently. A failed mail offers
    // Retry alone, and the states in which sending runs or is settled have no buttons.
    const std::vector<Row> rows{
        {ProposalStatus::pending, false, "REVIEW BEFORE SENDING", {"Approve & send", "Edit", "Discard"}, {}, {}, false},
        {ProposalStatus::executing, false, "SENDING…", {}, "cardStatusExecuting", "Sending…", false},
        {ProposalStatus::applied, false, "SENT", {}, "cardStatusApplied", "Email sent", false},
        {ProposalStatus::applied, true, "SENT", {}, "cardStatusApplied", "Reply sent", false},
        {ProposalStatus::failed, false, "FAILED", {"Retry"}, {}, {}, false},
        {ProposalStatus::rejected, false, "DISCARDED", {}, "discardedText", "Discarded", true},
    };
    for (const Row &row : rows) {
        const std::string name = rawValue(row.status).toStdString() + (row.reply ? " reply" : "");
        EmailProposalPayload payload = mail(row.status);
        // The thread id alone turns the mail into a reply: it changes the eyebrow's label, the
        // outcome text and whether the reply marker is shown.
        if (row.reply)
            payload.threadId = QStringLiteral("th1");
        make(payload);
        EXPECT_EQ(eyebrowLabel(*card), row.reply ? QStringLiteral("EMAIL REPLY") : QStringLiteral("EMAIL")) << name;
        EXPECT_EQ(eyebrowStatus(*card), row.word) << name;
        QStringList buttons;
        // The search also finds hidden buttons, so an empty list means that none exist, not merely
        // that none are visible. The comparison fixes their order as well.
        for (CardButton *button : card->findChildren<CardButton *>())
            buttons << button->text();
        EXPECT_EQ(buttons, row.buttons) << name;
        if (!row.statusObject.isEmpty()) {
            const QWidget *line = card->findChild<QWidget *>(row.statusObject);
            ASSERT_TRUE(line) << name;
            const QStringList texts = labelTexts(*line);
            // The status text may sit in a label inside the line or in the line widget's own text
            // property, so either is accepted.
            EXPECT_TRUE(texts.contains(row.statusText) || line->property("text").toString() == row.statusText) << name;
        }
        EXPECT_EQ(card->skin()->isRejected(), row.faded) << name;
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("reMarker"))->isHidden(), !row.reply) << name;
    }
}

// A thread the account can no longer read leads to its reconnection in Integrations.
TEST_F(EmailCardTest, AThreadTheAccountCannotReadOffersItsReconnection)
{
    // Takes an ordinary thread result and changes just its source, so the reconnection offer must
    // follow from that field and not from missing messages.
    MailThreadFetchResult expired = fixtures::liveThread();
    expired.source = QStringLiteral("reauth_required");
    services->threads = fixtures::answering(expired);
    EmailProposalPayload payload = mail();
    payload.threadId = QStringLiteral("th1");
    payload.replyPreview = QStringLiteral("Thursday works for me.");
    make(payload);
    QAbstractButton *toggle = card->findChild<QAbstractButton *>(QStringLiteral("threadToggle"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    // The thread's answer arrives asynchronously, and one round of events need not carry it all
    // the way to the card.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    auto *reconnect = card->findChild<QPushButton *>(QStringLiteral("reconnectButton"));
    ASSERT_NE(reconnect, nullptr);
    EXPECT_TRUE(reconnect->isVisibleTo(card.get()));
    QSignalSpy asked(&actions, &CardActions::integrationsRequested);
    reconnect->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().at(0).toString(), QStringLiteral("google"));
    EXPECT_FALSE(asked.first().at(1).toBool()) << "the sheet opens on the provider; the person chooses to sign in";
}

// Two separate limits call for the button: more than 240 characters, or more than four lines. The
// six-line body has just 27 characters, so it passes the first limit and is caught by the second.
TEST_F(EmailCardTest, ShowMoreForALongBodyOrOneOfManyLines)
{
    struct Row
    {
        const char *name;
        QString body;
        bool showMore;
    };
    const std::vector<Row> rows{
        {"240 characters", QString(240, QLatin1Char('a')), false},
        {"241 characters", QString(241, QLatin1Char('a')), true},
        {"a short body of six lines", QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"), true},
        {"four short lines", QStringLiteral("one\ntwo\nthree\nfour"), false},
    };
    for (const Row &row : rows) {
        EmailProposalPayload payload = mail();
        payload.body = row.body;
        // Wide enough that 240 letters fit in four lines.
        make(payload, 1400);
        ASSERT_TRUE(card->showMoreButton()) << row.name;
        EXPECT_EQ(!card->showMoreButton()->isHidden(), row.showMore) << row.name;
        if (!row.showMore)
            continue;
        // A folded body is held to four lines. After expanding, the limit reads 0, which stands
        // for no limit.
        auto *text = card->findChild<LineLimitedText *>(QStringLiteral("emailBody"));
        EXPECT_EQ(text->maximumLines(), 4) << row.name;
        card->showMoreButton()->click();
        EXPECT_TRUE(card->isBodyExpanded()) << row.name;
        EXPECT_EQ(card->showMoreButton()->text(), QStringLiteral("Show less")) << row.name;
        EXPECT_EQ(card->findChild<LineLimitedText *>(QStringLiteral("emailBody"))->maximumLines(), 0) << row.name;
    }
}

// The address has no dot in its domain, and the card treats it as no address at all, although the
// recipient still has a name. Both ways of sending are covered: Approve on a pending mail and
// Retry on a failed one.
TEST_F(EmailCardTest, AnUnsendableAddressBlocksApproveAndRetry)
{
    for (ProposalStatus status : {ProposalStatus::pending, ProposalStatus::failed}) {
        EmailProposalPayload payload = mail(status);
        payload.to.address = QStringLiteral("ana@example");
        make(payload);
        EXPECT_EQ(labelTexts(*card, QStringLiteral("noAddress")), QStringList{QStringLiteral("No address yet")});
        EXPECT_TRUE(shows(*card, QStringLiteral("noAddressWarning")));
        CardButton *send = status == ProposalStatus::pending ? card->approveButton() : card->retryButton();
        ASSERT_TRUE(send);
        EXPECT_FALSE(send->isEnabled()) << rawValue(status).toStdString();
        // Called directly, past the disabled button, because the card itself must refuse; a
        // shortcut or a late call would not go through the button.
        card->approve();
        EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    }
}

TEST_F(EmailCardTest, RecipientsAreNamedInFullAndWarningsGoOnceSent)
{
    EmailProposalPayload payload = mail();
    payload.recipientUnverified = true;
    payload.placeholderUnfilled = true;
    QList<EmailProposalPayload::Recipient> many;
    for (int i = 0; i < 30; ++i)
        many.append({QStringLiteral("person%1@example.com").arg(i), QStringLiteral("Person %1").arg(i)});
    // This recipient's name equals the address, so the chip already says everything and no address
    // line is added.
    many.append({QStringLiteral("same@example.com"), QStringLiteral("same@example.com")});
    payload.cc = many;
    make(payload);
    const QStringList chips = lineTexts(*card, QStringLiteral("recipientChip"));
    // One recipient in To and 31 in copy make 32 chips: nobody is folded into a count. One of them
    // needs no separate address, which leaves 31 address lines.
    ASSERT_EQ(chips.size(), 32);
    EXPECT_EQ(chips.first(), QStringLiteral("Ana Lopez"));
    EXPECT_EQ(chips.last(), QStringLiteral("same@example.com"));
    // Each name's address on its own line below it, not in a mail header's form; none twice.
    const QStringList addresses = lineTexts(*card, QStringLiteral("recipientAddress"));
    ASSERT_EQ(addresses.size(), 31);
    EXPECT_EQ(addresses.first(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(addresses.last(), QStringLiteral("person29@example.com"));
    EXPECT_TRUE(shows(*card, QStringLiteral("unverifiedWarning")));
    EXPECT_TRUE(shows(*card, QStringLiteral("placeholderWarning")));

    // Only the message's own status changes to sent; the payload still says pending and keeps both
    // flags. The warnings must therefore heed the message's status too.
    ChatMessage sent = cardMessage(QStringLiteral("e1"), MessageKind::emailProposal, payload, MessageStatus::sent);
    card->setMessage(sent, {});
    EXPECT_FALSE(shows(*card, QStringLiteral("unverifiedWarning")));
    EXPECT_FALSE(shows(*card, QStringLiteral("placeholderWarning")));
}

TEST_F(EmailCardTest, TheConfirmationThenTheApprove)
{
    EmailProposalPayload payload = mail();
    payload.recipientUnverified = true;
    make(payload);
    // Answers the next prompt without opening a dialog. The unverified recipient is what makes
    // Approve ask at all.
    ConfirmPrompt::setNextAnswer(false);
    click(card->approveButton());
    ASSERT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->message, QStringLiteral("Send to an unverified address?"));
    EXPECT_TRUE(ConfirmPrompt::lastQuestion()->informativeText.startsWith(QStringLiteral("ana@example.com isn't")));
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    // A declined question must leave the card idle, or the second click below would find it still
    // in flight and do nothing.
    EXPECT_FALSE(card->isInFlight());

    ConfirmPrompt::setNextAnswer(true);
    click(card->approveButton());
    const auto applies = actions.callsNamed(QStringLiteral("apply"));
    ASSERT_EQ(applies.size(), 1);
    // The flag tells the view model that the person accepted the unverified address. Without a
    // confirmation it is false, as the edited mail in the next test shows.
    EXPECT_TRUE(applies[0].flag) << "sent with the override";
}

TEST_F(EmailCardTest, AChangedEditFillsThePlaceholderAndIsStoredBeforeTheApprove)
{
    EmailProposalPayload payload = mail();
    payload.placeholderUnfilled = true;
    make(payload);
    // The last question is static and may remain from an earlier test, so it is cleared before
    // checking that no prompt appears.
    ConfirmPrompt::clearLastQuestion();
    click(card->editButton());
    EXPECT_TRUE(actions.isEditing(QStringLiteral("e1")));
    // The outer spaces check trimming: \"Friday at 1?\" is what gets stored.
    card->editor()->setPlainText(QStringLiteral("  Friday at 1?  "));
    click(card->approveButton());
    EXPECT_FALSE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(stored().body, QStringLiteral("Friday at 1?"));
    // Saving a changed body drops the placeholder flag altogether rather than setting it to false,
    // so the approve has nothing left to ask about.
    EXPECT_FALSE(stored().placeholderUnfilled.has_value());
    QStringList order;
    for (const auto &call : actions.calls)
        order << call.what;
    // The order matters: the update comes before the apply, so what is sent is the edited text.
    // The two \"editing\" calls are the editor opening and closing, and it closes before the apply
    // starts.
    EXPECT_EQ(order, (QStringList{"editing", "update", "editing", "apply"}));
    EXPECT_FALSE(actions.callsNamed(QStringLiteral("apply"))[0].flag);
}

TEST_F(EmailCardTest, ASecondApproveIsRefusedByTheCardAndByTheViewModelsRunningApply)
{
    make(mail());
    // The gate keeps the apply unfinished until the test completes it, which holds the card in its
    // in-flight state.
    actions.gate = Completion<bool>();
    click(card->approveButton());
    EXPECT_TRUE(card->isInFlight());
    EXPECT_FALSE(card->approveButton()->isEnabled());
    card->approve();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);

    // The row was rebuilt mid-send: a fresh card over the put-back pending copy.
    actions.running.insert(QStringLiteral("e1"));
    // This card has no memory of the first click and its message is still pending, so its disabled
    // buttons can come only from the view model's set of running applies. Without that check, a
    // row rebuilt during a send could send the mail twice.
    EmailCard rebuilt(*actions.message(QStringLiteral("e1")), &actions, services);
    ASSERT_TRUE(rebuilt.approveButton());
    EXPECT_FALSE(rebuilt.approveButton()->isEnabled());
    EXPECT_FALSE(rebuilt.editButton()->isEnabled());
    EXPECT_FALSE(rebuilt.rejectButton()->isEnabled());
    rebuilt.approve();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);

    actions.running.clear();
    // Lets the held apply finish and waits for the card to notice, so no send is left hanging when
    // the fixture is torn down.
    actions.gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return !card->isInFlight(); }));
}

// Once the mail has left the pending state, text still in the editor must not reach the stored
// payload. The editing mark in the view model must go too, not just the card's own editor.
TEST_F(EmailCardTest, AnEditorOpenWhenTheMailWentOutClosesWithoutWriting)
{
    for (ProposalStatus left : {ProposalStatus::executing, ProposalStatus::applied, ProposalStatus::rejected}) {
        make(mail());
        click(card->editButton());
        card->editor()->setPlainText(QStringLiteral("Too late"));
        publish(mail(left));
        EXPECT_FALSE(card->isEditing()) << rawValue(left).toStdString();
        EXPECT_FALSE(actions.isEditing(QStringLiteral("e1"))) << rawValue(left).toStdString();
        // This is the real proof that nothing was written: `publish` itself puts a payload with
        // the original body, so the body check below would not show an attempted write.
        EXPECT_TRUE(actions.callsNamed(QStringLiteral("update")).isEmpty()) << rawValue(left).toStdString();
        EXPECT_EQ(stored().body, QStringLiteral("Friday at noon?"));
        // The actions live through the whole loop, so their log is emptied to judge each status by
        // its own calls.
        actions.calls.clear();
    }
}

TEST_F(EmailCardTest, TheSenderRowAndItsMenu)
{
    struct Row
    {
        const char *name;
        std::optional<QList<IntegrationsStatusParsing::AccountStatus>> accounts;
        std::optional<QString> fromEmail;
        ProposalStatus status;
        std::optional<QString> shown;
        bool menu;
    };
    const auto work = account(QStringLiteral("k1"), QStringLiteral("mia@work.com"));
    const auto home = account(QStringLiteral("k2"), QStringLiteral("mia@home.com"), true);
    const auto stale = account(QStringLiteral("k3"), QStringLiteral("old@home.com"), false, QStringLiteral("revoked"));
    // The menu needs two active accounts and a mail that can still change. The primary account
    // wins over list order: home stands second and is shown first. Without accounts, the sender
    // named in the payload is shown, and without that there is no row.
    const std::vector<Row> rows{
        {"no accounts", std::nullopt, std::nullopt, ProposalStatus::pending, std::nullopt, false},
        {"the payload's sender alone", std::nullopt, QStringLiteral("me@x.com"), ProposalStatus::pending,
         QStringLiteral("me@x.com"), false},
        {"one account", QList{work}, std::nullopt, ProposalStatus::pending, QStringLiteral("mia@work.com"), false},
        {"primary first", QList{work, home}, std::nullopt, ProposalStatus::pending, QStringLiteral("mia@home.com"),
         true},
        {"an inactive account is no choice", QList{work, stale}, std::nullopt, ProposalStatus::pending,
         QStringLiteral("mia@work.com"), false},
        {"sent: shown, not chosen", QList{work, home}, std::nullopt, ProposalStatus::applied,
         QStringLiteral("mia@home.com"), false},
    };
    for (const Row &row : rows) {
        // Set before `make`, so the new card finds the accounts from the start.
        services->accounts = row.accounts;
        EmailProposalPayload payload = mail(row.status);
        payload.fromAccountEmail = row.fromEmail;
        make(payload);
        EXPECT_EQ(card->effectiveFromEmail(), row.shown) << row.name;
        EXPECT_EQ(shows(*card, QStringLiteral("fromRow")), row.shown.has_value()) << row.name;
        EXPECT_EQ(card->senderMenuButton() != nullptr, row.menu) << row.name;
    }
}

TEST_F(EmailCardTest, InEditTabGoesFromTheSenderToTheBodyToTheButtonsAsTheyStand)
{
    services->accounts = QList{account(QStringLiteral("k1"), QStringLiteral("mia@work.com")),
                               account(QStringLiteral("k2"), QStringLiteral("mia@home.com"), true)};
    make(mail());
    // Keyboard focus moves only within an active window, so the card is activated before the walk.
    ASSERT_TRUE(showActive(*card));
    click(card->editButton());
    QCoreApplication::processEvents();
    // Looked up after Edit was clicked, so that the walk starts from the button as it stands in
    // the editing layout.
    ASSERT_TRUE(card->senderMenuButton());
    const QList<QWidget *> stops = tabWalk(card->senderMenuButton(), [](QWidget *) { return false; });
    EXPECT_TRUE(stops.contains(card->editor()));
    EXPECT_TRUE(stops.contains(card->approveButton()));
    // The starting button is put in front of the stops, so the first step away from the sender is
    // checked for order as well.
    const std::optional<std::string> wrong
        = outOfReadingOrder(QList<QWidget *>{card->senderMenuButton()} + stops, *card);
    // The message after the check is evaluated only when the check fails, that is, when `wrong`
    // holds a value, so reading it there is valid.
    EXPECT_FALSE(wrong) << *wrong;
    EXPECT_TRUE(test::accessiblePressOpensMenu(*card->senderMenuButton())) << "a screen reader's press opens it";
}

// Follows two quick changes of sender. Each choice is written to the payload and handed back with
// `publish`, as a view model would do, and the held signature answers are then released together.
TEST_F(EmailCardTest, ChoosingASenderClearsTheSignatureAndOnlyTheNewestFetchShows)
{
    services->accounts = QList{account(QStringLiteral("k1"), QStringLiteral("mia@work.com"), true),
                               account(QStringLiteral("k2"), QStringLiteral("mia@home.com")),
                               account(QString(), QStringLiteral("mia@old.com"))};
    // The first signature is filed under an account key, the second under an address, because the
    // third account has an empty key and is looked up by its address instead.
    services->signatures = {{QStringLiteral("k2"), QStringLiteral("<p>Home Mia</p>")},
                            {QStringLiteral("mia@old.com"), QStringLiteral("<p>Old Mia</p>")}};
    services->holdSignatures = true;
    make(mail());
    // The stored \"<b>Mia</b>\" is shown as plain text, without its tags.
    EXPECT_EQ(card->effectiveSignatureText(), QStringLiteral("Mia"));
    EXPECT_TRUE(services->signatureRequests.isEmpty()) << "a stored signature is not fetched";

    card->selectFromAccount(services->accounts->at(1));
    EXPECT_EQ(stored().fromAccountKey, QStringLiteral("k2"));
    EXPECT_EQ(stored().fromAccountEmail, QStringLiteral("mia@home.com"));
    // The stored signature belonged to the previous sender. Were it kept, the new account's mail
    // would carry the wrong signature, and the card would not fetch the right one.
    EXPECT_FALSE(stored().signatureHtml.has_value());
    publish(stored());
    card->selectFromAccount(services->accounts->at(2));
    publish(stored());
    EXPECT_FALSE(stored().fromAccountKey.has_value()) << "an empty key is none";
    EXPECT_EQ(services->signatureRequests, (QStringList{"k2", "mia@old.com"}));

    // The older fetch answers last: its signature is dropped.
    services->releaseSignatures();
    // Waits until a signature shows; the further round of events after it gives the superseded
    // answer its chance to overwrite the result, so the check below can catch that.
    ASSERT_TRUE(processEventsUntil([&] { return card->effectiveSignatureText().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(card->effectiveSignatureText(), QStringLiteral("Old Mia"));
}

TEST_F(EmailCardTest, TheDefaultSignatureIsFetchedOncePerCard)
{
    // With no account chosen the request is made with an empty key, which stands for the default
    // signature. The markup checks the conversion to text: the entity becomes a space and the
    // break a new line.
    services->signatures = {{QString(), QStringLiteral("Mia&nbsp;Park<br>VP")}};
    EmailProposalPayload payload = mail();
    payload.signatureHtml.reset();
    make(payload);
    ASSERT_TRUE(processEventsUntil([&] { return card->effectiveSignatureText().has_value(); }));
    EXPECT_EQ(card->effectiveSignatureText(), QStringLiteral("Mia Park\nVP"));
    payload.body = QStringLiteral("Changed");
    // Two more publishes, one with a changed body and one that changes nothing. Neither may ask
    // again, so the list below holds a single entry, the empty key.
    publish(payload);
    publish(payload);
    EXPECT_EQ(services->signatureRequests, QStringList{QString()});

    // A stored signature of tags alone shows no row and starts no fetch.
    services->signatureRequests.clear();
    // A value that is present but has no visible text. The fetch depends on whether a signature is
    // stored, while the row depends on whether any text is left, so neither happens here.
    payload.signatureHtml = QStringLiteral("<div>&nbsp;</div>");
    make(payload);
    EXPECT_FALSE(card->effectiveSignatureText());
    EXPECT_FALSE(shows(*card, QStringLiteral("signatureRow")));
    EXPECT_TRUE(services->signatureRequests.isEmpty());
}

TEST_F(EmailCardTest, TheFooterFollowsTheSwitchAtTheNextDrawing)
{
    make(mail());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("footerRow")), QStringList{QStringLiteral("Sent by Ondi")});
    // The card is not told about the switch. Publishing the same mail makes it draw again, and
    // that is when the new value takes effect.
    services->footer = false;
    publish(mail());
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("footerRow")).isEmpty());
}

TEST_F(EmailCardTest, AnUnreadablePayloadShowsTheFrameAndNoActions)
{
    const ChatMessage message
        = withRawPayload(cardMessage(QStringLiteral("e1"), MessageKind::emailProposal, mail()), QByteArray("[]"));
    EmailCard shown(message, &actions, services);
    EXPECT_EQ(eyebrowStatus(shown), QStringLiteral("REVIEW"));
    EXPECT_EQ(labelTexts(shown, QStringLiteral("subject")), QStringList{QStringLiteral("(no subject)")});
    EXPECT_TRUE(shown.findChildren<CardButton *>().isEmpty());
    EXPECT_FALSE(shows(shown, QStringLiteral("toRow")));
}

namespace {

// A pending message outside a thread. The target and the display name differ, so a test can tell
// which of them the card shows.
SlackProposalPayload slackPayload(ProposalStatus status = ProposalStatus::pending)
{
    SlackProposalPayload payload;
    payload.target = QStringLiteral("Ana Lopez");
    payload.displayName = QStringLiteral("#general");
    payload.body = QStringLiteral("@ana can you look?");
    payload.status = status;
    return payload;
}

// The Slack counterpart of the e-mail fixture, with messages made under the id s1. Its cards are
// never shown, so its tests look at whether a part was explicitly hidden, which is settled without
// a window on screen.
class SlackCardTest : public ::testing::Test
{
protected:
    SlackCardTest()
    {
        // Ana is the sole member of the directory, so \"@ana\" is a mention while \"@bo\" stays
        // ordinary text.
        services->directory = {{QStringLiteral("U1"), QStringLiteral("ana"), QStringLiteral("Ana Lopez"), std::nullopt,
                                std::nullopt, 1, false}};
    }
    SlackCard &make(const SlackProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("s1"), MessageKind::slackProposal, payload);
        actions.put(message);
        card = std::make_unique<SlackCard>(message, &actions, services);
        return *card;
    }
    void publish(const SlackProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("s1"), MessageKind::slackProposal, payload);
        actions.put(message);
        card->setMessage(message, {});
    }

    RecordingCardActions actions;
    std::shared_ptr<ScriptedCardServices> services = std::make_shared<ScriptedCardServices>();
    std::unique_ptr<SlackCard> card;
};

} // namespace

TEST_F(SlackCardTest, HeadAndOutcomes)
{
    struct Row
    {
        ProposalStatus status;
        bool reply;
        QString label;
        QString word;
        QStringList buttons;
        QString applied;
    };
    const std::vector<Row> rows{
        {ProposalStatus::pending, false, "SLACK", "REVIEW BEFORE SENDING", {"Approve & send", "Edit", "Discard"}, {}},
        {ProposalStatus::applied, false, "SLACK", "SENT", {}, "Message sent"},
        {ProposalStatus::applied, true, "SLACK REPLY", "SENT", {}, "Reply sent"},
        {ProposalStatus::failed, false, "SLACK", "FAILED", {"Retry"}, {}},
        {ProposalStatus::rejected, false, "SLACK", "DISCARDED", {}, {}},
    };
    for (const Row &row : rows) {
        SlackProposalPayload payload = slackPayload(row.status);
        // The thread timestamp makes it a reply, as the thread id does for a mail.
        if (row.reply)
            payload.threadTs = QStringLiteral("17.1");
        make(payload);
        const std::string name = rawValue(row.status).toStdString();
        EXPECT_EQ(eyebrowLabel(*card), row.label) << name;
        EXPECT_EQ(eyebrowStatus(*card), row.word) << name;
        QStringList buttons;
        for (CardButton *button : card->findChildren<CardButton *>())
            buttons << button->text();
        EXPECT_EQ(buttons, row.buttons) << name;
        if (!row.applied.isEmpty()) {
            EXPECT_TRUE(labelTexts(*card).contains(row.applied)) << name;
        }
        EXPECT_EQ(card->skin()->isRejected(), row.status == ProposalStatus::rejected) << name;
    }
}

TEST_F(SlackCardTest, MentionsOfDirectoryMembersAreTintedAndReadOncePerBody)
{
    make(slackPayload());
    ASSERT_TRUE(processEventsUntil([&] { return !card->mentionSpans().isEmpty(); }));
    // The end is exclusive: \"@ana\" takes characters 0 to 3, so its range is 0 to 4.
    EXPECT_EQ(card->mentionSpans(), (QList<SlackMentionTagger::CharacterRange>{{0, 4}}));
    EXPECT_TRUE(card->highlightedBody().startsWith(QStringLiteral("<span style=")));
    EXPECT_TRUE(card->highlightedBody().endsWith(QStringLiteral(" can you look?")));

    // A status change keeps the body: no second read.
    publish(slackPayload(ProposalStatus::executing));
    QCoreApplication::processEvents();
    EXPECT_EQ(services->directoryReads, 1);

    SlackProposalPayload changed = slackPayload();
    // Mixes markup characters, an unknown name and a known one, to check that positions and
    // escaping do not disturb each other.
    changed.body = QStringLiteral("<b>@bo</b> & @ana");
    publish(changed);
    ASSERT_TRUE(processEventsUntil([&] { return services->directoryReads == 2; }));
    QCoreApplication::processEvents();
    // Positions count in the raw body: the tags and \"@bo\" take 0 to 9, a space, the ampersand
    // and a space take 10 to 12, and \"@ana\" starts at 13. Counting in the escaped text would
    // give a later start.
    EXPECT_EQ(card->mentionSpans(), (QList<SlackMentionTagger::CharacterRange>{{13, 17}}));
    // The text around a mention is escaped while the tint's own tag is not, so a body cannot bring
    // markup of its own into the label.
    EXPECT_TRUE(card->highlightedBody().startsWith(QStringLiteral("&lt;b&gt;@bo&lt;/b&gt; &amp; <span")));

    SlackProposalPayload empty = slackPayload();
    // Must clear the earlier spans as well as skip the read, since the old ranges would point past
    // the end of the empty text.
    empty.body.clear();
    publish(empty);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->mentionSpans().isEmpty());
    EXPECT_EQ(services->directoryReads, 2) << "an empty body reads no directory";
}

TEST_F(SlackCardTest, EditThenApproveStoresTheTrimmedTextFirst)
{
    make(slackPayload());
    click(card->editButton());
    EXPECT_EQ(card->editor()->toPlainText(), QStringLiteral("@ana can you look?"));
    EXPECT_EQ(actions.callsNamed(QStringLiteral("editBegan")).size(), 1);
    // Only white space, so nothing would remain after trimming. Both the button and a direct
    // `approve` must refuse it.
    card->editor()->setPlainText(QStringLiteral(" \n"));
    EXPECT_FALSE(card->approveButton()->isEnabled());
    card->approve();
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());
    card->editor()->setPlainText(QStringLiteral("  @ana please look \n"));
    click(card->approveButton());
    QStringList order;
    for (const auto &call : actions.calls)
        order << call.what;
    // \"editBegan\" is recorded right after editing starts. As with the mail, the trimmed text is
    // stored and the editor closed before the apply begins.
    EXPECT_EQ(order, (QStringList{"editing", "editBegan", "update", "editing", "apply"}));
    const auto stored
        = ProposalPayloadKinds::decodeAs<SlackProposalPayload>(*actions.message(QStringLiteral("s1"))->payload);
    EXPECT_EQ(stored->body, QStringLiteral("@ana please look"));
}

TEST_F(SlackCardTest, AnOpenEditorClosesOnceTheMessageIsDecidedAndStaysThroughAFailure)
{
    // A failed message can still be changed and retried, so its editor stays open, whereas the
    // other three states close it without saving. Failed comes last, so the editing mark it leaves
    // behind does not carry into another pass.
    for (ProposalStatus next :
         {ProposalStatus::executing, ProposalStatus::applied, ProposalStatus::rejected, ProposalStatus::failed}) {
        const std::string name = rawValue(next).toStdString();
        make(slackPayload());
        click(card->editButton());
        card->editor()->setPlainText(QStringLiteral("Too late"));
        publish(slackPayload(next));
        const bool open = next == ProposalStatus::failed;
        EXPECT_EQ(card->isEditing(), open) << name;
        EXPECT_EQ(actions.isEditing(QStringLiteral("s1")), open) << name;
        EXPECT_TRUE(actions.callsNamed(QStringLiteral("update")).isEmpty()) << name;
        actions.calls.clear();
    }
}

TEST_F(SlackCardTest, TheQuotedPreviewOpensAndCloses)
{
    SlackProposalPayload payload = slackPayload();
    payload.threadTs = QStringLiteral("17.1");
    make(payload);
    EXPECT_TRUE(shows(*card, QStringLiteral("replyingInThread")));
    // With no preview text the row still says that the message replies in a thread, but there is
    // no toggle.
    EXPECT_FALSE(card->findChild<QAbstractButton *>(QStringLiteral("previewToggle"))) << "nothing to expand";

    payload.replyPreview = QStringLiteral("Can someone check the deploy?");
    publish(payload);
    click(card->findChild<QAbstractButton *>(QStringLiteral("previewToggle")));
    EXPECT_TRUE(shows(*card, QStringLiteral("replyPreview")));
    // A publish keeps it open.
    publish(payload);
    // Whether the quote is open is the card's own state, not part of the payload, so a redraw has
    // to carry it over.
    EXPECT_TRUE(shows(*card, QStringLiteral("replyPreview")));
    // Looked up afresh, because the publish in between may have replaced the toggle found earlier.
    click(card->findChild<QAbstractButton *>(QStringLiteral("previewToggle")));
    EXPECT_FALSE(shows(*card, QStringLiteral("replyPreview")));
}

TEST_F(SlackCardTest, ThePayloadCacheIsEmptiedWholePastTwoHundred)
{
    // The cache is static and shared by Slack cards across tests, so the count has to start from
    // empty.
    SlackCard::clearPayloadCache();
    for (int i = 0; i < 201; ++i) {
        const ChatMessage message
            = cardMessage(QStringLiteral("s%1").arg(i), MessageKind::slackProposal, slackPayload());
        SlackCard shown(message, nullptr, services);
    }
    // The limit is tested before a new entry is added. The 201st card finds 200 entries, which is
    // not past the limit, and adds its own. The next finds 201, empties the cache and adds itself,
    // leaving 1.
    EXPECT_EQ(SlackCard::payloadCacheSize(), 201);
    SlackCard one(cardMessage(QStringLiteral("extra"), MessageKind::slackProposal, slackPayload()), nullptr, services);
    EXPECT_EQ(SlackCard::payloadCacheSize(), 1);
}

namespace {

// Builds a Gmail change for one message by default. Giving a thread makes the scope the entire
// conversation, however many ids are listed.
GmailModifyProposalPayload change(ProposalStatus status, GmailModifyProposalPayload::Action action,
                                  QStringList ids = {QStringLiteral("a")}, std::optional<QString> thread = std::nullopt)
{
    GmailModifyProposalPayload payload;
    payload.action = action;
    payload.messageIds = std::move(ids);
    payload.threadId = std::move(thread);
    payload.summary = QStringLiteral("Archive the newsletter");
    payload.status = status;
    return payload;
}

} // namespace

TEST(GmailModifyCard, WhatEachStateShows)
{
    using A = GmailModifyProposalPayload::Action;
    struct Row
    {
        const char *name;
        GmailModifyProposalPayload payload;
        QString word;
        QString scope;
        QStringList buttons;
        QString outcome;
    };
    // The number in the outcome comes from the reported count, not from the ids: with a count of 2
    // it reads \"Marked 2 read\", and without one just \"Marked read\", even though the scope line
    // still counts the ids.
    GmailModifyProposalPayload counted = change(ProposalStatus::applied, A::markRead, {"a", "b"});
    counted.modifiedCount = 2;
    // An error on a change that is still pending is shown beside the buttons instead of moving the
    // card to FAILED, so the person can approve again.
    GmailModifyProposalPayload erred = change(ProposalStatus::pending, A::archive);
    erred.errorMessage = QStringLiteral("Too many Gmail actions — try again in a minute.");
    const std::vector<Row> rows{
        {"pending",
         change(ProposalStatus::pending, A::archive),
         "REVIEW BEFORE APPLYING",
         "Archive · 1 message",
         {"Approve", "Discard"},
         {}},
        {"thread",
         change(ProposalStatus::pending, A::markUnread, {"a", "b", "c"}, QStringLiteral("t")),
         "REVIEW BEFORE APPLYING",
         "Mark as unread · Entire conversation",
         {"Approve", "Discard"},
         {}},
        {"no ids",
         change(ProposalStatus::executing, A::archive, {}),
         "APPLYING…",
         "Archive · 0 messages",
         {},
         "Talking to Gmail…"},
        {"counted", counted, "DONE", "Mark as read · 2 messages", {}, "Marked 2 read"},
        {"uncounted",
         change(ProposalStatus::applied, A::markRead),
         "DONE",
         "Mark as read · 1 message",
         {},
         "Marked read"},
        {"failed", change(ProposalStatus::failed, A::archive), "FAILED", "Archive · 1 message", {"Retry"}, {}},
        {"error while pending",
         erred,
         "REVIEW BEFORE APPLYING",
         "Archive · 1 message",
         {"Approve", "Discard"},
         "Too many Gmail actions — try again in a minute."},
        {"discarded",
         change(ProposalStatus::rejected, A::archive),
         "DISCARDED",
         "Archive · 1 message",
         {},
         "Discarded"},
    };
    for (const Row &row : rows) {
        RecordingCardActions actions;
        GmailModifyCard card(cardMessage(QStringLiteral("g1"), MessageKind::gmailModifyProposal, row.payload),
                             &actions);
        EXPECT_EQ(eyebrowStatus(card), row.word) << row.name;
        EXPECT_EQ(labelTexts(card, QStringLiteral("scopeText")), QStringList{row.scope}) << row.name;
        QStringList buttons;
        for (CardButton *button : card.findChildren<CardButton *>())
            buttons << button->text();
        EXPECT_EQ(buttons, row.buttons) << row.name;
        // Rows without an outcome skip this check: an empty text there means that none is
        // expected, and the test does not search for one.
        if (!row.outcome.isEmpty()) {
            EXPECT_TRUE(labelTexts(card).contains(row.outcome)) << row.name;
        }
    }
    // An empty object parses as JSON but lacks the fields the card needs, so it counts as
    // unreadable. The card falls back to a general summary and hides the scope, and it must also
    // cope with having no actions.
    const ChatMessage unreadable = withRawPayload(cardMessage(QStringLiteral("g1"), MessageKind::gmailModifyProposal,
                                                              change(ProposalStatus::pending, A::archive)),
                                                  QByteArray("{}"));
    GmailModifyCard bare(unreadable, nullptr);
    EXPECT_EQ(eyebrowStatus(bare), QStringLiteral("REVIEW"));
    EXPECT_EQ(labelTexts(bare, QStringLiteral("summary")), QStringList{QStringLiteral("Gmail change")});
    EXPECT_FALSE(shows(bare, QStringLiteral("scopeRow")));
}

TEST(GmailModifyCard, ApproveTwiceStartsOneApply)
{
    RecordingCardActions actions;
    // Keeps the first apply running, so the second approve arrives while the card is in flight.
    actions.gate = Completion<bool>();
    GmailModifyCard card(cardMessage(QStringLiteral("g1"), MessageKind::gmailModifyProposal,
                                     change(ProposalStatus::pending, GmailModifyProposalPayload::Action::archive)),
                         &actions);
    click(card.approveButton());
    // The button is already disabled by now, so the method is called directly to test the card's
    // own guard.
    card.approve();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
    EXPECT_FALSE(card.approveButton()->isEnabled());
    EXPECT_FALSE(card.rejectButton()->isEnabled());
    // The apply is finished and awaited while the card still exists, because both are local to
    // this test.
    actions.gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return !card.isInFlight(); }));
}

TEST(SentPill, Labels)
{
    // Locale and time zone are passed in, so the expected times do not depend on the machine that
    // runs the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone zone("America/New_York");
    struct Row
    {
        const char *name;
        std::optional<QByteArray> payload;
        QString label;
    };
    // 2026-01-10 20:07 UTC is 15:07 in New York; 14:07 UTC is 9:07.
    const qint64 afternoon = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)
                                 .secsTo(QDateTime(QDate(2026, 1, 10), QTime(20, 7), Qt::UTC));
    // `sentAt` is a number of seconds since the start of 2001 in UTC. The afternoon lies 9140 days
    // and 72420 seconds after it, which gives 789768420. Six hours less gives the morning row.
    const auto json = [](const char *channel, qint64 at) {
        return QStringLiteral(R"({"channel":"%1","recipient":"Mia","sentAt":%2})")
            .arg(QLatin1String(channel))
            .arg(at)
            .toUtf8();
    };
    // A payload whose time is text fails as a whole: even its valid recipient and channel are not
    // used, and the label is the same as without a payload.
    const std::vector<Row> rows{
        {"no payload", std::nullopt, "Delivered"},
        {"a date written as text", QByteArray(R"({"channel":"slack","recipient":"Mia","sentAt":"2026-01-10"})"),
         "Delivered"},
        {"slack afternoon", json("slack", afternoon), "Delivered to Mia · Slack · 3:07 PM"},
        {"assistant morning", json("assistant", afternoon - 6 * 3600), "Delivered to Mia · Ondi · 9:07 AM"},
        {"sms", json("sms", afternoon), "Delivered to Mia · SMS · 3:07 PM"},
    };
    for (const Row &row : rows) {
        // The message's creation time is the current time, so a correct label can get its fixed
        // time only from the payload.
        ChatMessage message(QStringLiteral("p"), QStringLiteral("t1"), MessageRole::assistant, QString(),
                            MessageStatus::sent, QDateTime::currentDateTimeUtc(), {}, std::nullopt, std::nullopt,
                            MessageKind::sent, row.payload);
        EXPECT_EQ(SentPill::label(message, english, zone), row.label) << row.name;
    }
}

TEST(ExternalReplyCard, StampsAndOnlyWebSourceLinks)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    ExternalReplyPayload reply;
    reply.channel = ThreadChannel::slack;
    reply.senderName = QStringLiteral("Jane");
    reply.externalTs = QStringLiteral("17.1");
    ChatMessage message = cardMessage(QStringLiteral("x"), MessageKind::externalReply, reply);
    message.createdAt = QDateTime(QDate(2026, 1, 10), QTime(15, 42), Qt::UTC);
    // The thread's person and channel differ from those of the reply, which makes visible whether
    // a label came from the payload or from the thread.
    ChatSession thread;
    thread.recipientName = QStringLiteral("Ana");
    thread.channel = ThreadChannel::email;
    // Upper-cased before comparing, so the test fixes the words and their order but not their
    // case.
    EXPECT_EQ(ExternalReplyCard::stampLabel(message, thread, english, utc).toUpper(),
              QStringLiteral("JANE · SLACK REPLY · 3:42 PM"));
    // Without a readable payload the name and channel come from the thread, while the time still
    // comes from the message. With an empty thread too, general words take their place.
    const ChatMessage broken = withRawPayload(message, QByteArray("not json"));
    EXPECT_EQ(ExternalReplyCard::stampLabel(broken, thread, english, utc).toUpper(),
              QStringLiteral("ANA · EMAIL REPLY · 3:42 PM"));
    EXPECT_EQ(ExternalReplyCard::stampLabel(broken, {}, english, utc).toUpper(),
              QStringLiteral("REPLY · ONDI REPLY · 3:42 PM"));

    struct Row
    {
        const char *name;
        std::optional<QString> link;
        bool offered;
    };
    // A link is offered only if it is http or https and names a host. The others include schemes
    // that would run script, open a local file or start another program, and a web address with an
    // empty host.
    const std::vector<Row> rows{
        {"https", QStringLiteral("https://acme.slack.com/archives/C1/p17"), true},
        {"http", QStringLiteral("http://mail.example.com/x"), true},
        {"empty", QString(), false},
        {"absent", std::nullopt, false},
        {"javascript", QStringLiteral("javascript:alert(1)"), false},
        {"file", QStringLiteral("file:///etc/passwd"), false},
        {"app scheme", QStringLiteral("slack://channel?id=C1"), false},
        {"no host", QStringLiteral("https:///x"), false},
        {"not a URL", QStringLiteral("ht tp://x y"), false},
    };
    RecordingOpener opener;
    // Catches what the cards open, so no browser starts. The recorder is declared first and so
    // outlives the override that points to it.
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    for (const Row &row : rows) {
        reply.sourceLink = row.link;
        ExternalReplyCard card(cardMessage(QStringLiteral("x"), MessageKind::externalReply, reply), thread);
        EXPECT_EQ(card.linkButton() != nullptr, row.offered) << row.name;
        if (!card.linkButton())
            continue;
        // The button names the reply's channel and not the link's host: the http row points to a
        // mail host and still reads Slack.
        EXPECT_EQ(card.linkButton()->text(), QStringLiteral("VIEW IN SLACK ↗")) << row.name;
        card.linkButton()->click();
        ASSERT_FALSE(opener.opened.isEmpty()) << row.name;
        // The recorder collects over all rows, so just the last entry belongs to this one. The
        // check before it makes sure there is an entry to read.
        EXPECT_EQ(opener.opened.last(), QUrl(*row.link)) << row.name;
    }
}

namespace {

// Three candidates, of which the middle one alone is from Slack, so a test can count exactly one
// Slack glyph. The picked index counts from 0 and is left out when nothing was chosen.
ReplyTargetPickerPayload picker(ReplyTargetPickerPayload::PickerStatus status,
                                std::optional<qint64> picked = std::nullopt)
{
    ReplyTargetPickerPayload payload;
    payload.status = status;
    payload.pickedIndex = picked;
    for (int i = 0; i < 3; ++i) {
        ReplyTargetPickerPayload::Candidate candidate;
        candidate.id = QStringLiteral("c%1").arg(i);
        candidate.channel
            = i == 1 ? ReplyTargetPickerPayload::Channel::slack : ReplyTargetPickerPayload::Channel::gmail;
        candidate.contactDisplay = QStringLiteral("Contact %1").arg(i);
        candidate.subjectOrPreview = QStringLiteral("Subject %1").arg(i);
        candidate.threadRef = QStringLiteral("ref%1").arg(i);
        payload.candidates.append(candidate);
    }
    return payload;
}

} // namespace

// A thread holds several cards with the same buttons: each card is a group named for what it acts on,
// and each of its buttons is described by it, the ones its editor brings too.
TEST(MessageRowCards, EachCardIsAGroupNamedForWhatItActsOnAndItsButtonsSayIt)
{
    const struct
    {
        ChatMessage message;
        QString context;
    } rows[] = {
        {cardMessage(QStringLiteral("e1"), MessageKind::emailProposal, mail()),
         QStringLiteral("Email to Ana Lopez: Lunch")},
        {cardMessage(QStringLiteral("s1"), MessageKind::slackProposal, slackPayload()),
         QStringLiteral("Slack message to #general")},
    };
    for (const auto &row : rows) {
        RecordingCardActions actions;
        // Goes through a whole message row rather than a bare card, so the card is the one the
        // thread itself would build for this kind of message.
        const std::unique_ptr<MessageRow> shown = shownCardRow(actions, row.message);
        QWidget *card = shown->bodyContent();
        ASSERT_NE(card, nullptr) << row.context.toStdString();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(card);
        EXPECT_EQ(node->role(), QAccessible::Grouping) << row.context.toStdString();
        EXPECT_EQ(node->text(QAccessible::Name), row.context);

        // Run once before and once during editing. Hidden buttons are skipped, and the description
        // need only begin with the card's name, so a button may add words of its own.
        const auto described = [&](const char *when) {
            for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
                if (button->isVisibleTo(card)) {
                    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)
                                    ->text(QAccessible::Description)
                                    .startsWith(row.context))
                        << row.context.toStdString() << ", " << when << ": " << button->objectName().toStdString();
                }
            }
        };
        described("under review");
        // The button is first sought by its object name and, failing that, by its text, so both
        // kinds of card can go through the same loop.
        auto *edit = card->findChild<CardButton *>(QStringLiteral("cardEdit"));
        if (!edit) {
            for (CardButton *button : card->findChildren<CardButton *>()) {
                if (button->text() == QStringLiteral("Edit"))
                    edit = button;
            }
        }
        ASSERT_NE(edit, nullptr) << row.context.toStdString();
        edit->click();
        QCoreApplication::processEvents();
        // The buttons are collected anew inside the lambda, so those that came with the editor are
        // checked too.
        described("editing");
    }
}

TEST(ReplyTargetPickerCard, RowsFollowTheStatus)
{
    using S = ReplyTargetPickerPayload::PickerStatus;
    struct Row
    {
        const char *name;
        ReplyTargetPickerPayload payload;
        QString word;
        bool enabled;
        bool none;
        int checked; // -1: none
    };
    // Rows can be chosen only while the picker is pending. A mark follows the stored index and not
    // the status, so a picker dismissed after a pick still shows which one it was; -1 matches no
    // row.
    const std::vector<Row> rows{
        {"pending", picker(S::pending), "PICK ONE", true, true, -1},
        {"picked", picker(S::picked, 1), "PICKED", false, false, 1},
        {"dismissed", picker(S::dismissed), "DISMISSED", false, false, -1},
        {"dismissed after a pick", picker(S::dismissed, 2), "DISMISSED", false, false, 2},
    };
    for (const Row &row : rows) {
        RecordingCardActions actions;
        ReplyTargetPickerCard card(cardMessage(QStringLiteral("r1"), MessageKind::replyTargetPicker, row.payload),
                                   &actions);
        EXPECT_EQ(eyebrowStatus(card), row.word) << row.name;
        ASSERT_EQ(card.rows().size(), 3) << row.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(card.rows()[i]->isEnabled(), row.enabled) << row.name << " row " << i;
            // The mark is created only on the chosen row, so its mere presence is the test.
            EXPECT_EQ(card.rows()[i]->findChild<QLabel *>(QStringLiteral("pickedMark")) != nullptr, i == row.checked)
                << row.name << " row " << i;
        }
        EXPECT_EQ(card.noneButton() != nullptr, row.none) << row.name;
    }
    EXPECT_TRUE(ReplyTargetPickerCard(
                    cardMessage(QStringLiteral("r1"), MessageKind::replyTargetPicker, picker(S::pending)), nullptr)
                    .findChildren<QWidget *>(QStringLiteral("slackGlyph"))
                    .size()
                == 1);
}

TEST(ReplyTargetPickerCard, APickAndADismissalGoToTheViewModel)
{
    RecordingCardActions actions;
    ReplyTargetPickerCard card(cardMessage(QStringLiteral("r1"), MessageKind::replyTargetPicker,
                                           picker(ReplyTargetPickerPayload::PickerStatus::pending)),
                               &actions);
    click(card.rows()[1]);
    click(card.noneButton());
    // The whole log is compared, so a further call would fail the test. The pick carries the row's
    // index, 1, and the dismissal goes out as an ordinary reject.
    EXPECT_EQ(actions.calls,
              (QList<RecordingCardActions::Call>{{QStringLiteral("pick"), QStringLiteral("r1"), false, 1},
                                                 {QStringLiteral("reject"), QStringLiteral("r1")}}));

    ReplyTargetPickerPayload empty = picker(ReplyTargetPickerPayload::PickerStatus::pending);
    // With no candidates there is nothing to pick, yet the way to dismiss the card must remain.
    empty.candidates.clear();
    ReplyTargetPickerCard none(cardMessage(QStringLiteral("r2"), MessageKind::replyTargetPicker, empty), &actions);
    EXPECT_TRUE(none.rows().isEmpty());
    EXPECT_TRUE(none.noneButton());
}

TEST(ReplyTargetPickerCard, RelativeTimes)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime now(QDate(2026, 1, 10), QTime(15, 0), Qt::UTC);
    struct Row
    {
        const char *name;
        std::optional<QString> iso;
        std::optional<QString> shown;
    };
    // Hours are cut off, not rounded: from 11:59:59.250 to 15:00 is just over three hours, while
    // from 12:00:00.250 it is a quarter second short of three and reads 2. A time without a zone
    // gives nothing, since its distance from now cannot be known.
    const std::vector<Row> rows{
        {"with a fraction", QStringLiteral("2026-01-10T11:59:59.250Z"), QStringLiteral("3 hr. ago")},
        {"a whole hour not yet passed", QStringLiteral("2026-01-10T12:00:00.250Z"), QStringLiteral("2 hr. ago")},
        {"without", QStringLiteral("2026-01-08T15:00:00+00:00"), QStringLiteral("2 days ago")},
        {"malformed", QStringLiteral("yesterday"), std::nullopt},
        {"no zone", QStringLiteral("2026-01-10T12:00:00"), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ReplyTargetPickerCard::relativeTime(row.iso, now, english, utc), row.shown) << row.name;
}
