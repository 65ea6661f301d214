/*
 * Turns one approval request into the plain data its card shows: icon symbol and colours, headline
 * pieces, hint text and body elements. Nearly all of that goes through std::visit with one lambda
 * per request alternative, so a new alternative does not compile until each visit handles it. The
 * small helpers build styled pieces and elements, which the headline and body functions put
 * together in display order. For messages, the body also looks for a booking token, either set on
 * the request or found in the text, and turns it into a preview element with a first name cut from
 * the recipient. Nothing is kept between calls, so results depend on the arguments alone.
 */
#include "app/HUD/HudApprovalCopy.h"

#include "core/Actions/Mail/BookingPreviewRules.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Overloaded.h"
#include "ui/DesignTokens.h"

namespace quillstead::HudApprovalCopy {

namespace {

// Components are fractions from 0 to 1, not 0 to 255. Leaving out the opacity gives an opaque
// colour, which is how the foregrounds use it; the backgrounds pass a low one.
QColor rgb(double r, double g, double b, double opacity = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// A piece of its own in the delegation headline, so that it can carry the separatorDot style. The
// dots inside other labels are part of their strings and take the label's style.
const QString dot = QStringLiteral("·");

// Treats an unset text and an empty one alike, so callers can dereference after it and never add a
// blank piece. A text of spaces still counts as present.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Pieces start out not selectable; selectable() is the one place that turns it on. A lineLimit of
// 0 means no limit.
Piece piece(QString text, Style style, Fit fit = Fit::none, int lineLimit = 0)
{
    return Piece{std::move(text), style, fit, lineLimit, false};
}

// Takes its own copy and returns it changed, so it can wrap a piece() call inside a larger
// expression.
Piece selectable(Piece p)
{
    p.selectable = true;
    return p;
}

// Leaves kind at its default, Kind::text. Elements of another kind are built by hand where they
// are needed.
BodyElement text(Piece p)
{
    BodyElement element;
    element.piece = std::move(p);
    return element;
}

// Splits at plain spaces only and drops empty parts, so leading or doubled spaces do no harm: "
// Oskar Brandt" gives "Oskar". An empty text, or one of spaces alone, gives nullopt.
std::optional<QString> firstWord(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? std::nullopt : std::optional<QString>(words.first());
}

// Appends at the current end of the body, so the place of the call among the other appends decides
// where the preview is shown. An unset or empty token adds nothing, while a missing name still
// gives a preview, just without a first name.
void addPreview(Body &body, const std::optional<QString> &token, const std::optional<QString> &name)
{
    if (!present(token))
        return;
    BodyElement element;
    element.kind = BodyElement::Kind::bookingPreview;
    element.token = *token;
    element.firstName = name;
    body.elements.append(element);
}

// A present token wins, even an empty one (which shows no preview): the body is then not searched.
std::optional<QString> chosenToken(const std::optional<QString> &bookingToken, const QString &bodyText)
{
    return bookingToken ? bookingToken : tokenFromURL(bodyText);
}

} // namespace

QString channelWord(ThreadChannel channel)
{
    // The panel names a text message by the app that sends it.
    return ChannelColor::name(channel == ThreadChannel::sms ? ThreadChannel::imessage : channel);
}

// The channels that break out of the switch share the paper plane below it. They are listed
// instead of caught by a default, so compiler warnings about unhandled enumerators can point to a
// newly added channel.
QString delegationSymbol(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::slack:
        return QStringLiteral("number");
    case ThreadChannel::imessage:
    case ThreadChannel::sms:
        return QStringLiteral("message.fill");
    case ThreadChannel::email:
    case ThreadChannel::outlook:
        return QStringLiteral("envelope.fill");
    case ThreadChannel::teams:
        return QStringLiteral("person.2.fill");
    case ThreadChannel::assistant:
    case ThreadChannel::linear:
    case ThreadChannel::notion:
    case ThreadChannel::project:
        break;
    }
    // Also reached by a value outside the listed enumerators, so the function returns a symbol on
    // each path.
    return QStringLiteral("paperplane.fill");
}

// The Linear alternative gets no symbol name here. Callers need usesLinearGlyph(), which is true
// for exactly that alternative, to know that a glyph takes the symbol's place.
QString iconSymbol(const HudApprovalRequest &request)
{
    // std::visit requires the same return type from each lambda, so each gives a QString by value,
    // including the one that copies the icon out of the Drive vocabulary.
    return std::visit(
        Overloaded{
            [](const HudDelegationApproval &r) { return delegationSymbol(r.channel); },
            [](const HudCalendarApproval &) { return QStringLiteral("calendar"); },
            [](const HudCronApproval &) { return QStringLiteral("clock.arrow.circlepath"); },
            [](const HudReminderApproval &) { return QStringLiteral("bell.badge"); },
            [](const HudEmailApproval &r) {
                return r.isReply ? QStringLiteral("arrowshape.turn.up.left") : QStringLiteral("envelope");
            },
            [](const HudSlackApproval &r) {
                return r.isReply ? QStringLiteral("arrowshape.turn.up.left") : QStringLiteral("message");
            },
            [](const HudDriveApproval &r) { return CardKind<DriveProposalPayload>::vocabulary(r.action).icon; },
            [](const HudGmailModifyApproval &) { return QStringLiteral("archivebox"); },
            [](const HudLinearIssueApproval &) { return QString(); },
            [](const HudIntegrationWriteApproval &) { return QStringLiteral("bolt.horizontal"); },
            [](const HudApprovalRequestApproval &) { return QStringLiteral("checkmark.seal"); },
            [](const HudBrowserHandoffApproval &) { return QStringLiteral("hand.raised"); },
            [](const HudBrowserApprovalApproval &) { return QStringLiteral("creditcard"); },
        },
        request);
}

bool usesLinearGlyph(const HudApprovalRequest &request)
{
    return std::holds_alternative<HudLinearIssueApproval>(request);
}

QColor iconBackground(const HudApprovalRequest &request)
{
    // The opacity shared by most tiles. Delegation uses 0.18 over the accent colour and Linear its
    // own brand colour, so changing this value leaves those two as they are.
    constexpr double tint = 0.22;
    return std::visit(Overloaded{
                          [](const HudDelegationApproval &) { return AppColor::faded(AppColor::accent(), 0.18); },
                          [](const HudCalendarApproval &) { return rgb(0.2, 0.45, 0.85, tint); },
                          [](const HudCronApproval &) { return rgb(0.55, 0.35, 0.85, tint); },
                          [](const HudReminderApproval &) { return rgb(0.95, 0.55, 0.2, tint); },
                          [](const HudEmailApproval &) { return rgb(0.45, 0.2, 0.75, tint); },
                          [](const HudSlackApproval &) { return rgb(0.15, 0.55, 0.35, tint); },
                          [](const HudDriveApproval &r) {
                              // iconForeground() branches on the same flag; keep the two in step,
                              // or a destructive request gets a tile and a symbol from different
                              // colour pairs.
                              return r.destructive ? rgb(0.85, 0.45, 0.1, tint) : rgb(0.1, 0.55, 0.75, tint);
                          },
                          [](const HudGmailModifyApproval &) { return rgb(0.8, 0.3, 0.25, tint); },
                          [](const HudLinearIssueApproval &) { return LinearBrand::nordicGray(); },
                          [](const HudIntegrationWriteApproval &) { return rgb(0.4, 0.3, 0.85, tint); },
                          [](const HudApprovalRequestApproval &) { return rgb(0.42, 0.42, 0.48, tint); },
                          [](const HudBrowserHandoffApproval &) { return rgb(0.2, 0.5, 0.7, tint); },
                          [](const HudBrowserApprovalApproval &) { return rgb(0.85, 0.6, 0.15, tint); },
                      },
                      request);
}

// Pairs with iconBackground(), alternative by alternative. The delegation colour is written with
// QColor's integer constructor, whose components run from 0 to 255, while rgb() takes fractions.
QColor iconForeground(const HudApprovalRequest &request)
{
    return std::visit(
        Overloaded{
            [](const HudDelegationApproval &) { return QColor(0x9E, 0xA8, 0xF7); },
            [](const HudCalendarApproval &) { return rgb(0.55, 0.78, 1.0); },
            [](const HudCronApproval &) { return rgb(0.8, 0.66, 1.0); },
            [](const HudReminderApproval &) { return rgb(1.0, 0.78, 0.4); },
            [](const HudEmailApproval &) { return rgb(0.78, 0.55, 1.0); },
            [](const HudSlackApproval &) { return rgb(0.5, 0.9, 0.7); },
            [](const HudDriveApproval &r) { return r.destructive ? rgb(1.0, 0.7, 0.35) : rgb(0.45, 0.82, 0.95); },
            [](const HudGmailModifyApproval &) { return rgb(1.0, 0.62, 0.55); },
            [](const HudLinearIssueApproval &) { return LinearBrand::markOnDark(); },
            [](const HudIntegrationWriteApproval &) { return rgb(0.72, 0.62, 1.0); },
            [](const HudApprovalRequestApproval &) { return rgb(0.8, 0.8, 0.86); },
            [](const HudBrowserHandoffApproval &) { return rgb(0.55, 0.85, 1.0); },
            [](const HudBrowserApprovalApproval &) { return rgb(1.0, 0.8, 0.4); },
        },
        request);
}

Headline headline(const HudApprovalRequest &request)
{
    using enum Style;
    Headline h;
    // An alias into h, so the lambdas fill the result directly. Each assigns the whole list first
    // and only then appends an optional trailer; the other way round, the assignment would drop
    // the trailer.
    QList<Piece> &p = h.pieces;
    std::visit(
        Overloaded{
            [&](const HudDelegationApproval &r) {
                // Delegation and reminder headlines are centred; the rest keep the baseline
                // alignment. For a text message to "Oskar Brandt" the pieces are "Send to", "Oskar
                // Brandt", the dot and the iMessage channel's name, because channelWord() maps sms
                // to imessage.
                h.centred = true;
                p = {piece(QStringLiteral("Send to"), label), piece(r.recipient, title), piece(dot, separatorDot),
                     piece(channelWord(r.channel), label)};
            },
            [&](const HudCalendarApproval &r) {
                // The usual shape of a headline: a fixed label that stays on one line beside a
                // title that may wrap, so a long title cannot break the verb apart.
                p = {piece(QStringLiteral("Create event"), label, Fit::fixed), piece(r.title, title, Fit::wrapping)};
                // The trailer is limited to one line and left out entirely without an account, so
                // no dangling "on " appears.
                if (present(r.accountLabel))
                    p.append(piece(QStringLiteral("on ") + *r.accountLabel, trailer, Fit::none, 1));
            },
            [&](const HudCronApproval &r) {
                p = {piece(QStringLiteral("Schedule"), label, Fit::fixed), piece(r.name, title, Fit::wrapping)};
            },
            [&](const HudReminderApproval &r) {
                h.centred = true;
                p = {piece(QStringLiteral("Remind via"), label), piece(r.channel, title)};
            },
            [&](const HudEmailApproval &r) {
                // The label says the verb, so the name stands without the recipient label's own "Reply to".
                p = {piece(r.isReply ? QStringLiteral("Reply to") : QStringLiteral("Send to"), label, Fit::fixed),
                     piece(recipientName(r.recipientLabel), title, Fit::wrapping)};
                if (present(r.fromEmail))
                    p.append(piece(QStringLiteral("from ") + *r.fromEmail, trailer, Fit::none, 1));
            },
            [&](const HudSlackApproval &r) {
                p = {piece(r.isReply ? QStringLiteral("Reply in Slack to") : QStringLiteral("Slack to"), label,
                           Fit::fixed),
                     piece(r.target, title, Fit::leading)};
            },
            [&](const HudDriveApproval &r) {
                // The label comes from the same action vocabulary as the icon in iconSymbol(), so
                // both follow the action together. An account label "Work" gives the trailer "in
                // Work's Drive".
                p = {piece(QStringLiteral("Drive · ") + CardKind<DriveProposalPayload>::vocabulary(r.action).label,
                           label, Fit::fixed),
                     piece(r.filename, title, Fit::wrapping)};
                if (present(r.accountLabel))
                    p.append(piece(QStringLiteral("in ") + *r.accountLabel + QStringLiteral("'s Drive"), trailer,
                                   Fit::none, 1));
            },
            [&](const HudGmailModifyApproval &r) {
                p = {piece(QStringLiteral("Gmail · ") + r.actionLabel, label, Fit::fixed),
                     piece(r.detail, title, Fit::wrapping)};
            },
            [&](const HudLinearIssueApproval &r) {
                p = {piece(QStringLiteral("Linear · New issue"), label, Fit::fixed),
                     piece(r.title, title, Fit::wrapping)};
                if (present(r.accountLabel))
                    p.append(piece(QStringLiteral("in ") + *r.accountLabel, trailer, Fit::none, 1));
            },
            [&](const HudIntegrationWriteApproval &r) {
                p = {piece(r.integrationName + QStringLiteral(" · ") + IntegrationWriteCardRules::actionLabel(r.method),
                           label, Fit::fixed),
                     piece(r.summary, title, Fit::wrapping)};
            },
            [&](const HudApprovalRequestApproval &r) {
                // With an action label "Archive", one item gives "Archive" and that item's title,
                // falling back to the request's title; three items give "Archive 3" and the
                // request's title. A count of 0 takes the plural path too.
                const bool one = r.itemCount == 1;
                p = {piece(one ? r.actionLabel : r.actionLabel + QLatin1Char(' ') + QString::number(r.itemCount), label,
                           Fit::fixed),
                     piece(one ? r.firstItemTitle.value_or(r.title) : r.title, title, Fit::none, 1)};
            },
            [&](const HudBrowserHandoffApproval &r) {
                p = {piece(QStringLiteral("Browser"), label, Fit::fixed),
                     piece(BrowserHandoffPlan::headline(r.site), title, Fit::wrapping)};
            },
            [&](const HudBrowserApprovalApproval &r) {
                // Reads on from the "Approve purchase" label, hence the leading dash. Whether a
                // total is set picks the wording: with it, "— total on site"; without it, "— on
                // site".
                const QString rest = r.total ? QStringLiteral("— ") + *r.total + QStringLiteral(" on ") + r.site
                                             : QStringLiteral("— on ") + r.site;
                p = {piece(QStringLiteral("Approve purchase"), label, Fit::fixed), piece(rest, title, Fit::wrapping)};
            },
        },
        request);
    return h;
}

// The hint row shows this text after "Hold" and the key cap, so each text starts with "to" and
// continues that sentence.
QString hintText(const HudApprovalRequest &request)
{
    // Carries its own leading separator, so it is appended without a space. Destructive Drive
    // requests, browser handoffs and purchases leave it out because their Esc wording differs.
    const QString discard = QStringLiteral(" · Esc to discard");
    return std::visit(
        Overloaded{
            [&](const HudDelegationApproval &) { return QStringLiteral("to send") + discard; },
            [&](const HudCalendarApproval &) { return QStringLiteral("to create") + discard; },
            [&](const HudCronApproval &) { return QStringLiteral("to schedule") + discard; },
            [&](const HudReminderApproval &) { return QStringLiteral("to set") + discard; },
            [&](const HudEmailApproval &) { return QStringLiteral("to send") + discard; },
            [&](const HudSlackApproval &) { return QStringLiteral("to send") + discard; },
            [&](const HudDriveApproval &r) {
                // The conditional binds more loosely than +, so discard joins only the "to apply"
                // branch and the trash hint stays as written.
                return r.destructive ? QStringLiteral("to trash · Esc to keep") : QStringLiteral("to apply") + discard;
            },
            [&](const HudGmailModifyApproval &) { return QStringLiteral("to apply") + discard; },
            [&](const HudLinearIssueApproval &) { return QStringLiteral("to create") + discard; },
            [&](const HudIntegrationWriteApproval &) { return QStringLiteral("to run") + discard; },
            [&](const HudApprovalRequestApproval &r) {
                // "Archive" with three items gives "to archive all 3 · Esc to discard"; with one
                // item, "to archive · Esc to discard". The test matches the one in headline(), so
                // both switch to the plural at the same counts.
                QString hint = QStringLiteral("to ") + r.actionLabel.toLower();
                if (r.itemCount != 1)
                    hint += QStringLiteral(" all ") + QString::number(r.itemCount);
                return hint + discard;
            },
            [&](const HudBrowserHandoffApproval &) { return QStringLiteral("to open the live view · Esc to cancel"); },
            [&](const HudBrowserApprovalApproval &) {
                return QStringLiteral("to approve the purchase · Esc to reject");
            },
        },
        request);
}

QString messageCount(std::optional<int> count)
{
    // The second argument says that no count is known, and the 0 passed along with it is only a
    // filler. A real count of 0 is passed as (0, false) and so stays distinct from a missing one.
    return GmailModifyPlan::scopeLabel(count.value_or(0), !count);
}

Body body(const HudApprovalRequest &request)
{
    using enum Style;
    Body b;
    // Refers to the same list that addPreview() appends to through b, so calls to both mix freely
    // and their order is the display order.
    QList<BodyElement> &e = b.elements;
    std::visit(
        Overloaded{
            [&](const HudDelegationApproval &r) {
                // Delegation, email and Slack bodies, the three that can hold a booking preview,
                // use this wider spacing; the others keep the default of 6.
                b.spacing = 8;
                // The token is taken only from a link in the message text here, without the
                // request-supplied token that email and Slack consult first. The preview comes
                // before the message.
                addPreview(b, tokenFromURL(r.body), firstWord(r.recipient));
                e.append(text(selectable(piece(r.body, mainText, Fit::leading))));
            },
            [&](const HudCalendarApproval &r) {
                e.append(text(piece(r.timeLabel, mainText)));
                if (present(r.attendees))
                    e.append(text(piece(QStringLiteral("with ") + *r.attendees, noteText, Fit::leading)));
                // Shown whenever it is set, whereas attendees must also be non-empty.
                if (r.description)
                    e.append(text(selectable(piece(*r.description, detailText, Fit::leading))));
            },
            [&](const HudCronApproval &r) {
                e.append(text(piece(r.scheduleLabel, mainText)));
                if (r.prompt)
                    e.append(text(selectable(piece(*r.prompt, detailText, Fit::leading))));
            },
            [&](const HudReminderApproval &r) {
                e.append(text(selectable(piece(r.message, mainText, Fit::leading))));
                e.append(text(piece(r.whenLabel, noteText)));
            },
            [&](const HudEmailApproval &r) {
                b.spacing = 8;
                e.append(text(piece(r.subject, mailSubject)));
                e.append(text(selectable(piece(r.body, mailBody, Fit::leading))));
                // Placed after the mail text but before the signature, unlike the delegation and
                // Slack bodies, where the preview comes first. firstName() is used because the
                // label may carry a "Reply to " or "To " prefix and a part after a dot.
                addPreview(b, chosenToken(r.bookingToken, r.body), firstName(r.recipientLabel));
                if (present(r.signatureText)) {
                    BodyElement signature;
                    signature.kind = BodyElement::Kind::signature;
                    // Limited to four lines and not selectable, unlike the mail text above it.
                    signature.piece = piece(*r.signatureText, signatureText, Fit::leading, 4);
                    e.append(signature);
                }
            },
            [&](const HudSlackApproval &r) {
                b.spacing = 8;
                // The target is cut at its first space with no prefix removed, so "Oskar Brandt"
                // gives "Oskar".
                addPreview(b, chosenToken(r.bookingToken, r.body), firstWord(r.target));
                BodyElement message;
                // A kind of its own lets the card draw the message differently from plain text;
                // the words still travel in piece.
                message.kind = BodyElement::Kind::slackMessage;
                message.piece = selectable(piece(r.body, mainText, Fit::leading));
                e.append(message);
            },
            [&](const HudDriveApproval &r) {
                // Both elements are conditional, so a non-destructive request without a detail
                // gives an empty element list, which whoever lays out the body has to accept.
                if (present(r.detail))
                    e.append(text(piece(*r.detail, mainText, Fit::leading)));
                if (r.destructive)
                    e.append(text(piece(QStringLiteral("Recoverable from Drive trash for 30 days"), noteText)));
            },
            [&](const HudGmailModifyApproval &r) {
                e.append(text(piece(messageCount(r.count), noteText, Fit::wrapping)));
            },
            [&](const HudLinearIssueApproval &r) {
                e.append(text(piece(r.scopeLabel, noteText)));
                if (present(r.descriptionPreview))
                    e.append(text(piece(*r.descriptionPreview, mainText, Fit::leading, 6)));
            },
            [&](const HudIntegrationWriteApproval &r) {
                e.append(text(piece(IntegrationWriteCardRules::actionSentence(r.method, r.integrationName), noteText,
                                    Fit::wrapping)));
            },
            [&](const HudApprovalRequestApproval &r) {
                // Uses the same test for a single item as headline() and hintText(); change all
                // three together, or the card's texts disagree about the number of items.
                e.append(text(piece(r.itemCount == 1 ? QStringLiteral("Approves this as drafted.")
                                                     : QStringLiteral("Approves all ") + QString::number(r.itemCount)
                                            + QStringLiteral(" as drafted — open the card to edit or pick "
                                                             "individually."),
                                    noteText, Fit::wrapping)));
            },
            [&](const HudBrowserHandoffApproval &r) { e.append(text(piece(r.reason, noteText, Fit::wrapping, 3))); },
            [&](const HudBrowserApprovalApproval &r) {
                e.append(text(piece(r.label, mainText, Fit::leading)));
                e.append(text(piece(QStringLiteral("The review screenshot is on the card in the chat."), noteText)));
            },
        },
        request);
    return b;
}

// Only the first booking link counts: if no token can be taken from it, later links in the text
// are not tried. An empty token becomes nullopt, so a result that is set is never empty.
std::optional<QString> tokenFromURL(const QString &text)
{
    const std::optional<QString> link = BookingPreviewRules::firstBookingUrl(text);
    if (!link)
        return std::nullopt;
    const std::optional<QString> token = BookingPreviewRules::extractToken(*link);
    return token && !token->isEmpty() ? token : std::nullopt;
}

QString recipientName(const QString &label)
{
    // The 9 is the length of "Reply to " with its trailing space, and the 3 below that of "To ";
    // each number must change with its literal. The match is case-sensitive, and returning at once
    // removes one prefix at most: "Reply to To Do" gives "To Do".
    if (label.startsWith(QLatin1String("Reply to ")))
        return label.mid(9);
    if (label.startsWith(QLatin1String("To ")))
        return label.mid(3);
    return label;
}

std::optional<QString> firstName(const QString &label)
{
    const QString rest = recipientName(label);
    // "Reply to Oskar Brandt · Email" arrives here as "Oskar Brandt · Email" and splits at the
    // middle dot into "Oskar Brandt " and " Email"; the first word of the first part is "Oskar".
    const QStringList pieces = rest.split(QChar(0x00B7), Qt::SkipEmptyParts);
    // The list is empty when rest is empty or made of dots alone, and first() must not be called
    // on it then. An empty label thus reaches firstWord() as it is and gives nullopt.
    return firstWord(pieces.isEmpty() ? rest : pieces.first());
}

} // namespace quillstead::HudApprovalCopy
