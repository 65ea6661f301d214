// Cards built from payloads a broken or hostile server could send: megabyte bodies and lists of
// thousands of rows. The cards lay out a bounded head and say what they left out; editing, sending
// and approving still work on the whole payload.

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CalendarEventsCard.h"
#include "app/Main/Thread/Cards/DraftCard.h"
#include "app/Main/Thread/Cards/EmailCard.h"
#include "app/Main/Thread/Cards/ReplyTargetPickerCard.h"
#include "app/Main/Thread/Cards/SlackCard.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ScriptedCardServices.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/LineLimitedText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>

using namespace quillstead;
using namespace quillstead::test;
namespace Limits = CardDisplayLimits;

namespace {

// About `size` code units of short lines, each with a lone surrogate of either half.
QString shortLinesWithLoneSurrogates(qsizetype size)
{
    // One line is 28 code units: 20 before the first surrogate, 5 for " and ", the two surrogates
    // and the line break. The high half D800 is always followed by a space and the low half DC00
    // by a line break, so they never join into a valid pair.
    const QString line = QStringLiteral("Numbers <b>attached ") + QChar(char16_t(0xD800)) + QStringLiteral(" and ")
        + QChar(char16_t(0xDC00)) + QStringLiteral("\n");
    QString out;
    // Whole lines are added, so the result may run past the size: for 1048576 it takes 37450
    // lines, 1048600 code units.
    while (out.size() < size)
        out += line;
    return out;
}

struct Body
{
    const char *name;
    QString text;
};

// The second body is a single character over the limit, to test the edge. The third has no space
// or line break in its 1048576 characters, so nothing offers a word boundary to wrap at.
std::vector<Body> bodies()
{
    return {
        {"a short message", QStringLiteral("Friday at noon?")},
        {"one character over the limit", QString(Limits::bodyCharacters + 1, u'x')},
        {"a megabyte on one line", QString(1 << 20, u'w')},
        {"a megabyte of short lines with lone surrogates", shortLinesWithLoneSurrogates(1 << 20)},
    };
}

// One editable card kind: how it is built around a body, what its read form shows, and how it is
// sent or approved.
struct EditableKind
{
    const char *name;
    std::function<std::unique_ptr<RedrawnCard>(const QString &body, RecordingCardActions &)> make;
    // The text the read form draws; for the Slack card, its rich text.
    std::function<QString(RedrawnCard &)> shownText;
    // What a card holding only `head` would draw.
    std::function<QString(const QString &head, RecordingCardActions &)> expected;
    std::function<void(RedrawnCard &)> beginEdit;
    std::function<void(RedrawnCard &)> approve;
    std::function<QString(const ChatMessage &)> storedBody;
    // The name under which the recorder logs the approval: "sendDraft" for a draft, "apply" for
    // the other two kinds.
    QString approveCall;
};

// Describes each kind as a set of functions, so that one test body can drive all three. The
// lambdas outlive this call inside the returned entries, so they copy the message builders they
// use instead of referring to locals.
std::vector<EditableKind> editableKinds()
{
    // Being static, it is reachable from the lambdas without capture and lives on after this
    // function returns.
    static const auto services = std::make_shared<ScriptedCardServices>();
    const auto draftMessage = [](const QString &body) {
        DraftPayload payload;
        payload.channel = ThreadChannel::slack;
        payload.recipient = QStringLiteral("Mia Park");
        payload.body = body;
        return cardMessage(QStringLiteral("h1"), MessageKind::draft, payload);
    };
    const auto slackMessage = [](const QString &body) {
        SlackProposalPayload payload;
        payload.target = QStringLiteral("#general");
        payload.displayName = QStringLiteral("general");
        payload.body = body;
        return cardMessage(QStringLiteral("h1"), MessageKind::slackProposal, payload);
    };
    const auto mailMessage = [](const QString &body) {
        EmailProposalPayload payload;
        payload.to = {QStringLiteral("ana@example.com"), QStringLiteral("Ana Lopez")};
        payload.subject = QStringLiteral("Lunch");
        payload.body = body;
        return cardMessage(QStringLiteral("h1"), MessageKind::emailProposal, payload);
    };
    // Stores the message under its id before the card is built and hands it back, so one
    // expression does both. The test later reads the stored body through the same id, "h1".
    const auto put = [](const ChatMessage &message, RecordingCardActions &actions) {
        actions.put(message);
        return message;
    };
    // The static casts in an entry are valid only for a card that the same entry's make built;
    // passing a card of another kind would be undefined behaviour.
    return {
        {"draft",
         [=](const QString &body, RecordingCardActions &actions) -> std::unique_ptr<RedrawnCard> {
             return std::make_unique<DraftCard>(put(draftMessage(body), actions), &actions);
         },
         [](RedrawnCard &card) { return card.findChild<QLabel *>(QStringLiteral("draftBody"))->text(); },
         [](const QString &head, RecordingCardActions &) { return head; },
         [](RedrawnCard &card) { click(static_cast<DraftCard &>(card).editButton()); },
         [](RedrawnCard &card) { click(static_cast<DraftCard &>(card).sendButton()); },
         [](const ChatMessage &message) {
             return ProposalPayloadKinds::decodeAs<DraftPayload>(*message.payload)->body;
         },
         QStringLiteral("sendDraft")},
        {"Slack",
         [=](const QString &body, RecordingCardActions &actions) -> std::unique_ptr<RedrawnCard> {
             return std::make_unique<SlackCard>(put(slackMessage(body), actions), &actions, services);
         },
         [](RedrawnCard &card) { return static_cast<SlackCard &>(card).highlightedBody(); },
         [=](const QString &head, RecordingCardActions &actions) {
             // Builds a second card around the head alone and compares rich text with rich text.
             // Its message is not put into the actions, so the whole body remains the one stored
             // under "h1".
             return SlackCard(slackMessage(head), &actions, services).highlightedBody();
         },
         [](RedrawnCard &card) { click(static_cast<SlackCard &>(card).editButton()); },
         [](RedrawnCard &card) { click(static_cast<SlackCard &>(card).approveButton()); },
         [](const ChatMessage &message) {
             return ProposalPayloadKinds::decodeAs<SlackProposalPayload>(*message.payload)->body;
         },
         QStringLiteral("apply")},
        {"e-mail, expanded",
         [=](const QString &body, RecordingCardActions &actions) -> std::unique_ptr<RedrawnCard> {
             auto card = std::make_unique<EmailCard>(put(mailMessage(body), actions), &actions, services);
             // The card is never shown here, so isVisible() would be false even for a button in
             // use; isHidden() tells whether the button itself was hidden. A short body may need
             // no expanding, and then the click is skipped.
             if (card->showMoreButton() && !card->showMoreButton()->isHidden())
                 card->showMoreButton()->click();
             return card;
         },
         [](RedrawnCard &card) { return card.findChild<LineLimitedText *>(QStringLiteral("emailBody"))->text(); },
         [](const QString &head, RecordingCardActions &) { return head; },
         [](RedrawnCard &card) { click(static_cast<EmailCard &>(card).editButton()); },
         [](RedrawnCard &card) { click(static_cast<EmailCard &>(card).approveButton()); },
         [](const ChatMessage &message) {
             return ProposalPayloadKinds::decodeAs<EmailProposalPayload>(*message.payload)->body;
         },
         QStringLiteral("apply")},
    };
}

} // namespace

