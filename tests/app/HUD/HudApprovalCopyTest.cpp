/*
 * Pins the copy of the approval HUD for each kind of request: headline, key hint, icon, body and
 * the two text parsers behind the booking preview. Small builders make the requests that recur
 * with variations, and the other rows construct theirs in place. Headlines and bodies are
 * flattened to string lists by the `texts` overloads, so a row can state the whole expected result
 * and a missing, extra or reordered element fails the comparison. Line limits are mostly lost in
 * that flattening and get a test of their own.
 */
#include "app/HUD/HudApprovalCopy.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::HudApprovalCopy;

namespace {

using Drive = DriveProposalPayload::Action;

// Keeps the text of each piece in order and nothing else, so a headline row says nothing about how
// a piece is styled.
QStringList texts(const Headline &headline)
{
    QStringList out;
    for (const Piece &piece : headline.pieces)
        out << piece.text;
    return out;
}

// Turns a body into comparable strings and marks each element that is not plain text with its
// kind. Without the marks, a Slack message or a signature rendered as ordinary text would compare
// equal. A signature also shows its line limit; the limits of other elements do not appear in the
// result.
QStringList texts(const Body &body)
{
    QStringList out;
    for (const BodyElement &element : body.elements) {
        switch (element.kind) {
        case BodyElement::Kind::bookingPreview:
            // A dash stands for a missing first name, which keeps that case apart from a name that
            // is present but empty.
            out << QStringLiteral("[preview %1 %2]")
                       .arg(element.token, element.firstName.value_or(QStringLiteral("-")));
            break;
        case BodyElement::Kind::slackMessage:
            out << QStringLiteral("[slack] ") + element.piece.text;
            break;
        case BodyElement::Kind::signature:
            // The limit is filled into the literal before the signature is appended, so a percent
            // sign in the signature is never taken for a placeholder.
            out << QStringLiteral("[signature/%1] ").arg(element.piece.lineLimit) + element.piece.text;
            break;
        case BodyElement::Kind::text:
            out << element.piece.text;
            break;
        }
    }
    return out;
}

// The token mixes letters, digits, an underscore and a hyphen, so a parser that stops at either
// mark would return a shortened token and fail the rows that use this link.
const QString link = QStringLiteral("https://cal.example/u/book?token=abc_1-2");

// The count and the first item's title are set independently, so a batch of one can be tried
// without an item title and a batch of three with one that must be ignored.
HudApprovalRequest batch(int items, std::optional<QString> first)
{
    return HudApprovalRequestApproval{QStringLiteral("m"), QStringLiteral("Send follow-ups"), QStringLiteral("Approve"),
                                      items, std::move(first)};
}

// The destructive flag is derived from the action, so it is true for a delete and false for the
// other actions.
HudApprovalRequest drive(DriveProposalPayload::Action action, std::optional<QString> detail = std::nullopt,
                         std::optional<QString> account = std::nullopt)
{
    return HudDriveApproval{QStringLiteral("m"),
                            action,
                            QStringLiteral("deck.pdf"),
                            std::move(detail),
                            action == DriveProposalPayload::Action::delete_,
                            std::move(account)};
}

// Builds a reply whose recipient label carries both a "Reply to" prefix and a channel suffix. The
// headline moves the prefix into its own piece and keeps the suffix, while the first name for a
// booking preview drops both. The token has three states: nullopt lets the body be searched for a
// link, an empty string turns the preview off, and a value is meant for use as it is.
HudApprovalRequest email(std::optional<QString> token, const QString &body, std::optional<QString> signature = {})
{
    return HudEmailApproval{QStringLiteral("m"),
                            QStringLiteral("Reply to Oskar Brandt · Email"),
                            QStringLiteral("Re: Q3"),
                            body,
                            true,
                            std::move(token),
                            std::move(signature),
                            QStringLiteral("me@work.test")};
}

struct HeadlineRow
{
    const char *name;
    HudApprovalRequest request;
    // Compared as a whole list, so the division into pieces matters as well as the words: "Send
    // to" and the name must stay separate.
    QStringList pieces;
    QString hint;
};

// Runs each request through `headline` and `hintText`, since the two have to agree on the verb and
// on how a batch is counted. The second half of a hint varies too: most requests are discarded
// with Esc, but a Drive delete is kept, a browser handoff is cancelled and a purchase is rejected.
TEST(HudApprovalCopy, HeadlinesAndHints)
{
    // In a delegation the separator is a piece of its own, unlike the dot inside "Drive · Save",
    // which belongs to one piece.
    const QString dot = QStringLiteral("·");
    // An empty calendar account counts as none, so no "on" piece appears. The tool name
    // create_page is turned into "Create page", while the bare method POST becomes "Create". Only
    // a count of exactly 1 is singular: it prefers the item's title and falls back to the batch
    // title. Counts of 0 and 3 both print the number, use the batch title and say "all" in the
    // hint. A purchase without a total keeps its dash and goes straight on to the site.
    const std::vector<HeadlineRow> rows = {
        {"DelegationSms",
         HudDelegationApproval{QStringLiteral("m"), QStringLiteral("Marlo"), ThreadChannel::sms, QStringLiteral("hi")},
         {QStringLiteral("Send to"), QStringLiteral("Marlo"), dot, QStringLiteral("iMessage")},
         QStringLiteral("to send · Esc to discard")},
        {"DelegationAssistant",
         HudDelegationApproval{QStringLiteral("m"), QStringLiteral("Ondi"), ThreadChannel::assistant, {}},
         {QStringLiteral("Send to"), QStringLiteral("Ondi"), dot, QStringLiteral("Ondi")},
         QStringLiteral("to send · Esc to discard")},
        {"CalendarEmptyAccount",
         HudCalendarApproval{QStringLiteral("m"), QStringLiteral("Lunch"), QStringLiteral("t"), {}, {}, QString()},
         {QStringLiteral("Create event"), QStringLiteral("Lunch")},
         QStringLiteral("to create · Esc to discard")},
        {"CalendarAccount",
         HudCalendarApproval{
             QStringLiteral("m"), QStringLiteral("Lunch"), QStringLiteral("t"), {}, {}, QStringLiteral("Work")},
         {QStringLiteral("Create event"), QStringLiteral("Lunch"), QStringLiteral("on Work")},
         QStringLiteral("to create · Esc to discard")},
        {"Cron",
         HudCronApproval{QStringLiteral("m"), QStringLiteral("Digest"), QStringLiteral("Daily at 9"), {}},
         {QStringLiteral("Schedule"), QStringLiteral("Digest")},
         QStringLiteral("to schedule · Esc to discard")},
        {"Reminder",
         HudReminderApproval{QStringLiteral("m"), QStringLiteral("Call"), QStringLiteral("5 pm"),
                             QStringLiteral("Push")},
         {QStringLiteral("Remind via"), QStringLiteral("Push")},
         QStringLiteral("to set · Esc to discard")},
        {"EmailReplyFrom",
         email(std::nullopt, QStringLiteral("Thanks")),
         {QStringLiteral("Reply to"), QStringLiteral("Oskar Brandt · Email"), QStringLiteral("from me@work.test")},
         QStringLiteral("to send · Esc to discard")},
        {"EmailNewWithCopies",
         HudEmailApproval{QStringLiteral("m"), QStringLiteral("To Renko (+2 cc)"), {}, {}, false, {}, {}, {}},
         {QStringLiteral("Send to"), QStringLiteral("Renko (+2 cc)")},
         QStringLiteral("to send · Esc to discard")},
        {"SlackNew",
         HudSlackApproval{QStringLiteral("m"), QStringLiteral("#design"), QStringLiteral("hi"), false, {}},
         {QStringLiteral("Slack to"), QStringLiteral("#design")},
         QStringLiteral("to send · Esc to discard")},
        {"SlackReply",
         HudSlackApproval{QStringLiteral("m"), QStringLiteral("Sam"), QStringLiteral("hi"), true, {}},
         {QStringLiteral("Reply in Slack to"), QStringLiteral("Sam")},
         QStringLiteral("to send · Esc to discard")},
        {"DriveSaveInAccount",
         drive(Drive::save, {}, QStringLiteral("Sam")),
         {QStringLiteral("Drive · Save"), QStringLiteral("deck.pdf"), QStringLiteral("in Sam's Drive")},
         QStringLiteral("to apply · Esc to discard")},
        {"DriveDestructive",
         drive(Drive::delete_),
         {QStringLiteral("Drive · Trash"), QStringLiteral("deck.pdf")},
         QStringLiteral("to trash · Esc to keep")},
        {"Gmail",
         HudGmailModifyApproval{QStringLiteral("m"), QStringLiteral("Archive"), QStringLiteral("Invoices"), 3},
         {QStringLiteral("Gmail · Archive"), QStringLiteral("Invoices")},
         QStringLiteral("to apply · Esc to discard")},
        {"Linear",
         HudLinearIssueApproval{
             QStringLiteral("m"), QStringLiteral("Fix login"), QStringLiteral("Team Web"), {}, QStringLiteral("Acme")},
         {QStringLiteral("Linear · New issue"), QStringLiteral("Fix login"), QStringLiteral("in Acme")},
         QStringLiteral("to create · Esc to discard")},
        {"IntegrationWrite",
         HudIntegrationWriteApproval{QStringLiteral("m"), QStringLiteral("Notion"), QStringLiteral("create_page"),
                                     QStringLiteral("New page")},
         {QStringLiteral("Notion · Create page"), QStringLiteral("New page")},
         QStringLiteral("to run · Esc to discard")},
        {"IntegrationWriteByMethod",
         HudIntegrationWriteApproval{QStringLiteral("m"), QStringLiteral("Notion"), QStringLiteral("POST"),
                                     QStringLiteral("New page")},
         {QStringLiteral("Notion · Create"), QStringLiteral("New page")},
         QStringLiteral("to run · Esc to discard")},
        {"BatchOfOneWithoutItemTitle",
         batch(1, std::nullopt),
         {QStringLiteral("Approve"), QStringLiteral("Send follow-ups")},
         QStringLiteral("to approve · Esc to discard")},
        {"BatchOfOneWithItemTitle",
         batch(1, QStringLiteral("Email Sam")),
         {QStringLiteral("Approve"), QStringLiteral("Email Sam")},
         QStringLiteral("to approve · Esc to discard")},
        {"BatchOfThree",
         batch(3, QStringLiteral("Email Sam")),
         {QStringLiteral("Approve 3"), QStringLiteral("Send follow-ups")},
         QStringLiteral("to approve all 3 · Esc to discard")},
        {"BatchOfNone",
         batch(0, std::nullopt),
         {QStringLiteral("Approve 0"), QStringLiteral("Send follow-ups")},
         QStringLiteral("to approve all 0 · Esc to discard")},
        {"BrowserHandoff",
         HudBrowserHandoffApproval{QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("shop.test"),
                                   QStringLiteral("captcha")},
         {QStringLiteral("Browser"), QStringLiteral("shop.test needs you — human check")},
         QStringLiteral("to open the live view · Esc to cancel")},
        {"PurchaseWithTotal",
         HudBrowserApprovalApproval{QStringLiteral("m"), QStringLiteral("shop.test"), QStringLiteral("Buy"),
                                    QStringLiteral("$42")},
         {QStringLiteral("Approve purchase"), QStringLiteral("— $42 on shop.test")},
         QStringLiteral("to approve the purchase · Esc to reject")},
        {"PurchaseWithoutTotal",
         HudBrowserApprovalApproval{QStringLiteral("m"), QStringLiteral("shop.test"), QStringLiteral("Buy"), {}},
         {QStringLiteral("Approve purchase"), QStringLiteral("— on shop.test")},
         QStringLiteral("to approve the purchase · Esc to reject")},
    };
    for (const HeadlineRow &row : rows) {
        // The row name is added to the failure message because the loop would otherwise not tell
        // which request failed.
        EXPECT_EQ(texts(headline(row.request)), row.pieces) << row.name;
        EXPECT_EQ(hintText(row.request), row.hint) << row.name;
    }
}

// Covers the symbol for each kind, and for delegations how it varies with the channel: Slack, SMS,
// Outlook and the assistant each get a different one.
TEST(HudApprovalCopy, IconsOfTheKinds)
{
    struct Row
    {
        const char *name;
        HudApprovalRequest request;
        QString symbol;
        // Left default-constructed, and therefore invalid, where a row makes no statement about
        // the colour; the loop then skips that comparison.
        QColor background;
    };
    // The four arguments go through QColor's own conversion, so the comparison is between stored
    // components and not raw doubles. The alpha of 0.22 is common to the backgrounds checked here.
    const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 0.22f); };
    // Drive picks its symbol by action but its colour by whether the action is destructive: saving
    // and creating a folder share one background, while a delete has its own.
    const std::vector<Row> rows = {
        {"DelegationSlack",
         HudDelegationApproval{QStringLiteral("m"), {}, ThreadChannel::slack, {}},
         QStringLiteral("number"),
         {}},
        {"DelegationSms",
         HudDelegationApproval{QStringLiteral("m"), {}, ThreadChannel::sms, {}},
         QStringLiteral("message.fill"),
         {}},
        {"DelegationOutlook",
         HudDelegationApproval{QStringLiteral("m"), {}, ThreadChannel::outlook, {}},
         QStringLiteral("envelope.fill"),
         {}},
        {"DelegationAssistant",
         HudDelegationApproval{QStringLiteral("m"), {}, ThreadChannel::assistant, {}},
         QStringLiteral("paperplane.fill"),
         {}},
        {"EmailReply", email(std::nullopt, {}), QStringLiteral("arrowshape.turn.up.left"), rgb(0.45, 0.2, 0.75)},
        {"DriveSave", drive(Drive::save), QStringLiteral("square.and.arrow.down"), rgb(0.1, 0.55, 0.75)},
        {"DriveDestructive", drive(Drive::delete_), QStringLiteral("trash"), rgb(0.85, 0.45, 0.1)},
        {"DriveNewFolder", drive(Drive::createFolder), QStringLiteral("folder.badge.plus"), rgb(0.1, 0.55, 0.75)},
        {"Gmail", HudGmailModifyApproval{QStringLiteral("m"), {}, {}, {}}, QStringLiteral("archivebox"),
         rgb(0.8, 0.3, 0.25)},
        {"Linear", HudLinearIssueApproval{QStringLiteral("m"), {}, {}, {}, {}}, QString(), {}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(iconSymbol(row.request), row.symbol) << row.name;
        if (row.background.isValid()) {
            EXPECT_EQ(iconBackground(row.request), row.background) << row.name;
        }
    }
    // A Linear issue has an empty symbol in the table above, so this flag is what tells that its
    // icon is drawn another way.
    EXPECT_TRUE(usesLinearGlyph(HudLinearIssueApproval{}));
}

