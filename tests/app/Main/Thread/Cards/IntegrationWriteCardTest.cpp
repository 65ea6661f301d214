/*
 * Checks the card that asks a person to approve a write to an outside service: its wording per
 * status, how much of the request it shows, the layout of long requests, and its guard against
 * running twice. The fixture stores a message in the recording actions and builds a card from it;
 * a later publish changes that same message on the living card. Tests then read the card's widgets
 * or click them and look at the recorded calls. Geometry is only checked after the card has been
 * resized, shown and given time on the event loop.
 */
#include "app/Main/Thread/Cards/IntegrationWriteCard.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/WidgetTexts.h"
#include "ui/LineLimitedText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <QAccessible>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// A complete payload with a summary and a JSON body but no error and no response status; tests
// change just the field they are about.
IntegrationWritePayload write(ProposalStatus status = ProposalStatus::pending)
{
    IntegrationWritePayload payload;
    payload.connection = QStringLiteral("crm");
    payload.connectionName = QStringLiteral("Acme CRM");
    payload.method = QStringLiteral("POST");
    payload.path = QStringLiteral("/v2/contacts");
    payload.summary = QStringLiteral("Add Ana as a contact");
    payload.bodyJson = QStringLiteral(R"({"name":"Ana","email":"ana@example.com"})");
    payload.status = status;
    return payload;
}

// Several passes, because handling one queued event can post the next.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class IntegrationWriteCardTest : public ::testing::Test
{
protected:
    // Declared before the card, which keeps a pointer to it and so must be destroyed first.
    RecordingCardActions actions;
    std::unique_ptr<IntegrationWriteCard> card;

    // Replaces the previous card, so widget pointers and references taken from that one are dead
    // afterwards. The message is stored under "w1" before the card is built from it.
    IntegrationWriteCard &make(const IntegrationWritePayload &payload, int width = 480)
    {
        const ChatMessage message = cardMessage(QStringLiteral("w1"), MessageKind::integrationWrite, payload);
        actions.put(message);
        card = std::make_unique<IntegrationWriteCard>(message, &actions);
        card->resize(width, card->sizeHint().height());
        return *card;
    }
    // Unlike make, this keeps the card and its state, which is what a test needs to see a status
    // change arrive in the middle of a call. A card must exist already.
    void publish(const IntegrationWritePayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("w1"), MessageKind::integrationWrite, payload);
        actions.put(message);
        card->setMessage(message, {});
    }
    // Gives each row as label=value, for example "a=2", so that order and content can be checked
    // together.
    QStringList factTexts() const
    {
        QStringList out;
        for (const QWidget *row : card->findChildren<QWidget *>(QStringLiteral("factRow")))
            out << row->findChild<QLabel *>(QStringLiteral("factLabel"))->text() + QLatin1Char('=')
                    + row->findChild<LineLimitedText *>(QStringLiteral("factValue"))->text();
        return out;
    }
};