// Runs three card kinds against four bodies. The shortened head is for display only: the editor,
// the approval and the stored message must all keep the full text.
TEST(HostileCards, ALongBodyShowsItsHeadAndEditsAndSendsWhole)
{
    for (const EditableKind &kind : editableKinds()) {
        for (const Body &body : bodies()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + body.name);
            // Declared before the card, which holds a pointer to it, so that it is destroyed after
            // the card.
            RecordingCardActions actions;
            const std::unique_ptr<RedrawnCard> card = kind.make(body.text, actions);
            // The expected head and count come from the limits themselves, so a changed limit
            // needs no new numbers here.
            const Limits::BodyHead head = Limits::bodyHead(body.text);
            EXPECT_EQ(kind.shownText(*card), kind.expected(head.shown, actions));
            const QLabel *caption = card->findChild<QLabel *>(QStringLiteral("omittedText"));
            // The caption must be absent, not just empty, when nothing was left out, as with
            // "Friday at noon?".
            EXPECT_EQ(caption != nullptr, head.omitted > 0);
            if (caption) {
                EXPECT_EQ(caption->text(), Limits::omittedCaption(head.omitted));
            }

            // The editor holds the whole text; leaving it unchanged writes nothing back.
            kind.beginEdit(*card);
            ASSERT_TRUE(card->editor());
            // The comparison sits inside EXPECT_TRUE so that a failure does not print two strings
            // of a megabyte each.
            EXPECT_TRUE(card->editor()->toPlainText() == body.text) << "the editor holds all of the body";
            kind.approve(*card);
            // Queued work runs before the calls are counted, so an update posted by the click
            // would be noticed too.
            QCoreApplication::processEvents();
            EXPECT_TRUE(actions.callsNamed(QStringLiteral("update")).isEmpty());
            EXPECT_EQ(actions.callsNamed(kind.approveCall).size(), 1);
            EXPECT_TRUE(kind.storedBody(*actions.message(QStringLiteral("h1"))) == body.text);
        }
    }
}

