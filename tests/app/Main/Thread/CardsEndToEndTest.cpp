// The thread's cards over the chat view model, the application's plugins and the stand-in backend:
// a reply's tags become cards in a bound pane, and what the user presses there reaches the provider.

#include "app/Chat/ChatSyncService.h"
#include "app/Main/Thread/BookingLinkPreview.h"
#include "app/Main/Thread/Cards/BrowserHandoffCard.h"
#include "app/Main/Thread/Cards/CalendarCard.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/EmailCard.h"
#include "app/Main/Thread/Cards/HandoffLiveView.h"
#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "app/Main/Thread/MessageCard.h"
#include "app/Main/Thread/MessageRow.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Thread/ThreadPaneBinder.h"
#include "tests/app/Chat/ChatEndToEndFixture.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/ActiveWindow.h"
#include "tools/devbackend/BookingRoutes.h"
#include "tools/devbackend/CalendarRoutes.h"
#include "tools/devbackend/HandoffRoutes.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/ActivitySpinner.h"
#include "ui/ConfirmPrompt.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Cards are looked up by message id rather than kept, because binding again or redrawing can
// replace them. A test that presses something first lets a scripted reply settle, then binds a
// pane, fetches the card, presses, and runs the loop until the message in the view model has the
// expected status. What the backend recorded is compared after that.
class CardsEndToEnd : public ChatViewModelMailEndToEnd
{
protected:
    // Signed in: the account's first policy fetch has ended, so cards of gated kinds take presses.
    CardsEndToEnd() { waitForTask(policy.store.refresh()); }
    // The prepared answer is static, so it would outlive the test that set it and reply to a
    // prompt raised in a later one.
    ~CardsEndToEnd() override { ConfirmPrompt::setNextAnswer(std::nullopt); }

    // A window with a pane bound to the view model, as the main window builds it; a second call
    // throws the first away, as a rebuilt row would.
    ThreadPane &bindPane()
    {
        // Assigning here destroys the window of an earlier call together with its child widgets. A
        // card pointer fetched before a second call must not be used after it; fetch the card
        // again by its message id.
        window = std::make_unique<QWidget>();
        window->resize(1000, 900);
        pane = ThreadPaneBinder::createPane(vm(), window.get());
        pane->resize(window->size());
        window->show();
        return *pane;
    }

    // The card of that message, once its row is drawn.
    template <typename Card>
    Card *card(const QString &messageId, int limitMs = 5000)
    {
        // Overwritten on each turn of the loop, so a card found in a row that has since gone is
        // not handed out.
        Card *found = nullptr;
        pane->setRevealRequest(messageId);
        processEventsUntil(
            [&] {
                // Runs before the lookup, so that findChild does not return a part that is already
                // waiting for its deletion.
                flushDeletes();
                if (!pane->visibleEntryIds().contains(messageId))
                    pane->loadEarlier();
                // The reveal scrolls on the clock.
                if (const auto next = clock.clock.nextWake(std::chrono::seconds(1)))
                    clock.clock.advance(*next);
                // The row is null until the pane has drawn it. findChild also matches subclasses,
                // which lets a test ask for MessageCard when the concrete kind does not matter.
                MessageRow *row = pane->row(messageId);
                found = row ? row->findChild<Card *>() : nullptr;
                return found != nullptr;
            },
            limitMs);
        // An ASSERT cannot be used in a function that returns a value, so a miss is recorded here
        // and null is returned; the caller has to check the pointer before using it.
        EXPECT_TRUE(found) << "no card for " << messageId.toStdString();
        return found;
    }