TEST_F(IntegrationWriteCardTest, StatesHeaderRowsAndFooter)
{
    struct Row
    {
        const char *name;
        IntegrationWritePayload payload;
        const char *label;
        const char *word;
        const char *line; // the status row's text, empty for none
        const char *buttons;
    };
    IntegrationWritePayload applied = write(ProposalStatus::applied);
    // The row without a response status expects the same words, so this number makes no difference
    // to the header or the status line.
    applied.responseStatus = 201;
    IntegrationWritePayload appliedBare = write(ProposalStatus::applied);
    IntegrationWritePayload failed = write(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("422: email exists");
    IntegrationWritePayload pendingWithError = write();
    pendingWithError.errorMessage = QStringLiteral("Timed out last time");
    IntegrationWritePayload noName = write();
    // An absent name falls back to the connection, "crm", shown in capitals.
    noName.connectionName.reset();
    IntegrationWritePayload emptyName = write();
    // The optional holds a value here, although an empty one, so there is no fallback and the
    // label starts with the blank before the dot.
    emptyName.connectionName = QString();
    // The organisation refused it: running it again would be refused again.
    IntegrationWritePayload blocked = write(ProposalStatus::failed);
    // The status is failed, just as in the ordinary failure; only this message tells the two
    // apart, and it swaps FAILED and Retry for TURNED OFF and Discard.
    blocked.errorMessage = OrgPolicyCopy::blockedCard;
    const Row rows[] = {
        {"pending", write(), "ACME CRM \u00b7 WRITE", "REVIEW BEFORE RUNNING", "", "Approve,Discard"},
        {"executing", write(ProposalStatus::executing), "ACME CRM \u00b7 WRITE", "RUNNING", "Running\u2026", ""},
        {"applied", applied, "ACME CRM \u00b7 WRITE", "DONE", "Done", ""},
        {"applied bare", appliedBare, "ACME CRM \u00b7 WRITE", "DONE", "Done", ""},
        {"failed", failed, "ACME CRM \u00b7 WRITE", "FAILED", "422: email exists", "Retry"},
        {"blocked", blocked, "ACME CRM \u00b7 WRITE", "TURNED OFF", "", "Discard"},
        {"pending with error", pendingWithError, "ACME CRM \u00b7 WRITE", "REVIEW BEFORE RUNNING",
         "Timed out last time", "Approve,Discard"},
        {"no name", noName, "CRM \u00b7 WRITE", "REVIEW BEFORE RUNNING", "", "Approve,Discard"},
        {"empty name", emptyName, " \u00b7 WRITE", "REVIEW BEFORE RUNNING", "", "Approve,Discard"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        make(row.payload);
        EXPECT_EQ(eyebrowLabel(*card), QString::fromUtf8(row.label));
        EXPECT_EQ(eyebrowStatus(*card), QString::fromUtf8(row.word));
        const QString line = QString::fromUtf8(row.line);
        if (!line.isEmpty()) {
            EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(line));
        }
        QStringList buttons;
        for (const CardButton *button : card->findChildren<CardButton *>())
            buttons << button->text();
        EXPECT_EQ(buttons.join(QLatin1Char(',')), QString::fromUtf8(row.buttons));
        // The footer exists exactly when it has buttons, so a running or finished card must not
        // keep an empty one.
        EXPECT_EQ(bool(card->findChild<CardFooterWell *>()), !buttons.isEmpty());
    }

    // Discarded: struck summary, faded skin, no footer.
    make(write(ProposalStatus::rejected));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("DISCARDED"));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("writeSummary"))->font().strikeOut());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")), QStringList{QStringLiteral("Discarded")});
    EXPECT_FALSE(card->findChild<CardFooterWell *>());

    // The organisation's block becomes its notice, and the card can only be put away.
    make(blocked);
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardPolicyNotice")));
    EXPECT_FALSE(card->retryButton());
    click(card->rejectButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("reject")).size(), 1);

    // No payload: the header alone.
    card = std::make_unique<IntegrationWriteCard>(
        withRawPayload(cardMessage(QStringLiteral("w1"), MessageKind::integrationWrite, write()), QByteArray("{}")),
        &actions);
    // The payload is an empty object with no connection to name, so the label uses the general
    // word in its place.
    EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("INTEGRATION \u00b7 WRITE"));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("writeBody")));
}