namespace {

// Ids, names and subjects carry the position, so candidate 7 is "c7" and "Subject 7". The status
// is pending, the state in which a row can still be picked.
ReplyTargetPickerPayload candidates(int count)
{
    ReplyTargetPickerPayload payload;
    payload.status = ReplyTargetPickerPayload::PickerStatus::pending;
    for (int i = 0; i < count; ++i) {
        ReplyTargetPickerPayload::Candidate candidate;
        candidate.id = QStringLiteral("c%1").arg(i);
        candidate.channel = ReplyTargetPickerPayload::Channel::gmail;
        // Every name ends in an unpaired surrogate, so the rows and their accessible names are
        // built from malformed text.
        candidate.contactDisplay = QStringLiteral("Contact %1 ").arg(i) + QChar(char16_t(0xD800));
        candidate.subjectOrPreview = QStringLiteral("Subject %1").arg(i);
        payload.candidates.append(candidate);
    }
    return payload;
}

// Returns null when the card has no such button, which the tests take to mean that the whole list
// is shown.
PlainTextButton *moreButton(const QWidget &card)
{
    return card.findChild<PlainTextButton *>(QStringLiteral("moreRows"));
}

// Shared by the reply target and event list tests. An empty moreLabel means that no button is
// expected, and afterMore then equals first.
struct ListRow
{
    int total;
    // Rows shown at first and after one press of "Show more".
    qsizetype first;
    qsizetype afterMore;
    QString moreLabel;
};

// Covers a list below one page, exactly one page, one row more and a huge one. The button names
// what the next press adds: with pages of 10, 11 rows show 10 and offer "Show 1 more", while 10000
// rows show 10, offer 10 and then show 20.
const std::vector<ListRow> listRows{
    {3, 3, 3, QString()},
    {int(Limits::browseRowsPerPage), Limits::browseRowsPerPage, Limits::browseRowsPerPage, QString()},
    {int(Limits::browseRowsPerPage) + 1, Limits::browseRowsPerPage, Limits::browseRowsPerPage + 1,
     QStringLiteral("Show 1 more")},
    {10000, Limits::browseRowsPerPage, 2 * Limits::browseRowsPerPage, QStringLiteral("Show 10 more")},
};

// Rows a card rebuilt show, and the ones they replaced go.
void settle()
{
    // The order matters: the first call runs posted work, which may schedule old rows for
    // deletion, and the second carries the deletions out. processEvents() alone does not deliver
    // deferred deletes here, and findChildren() would still count the replaced rows.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(HostileCards, AReplyTargetListShowsAPageAtATimeAndPicksByPosition)
{
    for (const ListRow &row : listRows) {
        SCOPED_TRACE(row.total);
        RecordingCardActions actions;
        ReplyTargetPickerCard card(
            cardMessage(QStringLiteral("r1"), MessageKind::replyTargetPicker, candidates(row.total)), &actions);
        EXPECT_EQ(card.rows().size(), row.first);
        // The way to pick none of the candidates must be there at any list length, so it is
        // checked before the short lists are skipped.
        EXPECT_TRUE(card.noneButton());
        PlainTextButton *more = moreButton(card);
        ASSERT_EQ(more != nullptr, !row.moreLabel.isEmpty());
        if (!more)
            continue;
        EXPECT_EQ(more->text(), row.moreLabel);
        // Checked on the lists that have the extra button, so that button is covered along with
        // the rows.
        EXPECT_TRUE(everyInteractiveWidgetIsNamed(&card));
        click(more);
        settle();
        ASSERT_EQ(card.rows().size(), row.afterMore);
        // A row of the added page picks its own position in the whole list.
        click(card.rows().last());
        // Positions count from 0 over the whole list, not within a page: with 11 rows the last one
        // reports 10, and with 20 of 10000 shown it reports 19. value(0) gives a default call if
        // none was recorded, so no index goes out of range.
        EXPECT_EQ(actions.callsNamed(QStringLiteral("pick")).value(0).index, row.afterMore - 1);
    }
}

TEST(HostileCards, ACardMadeAfterAPickPastTheFirstPageShowsThePickedRow)
{
    struct Row
    {
        qint64 picked;
        qsizetype shown;
    };
    // Picked on the first, second and third page; an index past the list shows the first page.
    constexpr qsizetype page = Limits::browseRowsPerPage;
    // Whole pages are shown up to the one holding the pick, (picked / page + 1) * page rows. With
    // pages of 10, index 3 shows 10 rows, 13 shows 20, and 20 shows 30 because it is the first row
    // of the third page. Index 500 lies past the 120 candidates and opens no extra pages.
    for (const Row &row : {Row{3, page}, Row{page + 3, 2 * page}, Row{2 * page, 3 * page}, Row{500, page}}) {
        SCOPED_TRACE(row.picked);
        ReplyTargetPickerPayload payload = candidates(120);
        payload.status = ReplyTargetPickerPayload::PickerStatus::picked;
        payload.pickedIndex = row.picked;
        RecordingCardActions actions;
        ReplyTargetPickerCard card(cardMessage(QStringLiteral("r1"), MessageKind::replyTargetPicker, payload),
                                   &actions);
        const QList<QAbstractButton *> rows = card.rows();
        ASSERT_EQ(rows.size(), row.shown);
        // Skips the index past the list, for which at() would be out of range.
        if (row.picked < rows.size()) {
            EXPECT_TRUE(rows.at(row.picked)->findChild<QLabel *>(QStringLiteral("pickedMark")));
        }
        PlainTextButton *more = moreButton(card);
        ASSERT_EQ(more != nullptr, row.shown < 120);
        if (!more)
            continue;
        click(more);
        settle();
        // Paging goes on from the pages already open, so 30 rows become 40, not 20. The minimum
        // keeps the expectation within the list.
        EXPECT_EQ(card.rows().size(), std::min<qsizetype>(120, row.shown + Limits::browseRowsPerPage));
    }
}

// Beyond paging, this checks that the card's own state, the open row and the number of pages,
// survives both a press of the button and a new message.
TEST(HostileCards, AnEventListShowsAPageAtATimeAndKeepsItsOpenRow)
{
    for (const ListRow &row : listRows) {
        SCOPED_TRACE(row.total);
        CalendarEventsCard card(fixtures::cardMessage(QStringLiteral("v1"), fixtures::calendarEvents(row.total)));
        EXPECT_EQ(card.findChildren<EventRow *>().size(), row.first);
        PlainTextButton *more = moreButton(card);
        ASSERT_EQ(more != nullptr, !row.moreLabel.isEmpty());
        if (!more)
            continue;
        EXPECT_EQ(more->text(), row.moreLabel);
        card.findChildren<EventRow *>().first()->click();
        settle();
        // The button is looked up again because settle() carries out deletions, and the pointer
        // taken before the row was opened may no longer be valid.
        click(moreButton(card));
        settle();
        const QList<EventRow *> shown = card.findChildren<EventRow *>();
        ASSERT_EQ(shown.size(), row.afterMore);
        EXPECT_TRUE(shown.first()->isExpanded()) << "the open row stays open";
        // The pages shown live with the card, as the open row does.
        card.setMessage(fixtures::cardMessage(QStringLiteral("v1"), fixtures::calendarEvents(row.total)));
        // The message set again has the same id and as many events, so the card must keep its two
        // pages, 20 rows for the list of 10000, and not fall back to the first 10.
        settle();
        EXPECT_EQ(card.findChildren<EventRow *>().size(), row.afterMore);
    }
}