    // Gets its card the long way: the backend is scripted to stream one answer holding the tag, a
    // user message is typed, and the reply is searched once it has settled. The pending filter
    // matters when a test asks twice: the first event is already applied by then, so the second
    // one is returned.
    ChatMessage calendarCard(const QString &tag)
    {
        db::scriptGatewayAnswers(
            backend,
            {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Booked.\n") + tag)}, {db::Sse::done()}})});
        EXPECT_TRUE(type(QStringLiteral("book it")));
        EXPECT_TRUE(settle());
        for (const ChatMessage &m : replies())
            if (m.resolvedKind() == MessageKind::calendarProposal
                && ProposalPayloadKinds::proposalStatus(m) == ProposalStatus::pending)
                return m;
        ADD_FAILURE() << "no calendar card";
        return {};
    }

    // A redrawn card's old parts go at the next turn of the loop; a test's own loop never turns it.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Reads the view model anew on each call and returns a copy, so a polling loop has to call it
    // again to see a status change. An unknown id gives a default message, whose id will not match
    // the one asked for.
    ChatMessage shownMessage(const QString &id)
    {
        for (const ChatMessage &m : vm().messages(ChatSession::assistantId))
            if (m.id == id)
                return m;
        return {};
    }

    // Runs the event loop, letting the manual clock's sleeps pass at once, until `done`.
    bool runUntil(const std::function<bool()> &done, int limitMs = 15000)
    {
        // The clock moves by at most one wake per turn, before `done` is asked, so work started by
        // one sleep gets a turn of the loop before the next sleep passes. The result is false when
        // the limit runs out first.
        return processEventsUntil(
            [&] {
                if (const auto next = clock.clock.nextWake(std::chrono::seconds(30)))
                    clock.clock.advance(*next);
                return done();
            },
            limitMs);
    }

    // Owns the widgets; `pane` below is a plain pointer into them and changes with each
    // bindPane().
    std::unique_ptr<QWidget> window;
    // Null until bindPane() has run, and card() uses it unchecked, so a test binds before it looks
    // for a card.
    ThreadPane *pane = nullptr;
};

// Tries to send the same draft three times: by the button, by a direct call, and from a second
// card built while the send is running. One mail in the backend shows that the guard does not
// depend on a single widget's state.
TEST_F(CardsEndToEnd, AnEditedMailPressedTwiceWithItsRowRebuiltMidSendGoesOutOnceTrimmed)
{
    const ChatMessage message
        = mailCard(QStringLiteral("<gmail><to>Marlo</to><subject>Numbers</subject><body>Draft text</body></gmail>"));
    bindPane();
    EmailCard *email = card<EmailCard>(message.id);
    ASSERT_TRUE(email);
    EXPECT_EQ(eyebrowStatus(*email), QStringLiteral("REVIEW BEFORE SENDING"));

    click(email->editButton());
    ASSERT_TRUE(email->editor());
    // The blanks at both ends are there for the trim: the stored body and the sent mail are both
    // expected to hold the text without them.
    email->editor()->setPlainText(QStringLiteral("  Here are the numbers.  "));
    // The press is followed by a direct approve(), since a second click could stop at a disabled
    // button and would say nothing about the card's own check.
    click(email->approveButton());
    email->approve();

    // The row is built again while the send runs: the new card reads the running send and stays off.
    bindPane();
    EmailCard *rebuilt = card<EmailCard>(message.id);
    ASSERT_TRUE(rebuilt);
    // A card may show no approve button while it sends, and that passes too; what must not appear
    // is a button that can be pressed.
    if (rebuilt->approveButton()) {
        EXPECT_FALSE(rebuilt->approveButton()->isEnabled());
    }
    rebuilt->approve();

    ASSERT_TRUE(runUntil(
        [&] { return ProposalPayloadKinds::proposalStatus(shownMessage(message.id)) == ProposalStatus::applied; }));
    const std::optional<EmailProposalPayload> done = stored(message, ProposalStatus::applied);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, ProposalStatus::applied);
    EXPECT_EQ(done->body, QStringLiteral("Here are the numbers."));
    // Counted at the backend, because a second send could leave the card and the stored message
    // looking just the same.
    const std::vector<db::SentGmail> sent = db::sentGmail(backend);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].raw.contains("Here are the numbers.")) << sent[0].raw.toStdString();
    EXPECT_FALSE(sent[0].raw.contains("Draft text"));

    EmailCard *after = card<EmailCard>(message.id);
    ASSERT_TRUE(after);
    // The message is applied before the card has finished redrawing. The old header lives on until
    // its deferred deletion runs, hence the flush before each reading of the status word.
    EXPECT_TRUE(processEventsUntil([&] {
        flushDeletes();
        return eyebrowStatus(*after) == QStringLiteral("SENT");
    })) << eyebrowStatus(*after).toStdString();
    // Counted again after the redraw, which must not start a send of its own.
    EXPECT_EQ(db::sentGmail(backend).size(), 1u);
}