TEST_F(IntegrationWriteCardTest, FactsAndTheFullRequest)
{
    struct Row
    {
        const char *name;
        std::optional<QString> body;
        qsizetype facts;
        bool toggle;
    };
    // Only a JSON object can be split into facts, and at most eight are listed. An array or plain
    // text gives none but still has a request to unfold; with neither summary nor body the toggle
    // is absent.
    const Row rows[] = {
        {"ten keys", QStringLiteral(R"({"j":1,"a":2,"c":3,"b":4,"d":5,"e":6,"f":7,"g":8,"h":9,"i":10})"), 8, true},
        {"array", QStringLiteral("[1,2,3]"), 0, true},
        {"not json", QStringLiteral("name=Ana&x=1"), 0, true},
        {"empty", QString(), 0, false},
        {"absent", std::nullopt, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationWritePayload payload = write();
        // The facts stand in for a missing summary, so it has to be emptied before any can appear.
        payload.summary = QString();
        payload.bodyJson = row.body;
        make(payload);
        EXPECT_EQ(factTexts().size(), row.facts);
        EXPECT_EQ(bool(card->requestToggle()), row.toggle);
        // With a summary the request itself waits behind the toggle, whatever the body.
        payload.summary = QStringLiteral("Add Ana as a contact");
        make(payload);
        EXPECT_TRUE(factTexts().isEmpty());
        // This holds for the empty and the absent body too, which had no toggle without a summary.
        EXPECT_TRUE(card->requestToggle());
    }
    IntegrationWritePayload ten = write();
    ten.summary = QString();
    ten.bodyJson = QStringLiteral(R"({"j":1,"a":2,"c":3,"b":4,"d":5,"e":6,"f":7,"g":8,"h":9,"i":10})");
    make(ten);
    // Facts are sorted by key before the cut: the body starts with j, yet a comes first, h is the
    // eighth, and i and j are left to the full request.
    EXPECT_EQ(factTexts().first(), QStringLiteral("a=2"));
    EXPECT_EQ(factTexts().last(), QStringLiteral("h=9"));

    // Not JSON: unfolded exactly as stored; folding leaves the payload alone.
    IntegrationWritePayload text = write();
    text.bodyJson = QStringLiteral("name=Ana&x=1");
    make(text);
    EXPECT_EQ(card->requestToggle()->text(), QStringLiteral("Show full request"));
    // The view does not exist while folded, so the pointer is null until the click builds it.
    EXPECT_FALSE(card->requestView());
    click(card->requestToggle());
    ASSERT_TRUE(card->requestView());
    EXPECT_EQ(card->requestToggle()->text(), QStringLiteral("Hide full request"));
    EXPECT_EQ(labelTexts(*card, QStringLiteral("requestText")), QStringList{QStringLiteral("name=Ana&x=1")});
    // Its Tab stop is there to scroll it: it says what it is.
    QAccessibleInterface *request = QAccessible::queryAccessibleInterface(card->requestView());
    // The interface belongs to Qt's own cache and must not be deleted here.
    EXPECT_EQ(request->role(), QAccessible::Document);
    EXPECT_EQ(request->text(QAccessible::Name), QStringLiteral("Full request"));
    click(card->requestToggle());
    EXPECT_FALSE(card->requestView());
    // Unfolding is a matter of display only, so it must not be written back to the message.
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("update")).isEmpty());
}

TEST_F(IntegrationWriteCardTest, WithASummaryTheRequestWaitsBehindTheToggle)
{
    IntegrationWritePayload payload = write();
    payload.path = QStringLiteral("/v2/companies/4711/contacts?notify=true");
    // An array, an object and a null: as facts they would read like the placeholders searched for
    // below, which tell a reader nothing about the write.
    payload.bodyJson = QStringLiteral(R"({"tags":["a","b"],"owner":{"id":1},"note":null})");
    make(payload);
    // The path sits in a LineLimitedText, so those texts are gathered besides the labels. It is
    // called anew after every click because the toggle changes which widgets exist.
    const auto shownTexts = [this] {
        QStringList texts = labelTexts(*card, QString());
        for (const LineLimitedText *text : card->findChildren<LineLimitedText *>())
            texts << text->text();
        return texts.join(QLatin1Char('\n'));
    };
    const QString folded = shownTexts();
    EXPECT_TRUE(folded.contains(QStringLiteral("Add Ana as a contact")));
    for (const char *dump : {"POST", "/v2/companies/4711", "[2 items]", "{\u2026}", "null"})
        EXPECT_FALSE(folded.contains(QString::fromUtf8(dump))) << dump;

    click(card->requestToggle());
    const QString unfolded = shownTexts();
    EXPECT_TRUE(unfolded.contains(QStringLiteral("POST")));
    EXPECT_TRUE(unfolded.contains(QStringLiteral("/v2/companies/4711/contacts?notify=true")));
    EXPECT_TRUE(card->requestView());
    click(card->requestToggle());
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("POST")));
}