// Order is part of the expectation. An email shows its booking preview after the text that holds
// the link, whereas Slack and delegation requests show it before the message.
TEST(HudApprovalCopy, Bodies)
{
    struct Row
    {
        const char *name;
        HudApprovalRequest request;
        // Written in the notation of `texts(const Body &)`, with bracketed marks for elements that
        // are not plain text.
        QStringList elements;
    };
    // Longer than the signature's limit of 4 lines. The expected element still holds all ten,
    // because the limit travels beside the text and the body does not cut it.
    const QString tenLines = QStringLiteral("l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10");
    // Empty and missing values are not treated alike across the kinds. An empty calendar
    // description or cron prompt still yields an empty element, while empty attendees, an empty
    // signature and an empty Linear description yield none. For Gmail, 1 gives "1 message", 0
    // gives "0 messages", and no count at all means the entire conversation. An empty recipient
    // still gets a preview, only without a first name. A Drive save with no detail has no body
    // elements at all.
    const std::vector<Row> rows = {
        {"CalendarWithoutAttendees",
         HudCalendarApproval{QStringLiteral("m"), {}, QStringLiteral("Jan 5 · 9:00 – 10:00"), QString(), {}, {}},
         {QStringLiteral("Jan 5 · 9:00 – 10:00")}},
        {"CalendarAttendeesAndEmptyDescription",
         HudCalendarApproval{QStringLiteral("m"), {}, QStringLiteral("t"), QStringLiteral("Sam, Kim"), QString(), {}},
         {QStringLiteral("t"), QStringLiteral("with Sam, Kim"), QString()}},
        {"CronEmptyPromptStays",
         HudCronApproval{QStringLiteral("m"), {}, QStringLiteral("Daily"), QString()},
         {QStringLiteral("Daily"), QString()}},
        {"Reminder",
         HudReminderApproval{QStringLiteral("m"), QStringLiteral("Call"), QStringLiteral("5 pm"), {}},
         {QStringLiteral("Call"), QStringLiteral("5 pm")}},
        {"EmailEmptyTokenSkipsTheLink",
         email(QString(), QStringLiteral("See ") + link),
         {QStringLiteral("Re: Q3"), QStringLiteral("See ") + link}},
        {"EmailLinkInBody",
         email(std::nullopt, QStringLiteral("See ") + link),
         {QStringLiteral("Re: Q3"), QStringLiteral("See ") + link, QStringLiteral("[preview abc_1-2 Oskar]")}},
        {"EmailSignatureOfTenLines",
         email(std::nullopt, QStringLiteral("Hi"), tenLines),
         {QStringLiteral("Re: Q3"), QStringLiteral("Hi"), QStringLiteral("[signature/4] ") + tenLines}},
        {"EmailEmptySignature",
         email(std::nullopt, QStringLiteral("Hi"), QString()),
         {QStringLiteral("Re: Q3"), QStringLiteral("Hi")}},
        {"SlackTokenFirst",
         HudSlackApproval{QStringLiteral("m"), QStringLiteral("Sam Lee"), QStringLiteral("hey"), false,
                          QStringLiteral("tok")},
         {QStringLiteral("[preview tok Sam]"), QStringLiteral("[slack] hey")}},
        {"DelegationWithoutRecipient",
         HudDelegationApproval{QStringLiteral("m"), QString(), ThreadChannel::email, link},
         {QStringLiteral("[preview abc_1-2 -]"), link}},
        {"DriveNeither", drive(Drive::save), {}},
        {"DriveTrash",
         drive(Drive::delete_, QStringLiteral("in Team")),
         {QStringLiteral("in Team"), QStringLiteral("Recoverable from Drive trash for 30 days")}},
        {"GmailOne", HudGmailModifyApproval{QStringLiteral("m"), {}, {}, 1}, {QStringLiteral("1 message")}},
        {"GmailZero", HudGmailModifyApproval{QStringLiteral("m"), {}, {}, 0}, {QStringLiteral("0 messages")}},
        {"GmailThread",
         HudGmailModifyApproval{QStringLiteral("m"), {}, {}, {}},
         {QStringLiteral("Entire conversation")}},
        {"LinearEmptyDescription",
         HudLinearIssueApproval{QStringLiteral("m"), {}, QStringLiteral("Team Web"), QString(), {}},
         {QStringLiteral("Team Web")}},
        {"IntegrationWrite",
         HudIntegrationWriteApproval{QStringLiteral("m"), QStringLiteral("Notion"), QStringLiteral("create_page"), {}},
         {QStringLiteral("Writes to Notion.")}},
        {"IntegrationWriteByMethod",
         HudIntegrationWriteApproval{QStringLiteral("m"), QStringLiteral("Notion"), QStringLiteral("DELETE"), {}},
         {QStringLiteral("Deletes it from Notion.")}},
        {"BatchOfOne", batch(1, {}), {QStringLiteral("Approves this as drafted.")}},
        {"BatchOfNone",
         batch(0, {}),
         {QStringLiteral("Approves all 0 as drafted — open the card to edit or pick individually.")}},
        {"Purchase",
         HudBrowserApprovalApproval{QStringLiteral("m"), {}, QStringLiteral("Buy 2 tickets"), {}},
         {QStringLiteral("Buy 2 tickets"), QStringLiteral("The review screenshot is on the card in the chat.")}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(texts(body(row.request)), row.elements) << row.name;
}

// Reads the limits directly, as the flattened lists above would not notice a change to them. Both
// requests fill their optional text so that the element under test is the last one; with that text
// missing, `last()` would pick a different element.
TEST(HudApprovalCopy, LineLimitsOfTheBody)
{
    const Body linear
        = body(HudLinearIssueApproval{QStringLiteral("m"), {}, QStringLiteral("s"), QStringLiteral("d"), {}});
    // The description "d" follows the team line "s", and a long description may take up to 6
    // lines.
    EXPECT_EQ(linear.elements.last().piece.lineLimit, 6);
    const Body handoff = body(HudBrowserHandoffApproval{QStringLiteral("m"), {}, {}, QStringLiteral("why")});
    EXPECT_EQ(handoff.elements.last().piece.lineLimit, 3);
}

// The name found here is what a booking preview greets, so the rows cover the labels a request can
// carry as well as ones that hold no name.
TEST(HudApprovalCopy, FirstNameOfARecipientLabel)
{
    struct Row
    {
        const char *name;
        QString label;
        std::optional<QString> first;
    };
    // At most one leading prefix is removed, then the first word is taken. "To Renko" gives
    // "Renko", and a bare name is returned unchanged. "To Reply to Corwen" loses only "To", so its
    // first word is "Reply". When nothing is left, as with "To " or an empty label, the result is
    // nullopt and not an empty string.
    const Row rows[] = {
        {"ReplyWithChannel", QStringLiteral("Reply to Oskar Brandt · Email"), QStringLiteral("Oskar")},
        {"To", QStringLiteral("To Renko"), QStringLiteral("Renko")},
        {"ToAlone", QStringLiteral("To "), std::nullopt},
        {"BareName", QStringLiteral("Tamsin"), QStringLiteral("Tamsin")},
        {"OnlyOnePrefix", QStringLiteral("To Reply to Corwen"), QStringLiteral("Reply")},
        {"Empty", QString(), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(firstName(row.label), row.first) << row.name;
}

// This is the search used when a request brings no token of its own.
TEST(HudApprovalCopy, BookingTokenOfTheFirstLink)
{
    struct Row
    {
        const char *name;
        QString text;
        std::optional<QString> token;
    };
    // The token ends at the space before "thanks", so text after a link does not leak into it. Of
    // two links the first one wins. A token parameter alone is not enough: the link with a meet
    // path in place of book gives nullopt, the same as text without a link.
    const Row rows[] = {
        {"NoLink", QStringLiteral("see you then"), std::nullopt},
        {"OneLink", QStringLiteral("pick a time: ") + link + QStringLiteral(" thanks"), QStringLiteral("abc_1-2")},
        {"TwoLinks", link + QStringLiteral(" or https://x.test/book?token=second"), QStringLiteral("abc_1-2")},
        {"NotABookingPath", QStringLiteral("https://x.test/meet?token=zzz"), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(tokenFromURL(row.text), row.token) << row.name;
}

} // namespace