// Presses the same card twice, first refusing and then accepting, so it also shows that a refused
// question leaves the card ready for another try.
TEST_F(CardsEndToEnd, AnUnverifiedAddressAsksAndSendAnywaySendsOnce)
{
    const ChatMessage message = mailCard(QStringLiteral("<gmail><to>Marlo</to><subject>Hi</subject><body>Hello</body>"
                                                        "<recipient_unverified>true</recipient_unverified></gmail>"));
    bindPane();
    EmailCard *email = card<EmailCard>(message.id);
    ASSERT_TRUE(email);

    // The question is expected to have been asked by the time the click returns, so its answer has
    // to be in place before the press.
    ConfirmPrompt::setNextAnswer(false);
    click(email->approveButton());
    ASSERT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->message, QStringLiteral("Send to an unverified address?"));
    // The condition is never true, so this runs for the full 200 ms and its result is of no
    // interest. It gives a send started by mistake the time to reach the backend before the calls
    // are counted.
    runUntil([] { return false; }, 200);
    EXPECT_EQ(sendCalls(), 0) << "Cancel sends nothing";

    ConfirmPrompt::setNextAnswer(true);
    click(email->approveButton());
    ASSERT_TRUE(runUntil(
        [&] { return ProposalPayloadKinds::proposalStatus(shownMessage(message.id)) == ProposalStatus::applied; }));
    const std::optional<EmailProposalPayload> done = stored(message, ProposalStatus::applied);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, ProposalStatus::applied);
    EXPECT_EQ(db::sentGmail(backend).size(), 1u);
}

TEST_F(CardsEndToEnd, ACalendarCardEndsCreatedWithItsMeetingLink)
{
    const ChatMessage message
        = calendarCard(QStringLiteral("<calendar><title>Design review</title><start>2030-03-04T10:00:00+01:00</start>"
                                      "<end>2030-03-04T11:00:00+01:00</end><attendees>Marlo</attendees></calendar>"));
    bindPane();
    CalendarCard *calendar = card<CalendarCard>(message.id);
    ASSERT_TRUE(calendar);
    CardButton *add = nullptr;
    // The button is picked by its visible text, which makes that wording part of what this test
    // holds fixed.
    for (CardButton *button : calendar->findChildren<CardButton *>())
        if (button->text() == QStringLiteral("Add to calendar"))
            add = button;
    click(add);
    ASSERT_TRUE(runUntil(
        [&] { return ProposalPayloadKinds::proposalStatus(shownMessage(message.id)) == ProposalStatus::applied; }));

    // The row redraws the same card from the applied message: created, with the meeting's link.
    CalendarCard *created = card<CalendarCard>(message.id);
    ASSERT_TRUE(created);
    // A second wait is needed because the status changes in the view model first and the card's
    // applied row appears when the card is redrawn.
    ASSERT_TRUE(processEventsUntil([&] {
        flushDeletes();
        return shows(*created, QStringLiteral("cardStatusApplied"));
    }));
    EXPECT_EQ(eyebrowStatus(*created), QStringLiteral("CREATED"));
    const QWidget *applied = created->findChild<QWidget *>(QStringLiteral("cardStatusApplied"));
    EXPECT_TRUE(labelTexts(*applied).contains(QStringLiteral("Added to your calendar")));
    // The tag written above holds no link, so this address can have come only from the backend's
    // answer to the calendar request.
    const auto *join = created->findChild<CardExternalLink *>();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->text(), QStringLiteral("Join meeting"));
    EXPECT_EQ(join->url(), QUrl(QStringLiteral("https://meet.google.example/dev-1")));
    // One request for one press, with the redraw included.
    EXPECT_EQ(db::calendarRequests(backend).size(), 1u);
}