TEST_F(IntegrationWriteCardTest, LongBodiesScrollAndLongPathsWrap)
{
    // Builds 61 entries, key00 to key59 and a closing "end". Each numbered entry adds a comma, and
    // the last one keeps the JSON valid.
    QString big = QStringLiteral("{");
    for (int i = 0; i < 60; ++i)
        big += QStringLiteral("\"key%1\":%2,").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    big += QStringLiteral("\"end\":true}");
    IntegrationWritePayload payload = write();
    payload.bodyJson = big;
    payload.path = QStringLiteral("/v2/companies/4711/contacts/with/a/very/long/path/that/has/no/blanks/at/all/"
                                  "and/keeps/going/past/the/width/of/the/card?query=also-long");
    make(payload, 320);
    click(card->requestToggle());
    // No parent layout resizes the card after the click, so the test does it. The height depends
    // on the width here, and without that support there would be no usable height to ask for.
    ASSERT_TRUE(card->hasHeightForWidth());
    card->resize(320, card->heightForWidth(320));
    card->show();
    settle();
    auto *scroll = qobject_cast<QScrollArea *>(card->requestView());
    ASSERT_TRUE(scroll);
    // The box stops growing at 180, and the next check shows that the content really is taller
    // than what is visible.
    EXPECT_LE(scroll->height(), 180);
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height()); // it scrolls inside its box

    auto *path = card->findChild<LineLimitedText *>(QStringLiteral("requestPath"));
    ASSERT_TRUE(path);
    // The path has no blanks to break at, so more than one line means it was broken inside. It
    // must also be uncut and have the height for all its lines.
    EXPECT_GT(path->lineCount(path->width()), 1);
    EXPECT_FALSE(path->isCut());
    EXPECT_GE(path->height(), path->heightForWidth(path->width()));
}

// A long line wraps inside the box, never scrolling sideways; a short body takes the box's whole
// height, so nothing in it scrolls.
TEST_F(IntegrationWriteCardTest, TheFullRequestWrapsAndAShortOneDoesNotScroll)
{
    // The phrase is 45 characters with its last blank: six times is 270, which fits the box once
    // wrapped, while sixty times is 2700, which does not.
    const struct
    {
        const char *name;
        QString body;
        bool scrollsDown;
    } rows[] = {
        {"longLine",
         QStringLiteral(R"({"notes":")") + QStringLiteral("met at the spring fair and wants a call back ").repeated(6)
             + QStringLiteral(R"("})"),
         false},
        {"manyLongLines",
         QStringLiteral(R"({"notes":")") + QStringLiteral("met at the spring fair and wants a call back ").repeated(60)
             + QStringLiteral(R"("})"),
         true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationWritePayload payload = write();
        payload.bodyJson = row.body;
        make(payload, 320);
        click(card->requestToggle());
        card->resize(320, card->heightForWidth(320));
        card->show();
        settle();
        auto *scroll = qobject_cast<QScrollArea *>(card->requestView());
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        auto *text = scroll->findChild<QLabel *>(QStringLiteral("requestText"));
        ASSERT_TRUE(text);
        // More than three lines high, so a missing sideways bar comes from wrapping and not from a
        // text that was short anyway.
        EXPECT_GT(text->heightForWidth(text->width()), QFontMetrics(text->font()).height() * 3) << "wrapped";
        EXPECT_LE(scroll->height(), 180);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), row.scrollsDown);
        // A hidden scroll bar alone could also mean that the text was cut off, so the visible area
        // must hold the full wrapped height.
        if (!row.scrollsDown) {
            EXPECT_GE(scroll->viewport()->height(), text->heightForWidth(text->width())) << "the text whole";
        }
        // make builds the new card before it lets go of the old one; the reset takes the shown
        // card away first, so two never exist together.
        card.reset();
    }
}

TEST_F(IntegrationWriteCardTest, OneApproveAtATime)
{
    make(write());
    // Keeps the apply call open until the gate is completed, so the card can be examined while it
    // runs.
    Completion<bool> gate;
    actions.gate = gate;
    click(card->approveButton());
    // Called directly, this gets past the disabled button, so the card itself must refuse the
    // second run.
    card->approve();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
    EXPECT_FALSE(card->approveButton()->isEnabled());
    EXPECT_FALSE(card->rejectButton()->isEnabled());
    IntegrationWritePayload failed = write(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("500");
    publish(failed);
    // The failure arrives while the first call is still open: Retry is there already but has to
    // wait for that call to end.
    EXPECT_FALSE(card->retryButton()->isEnabled());
    gate.complete(true);
    // The result reaches the card through the event loop, so the button changes only after this.
    settle();
    EXPECT_TRUE(card->retryButton()->isEnabled());
    // A second reason to wait, apart from the card's own call: the actions list this message as
    // running. Publishing again makes the card look at that list.
    actions.running.insert(QStringLiteral("w1"));
    publish(failed);
    EXPECT_FALSE(card->retryButton()->isEnabled());
    card->approve();
    // Still the one call from the start: with the message listed as running, approve does nothing
    // even though the card's own call is over.
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
}

} // namespace