// Pressed from the keyboard, a card's button goes as the card redraws: the focus lands on the line
// that says what became of the card, read by its words, whichever kind of card it is.
TEST_F(CardsEndToEnd, TheKeyboardLandsOnTheCardsOutcomeOnceItsButtonGoes)
{
    const QString event
        = QStringLiteral("<calendar><title>Design review</title><start>2030-03-04T10:00:00+01:00</start>"
                         "<end>2030-03-04T11:00:00+01:00</end><attendees>Marlo</attendees></calendar>");
    const QString mail = QStringLiteral("<gmail><to>Marlo</to><subject>Numbers</subject><body>Draft</body></gmail>");
    // One row per press. `button` is compared with both the text and the object name, since the
    // event rows give a label and the mail rows an object name. An empty `outcome` means that the
    // wording is not fixed and is checked in a looser way below.
    const struct
    {
        const char *name;
        bool isMail;
        QString button;
        ProposalStatus status;
        QString outcome;
    } rows[] = {
        {"adding an event", false, QStringLiteral("Add to calendar"), ProposalStatus::applied,
         QStringLiteral("Added to your calendar")},
        {"discarding an event", false, QStringLiteral("Discard"), ProposalStatus::rejected,
         QStringLiteral("Discarded")},
        {"sending a mail", true, QStringLiteral("approveButton"), ProposalStatus::applied, QString()},
        {"discarding a mail", true, QStringLiteral("rejectButton"), ProposalStatus::rejected,
         QStringLiteral("Discarded")},
    };
    for (const auto &row : rows) {
        // Earlier cards stay in the same thread, so each pass works on the id of its own new
        // message and on a fresh window.
        const ChatMessage message = row.isMail ? mailCard(mail) : calendarCard(event);
        bindPane();
        // Qt reports no focus widget for the application unless one of its windows is active, so
        // without this the focus checks below would have nothing to read.
        ASSERT_TRUE(showActive(*window)) << row.name;
        MessageCard *shown = card<MessageCard>(message.id);
        ASSERT_TRUE(shown) << row.name;
        QAbstractButton *button = nullptr;
        for (QAbstractButton *each : shown->findChildren<QAbstractButton *>())
            if (each->text() == row.button || each->objectName() == row.button)
                button = each;
        ASSERT_TRUE(button) << row.name;
        // Focus followed by Space is the keyboard's way to press a button, and it puts the focus
        // on the very widget that the redraw takes away.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(runUntil([&] {
            return ProposalPayloadKinds::proposalStatus(shownMessage(message.id)) == row.status;
        })) << row.name;

        // On its way (while the card works) the focus stays on what a screen reader can name.
        QStringList nameless;
        // Collects the class name of a focused widget whose accessible name is blank. No focus at
        // all, or a widget without an accessible interface, is passed over here; a focus that ends
        // nowhere is caught by the assertion after the loop.
        const auto noteNameless = [&nameless](QWidget *at) {
            QAccessibleInterface *node = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
            if (node && node->text(QAccessible::Name).trimmed().isEmpty())
                nameless << QString::fromLatin1(at->metaObject()->className());
        };
        QWidget *focus = QApplication::focusWidget();
        // Sampled once before the loop too, so that the place where the focus stood when the
        // status changed is counted.
        noteNameless(focus);
        // An outcome row that still holds a spinner is at work, so the wait goes on until the
        // spinner is gone. The result is dropped because the checks below tell more exactly where
        // the focus ended up.
        processEventsUntil([&] {
            flushDeletes();
            focus = QApplication::focusWidget();
            noteNameless(focus);
            return focus && CardStatusRow::isOutcome(focus) && !focus->findChild<ActivitySpinner *>();
        });
        EXPECT_TRUE(nameless.isEmpty()) << row.name << ": waited on " << nameless.join(u',').toStdString();
        ASSERT_TRUE(focus) << row.name << ": the focus went nowhere";
        EXPECT_TRUE(CardStatusRow::isOutcome(focus)) << row.name << ": on " << focus->metaObject()->className() << " '"
                                                     << focus->objectName().toStdString() << "'";
        // Fetched after the wait, as the row may have been rebuilt in the meantime.
        MessageRow *messageRow = pane->row(message.id);
        ASSERT_TRUE(messageRow) << row.name;
        EXPECT_TRUE(messageRow->isAncestorOf(focus)) << row.name << ": the focus left the card";
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focus);
        ASSERT_TRUE(accessible) << row.name;
        // The focus has to rest on something read out as text, not on another control that could
        // be pressed by accident.
        EXPECT_EQ(accessible->role(), QAccessible::StaticText) << row.name;
        if (!row.outcome.isEmpty()) {
            EXPECT_EQ(accessible->text(QAccessible::Name), row.outcome) << row.name;
        } else {
            // For the sent mail the name may be any wording, as long as it is not empty and equals
            // a label the row really shows.
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << row.name;
            EXPECT_TRUE(labelTexts(*focus).contains(accessible->text(QAccessible::Name))) << row.name;
        }
    }
}

// The tag carries just a token, so the slots have to be fetched by the card after it is drawn.
TEST_F(CardsEndToEnd, ADraftsBookingLinkShowsTheSourcesSlots)
{
    const ChatMessage message
        = mailCard(QStringLiteral("<gmail><to>Marlo</to><subject>Time?</subject><body>Pick a time</body>"
                                  "<booking_token>dev-booking</booking_token></gmail>"));
    bindPane();
    EmailCard *email = card<EmailCard>(message.id);
    ASSERT_TRUE(email);
    EXPECT_TRUE(processEventsUntil([&] {
        return !email->findChildren<QWidget *>(QStringLiteral("slotCell")).isEmpty()
            || !email->findChildren<QWidget *>(QStringLiteral("slotCellSuggested")).isEmpty();
    }));
    // A slot's cell goes by one of two object names, depending on whether it is suggested, so the
    // total has to be taken over both.
    const int slots = int(email->findChildren<QWidget *>(QStringLiteral("slotCell")).size()
                          + email->findChildren<QWidget *>(QStringLiteral("slotCellSuggested")).size());
    EXPECT_EQ(slots, 3) << "the stand-in's three slots";
    EXPECT_EQ(db::bookingRequestTargets(backend).size(), 1);
}

// Runs the gallery's fixtures through upload and pull. The index ties things together: states[i]
// is uploaded as "seed-i" and compared with the message of that id after the pull.
TEST_F(CardsEndToEnd, EveryCardKindInEveryStatusComesFromTheServerAsItsCard)
{
    // Written by another computer, sealed and uploaded; pulled here and drawn.
    QList<fixtures::NamedMessage> states = fixtures::mailCardStates();
    states += fixtures::scheduleCardStates();
    // A sync service apart from the view model's own, so the view model learns of these messages
    // through the pull and not from a local write.
    ChatSyncService otherComputer;
    QHash<QString, QString> names;
    // Starting an hour back and adding a second per message gives distinct times in a known order
    // that still lie in the past: seed-0 is 3600 seconds old, seed-5 is 3595.
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (int i = 0; i < states.size(); ++i) {
        ChatMessage seeded = states[i].message;
        seeded.id = QStringLiteral("seed-%1").arg(i);
        seeded.sessionId = ChatSession::assistantId;
        seeded.createdAt = first.addSecs(i);
        names.insert(seeded.id, states[i].name);
        waitForTask(otherComputer.uploadMessage(seeded));
    }
    waitForTask(vm().pullFromServer());
    bindPane();

    for (int i = 0; i < states.size(); ++i) {
        const QString id = QStringLiteral("seed-%1").arg(i);
        const std::string name = names.value(id).toStdString() + " (" + id.toStdString() + ")";
        const ChatMessage pulled = shownMessage(id);
        // Reported and skipped, so one message that is missing does not hide the result of those
        // after it.
        if (pulled.id != id) {
            ADD_FAILURE() << name << " never arrived";
            continue;
        }
        EXPECT_EQ(pulled.resolvedKind(), states[i].message.resolvedKind()) << name;
        EXPECT_EQ(pulled.payload, states[i].message.payload) << name;
        // Asked of the fixture's message and not of the pulled one, so a payload damaged on the
        // way cannot pass as one that was unreadable from the start.
        if (UnreadableCardNotice::replacesCard(states[i].message)) {
            EXPECT_TRUE(card<UnreadableCardNotice>(id, 1000)) << name;
            continue;
        }
        // Looked up by the base class, so one call serves all kinds; the kind is compared
        // afterwards. The limit is 1000 ms instead of the usual 5000, which keeps a run with many
        // failures short.
        const MessageCard *shown = card<MessageCard>(id, 1000);
        EXPECT_TRUE(shown) << name;
        if (shown) {
            EXPECT_EQ(shown->kind(), states[i].message.resolvedKind()) << name;
        }
    }
}

// Follows one hand-off from the first picture to its end. The order of steps matters: the input is
// checked before the refusal is switched on, and the login fields are used after the card has
// noticed that refusal.
TEST_F(CardsEndToEnd, AHandOffGoesLiveForwardsInputInOrderAndSavesALoginOnce)
{
    const QString id = QStringLiteral("abcdefgh12345678");
    db::scriptGatewayAnswers(
        backend,
        {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Over to you.\n<browser_handoff handoff_id=\"") + id
                                                    + QStringLiteral("\"><site>shop.example</site><reason>Press "
                                                                     "and hold.</reason></browser_handoff>"))},
                                    {db::Sse::done()}})});
    ASSERT_TRUE(type(QStringLiteral("buy the chair")));
    ASSERT_TRUE(settle());
    QString messageId;
    for (const ChatMessage &m : replies())
        if (m.resolvedKind() == MessageKind::browserHandoffProposal)
            messageId = m.id;
    ASSERT_FALSE(messageId.isEmpty()) << "no hand-off card";
    // Pushed before the pane is bound, so a picture is already there when the card starts.
    db::pushHandoffFrame(backend, id);
    bindPane();
    BrowserHandoffCard *handoff = card<BrowserHandoffCard>(messageId);
    ASSERT_TRUE(handoff);
    ASSERT_TRUE(runUntil([&] { return handoff->isLive(); })) << handoff->statusLineText().toStdString();
    // Just the beginning is compared; what follows the dot is left open.
    EXPECT_TRUE(handoff->statusLineText().startsWith(QStringLiteral("live \u00b7 ")));

    // A click, a scroll and typed text, in that order.
    HandoffInputSurface *surface = handoff->liveView()->surface();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() / 2, surface->height() / 2));
    // Built by hand, as the scroll needs an exact angle: -120 is one notch of an ordinary wheel,
    // turned towards the user.
    QWheelEvent wheel(QPointF(10, 10), surface->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &wheel);
    QTest::keyClicks(surface, QStringLiteral("hi"));
    // Flattens the batches in the order received, so the test does not depend on how the events
    // were divided between requests.
    const auto sentTypes = [&] {
        QStringList types;
        for (const QJsonArray &batch : db::handoffInputBatches(backend, id))
            for (const QJsonValue &event : batch)
                types.append(event[QStringLiteral("t")].toString());
        return types;
    };
    // One click makes two events, while the two letters of "hi" are expected as a single text
    // event.
    const QStringList expected{QStringLiteral("down"), QStringLiteral("up"), QStringLiteral("wheel"),
                               QStringLiteral("text")};
    // Waits for at least four events, so that a fifth one shows up as a difference in the
    // comparison and not as a timeout.
    ASSERT_TRUE(runUntil([&] { return sentTypes().size() >= expected.size(); }));
    EXPECT_EQ(sentTypes(), expected);

    // The page refuses typing into a password field: the login save takes the hint's place.
    db::refuseHandoffInputAsPasswordField(backend, id);
    // The refusal is in place by now, so this key is the input that meets it.
    QTest::keyClick(surface, Qt::Key_Tab);
    ASSERT_TRUE(runUntil([&] { return handoff->isPasswordBlocked(); }));
    // Typed after the block was noticed. These letters must stay here, which the count of text
    // events at the end confirms.
    QTest::keyClicks(surface, QStringLiteral("secret"));
    // The blanks are expected to be gone in the vault request.
    handoff->usernameField()->setText(QStringLiteral(" ana@example.com "));
    // A text that occurs nowhere else, so it can be searched for in the body of each other
    // request.
    handoff->passwordField()->setText(QStringLiteral("marker-pw-7731"));
    // Pressed and then called directly, as with the mail above; the single vault request below
    // shows that the second attempt did nothing.
    click(handoff->saveButton());
    handoff->saveVaultLogin();
    ASSERT_TRUE(runUntil([&] { return db::handoffEndCount(backend, id) == 1; }));
    EXPECT_TRUE(runUntil(
        [&] { return ProposalPayloadKinds::proposalStatus(shownMessage(messageId)) == ProposalStatus::applied; }));

    // The login went in the one vault request; typed text never followed the refusal.
    int vaultSaves = 0;
    for (const db::SeenRequest &seen : backend.requests()) {
        const bool vault = seen.method == "POST" && seen.path == "/chat/vault";
        if (vault) {
            ++vaultSaves;
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(seen.body)).object();
            EXPECT_EQ(body.value(u"site").toString(), QStringLiteral("shop.example"));
            EXPECT_EQ(body.value(u"username").toString(), QStringLiteral("ana@example.com"));
            EXPECT_EQ(body.value(u"password").toString(), QStringLiteral("marker-pw-7731"));
            // No such value was entered, so the field has to be absent and not sent empty.
            EXPECT_FALSE(body.contains(u"totp_secret"));
        } else {
            EXPECT_EQ(seen.body.find("marker-pw-7731"), std::string::npos) << seen.path;
        }
    }
    EXPECT_EQ(vaultSaves, 1);
    // Still the one text event from "hi".
    EXPECT_EQ(sentTypes().count(QStringLiteral("text")), 1);
    // Counted again at the end, since a second save could have ended the hand-off twice.
    EXPECT_EQ(db::handoffEndCount(backend, id), 1);
}

} // namespace
