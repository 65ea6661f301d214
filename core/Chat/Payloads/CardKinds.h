#pragma once

// One home for each card kind: the tag that makes it, its name, the provider whose integration its
// write goes through, whether a voice turn runs its proposal without the card being reviewed, the
// words of its status line and what the voice panel says when a held approval of it fails. A kind is one CardKind
// specialisation and one alternative of CardKinds; the app side registers its plugin (by tag) and
// its card view (by kind). A payload in CardKinds without a specialisation does not compile, nor
// does reading the status word of a kind that has no words.

#include "core/Chat/Payloads/OfficialIntegrations.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillstead {

// The words of a card's status line in each state of its proposal.
struct CardStatusWords
{
    QString review;
    QString working;
    QString done;
    QString failed = QStringLiteral("failed");
    QString discarded = QStringLiteral("discarded");
    bool operator==(const CardStatusWords &) const = default;

    // The words of a proposal that waits for the person's review, whose eyebrow says what approving
    // starts in the one form every card reads: "sending…" gives "review before sending".
    static CardStatusWords proposal(const QString &working, QString done)
    {
        QString doing = working;
        if (doing.endsWith(QChar(0x2026)))
            doing.chop(1);
        return {QStringLiteral("review before ") + doing, working, std::move(done)};
    }
};

// How a finished reply's tag becomes the card: walked by the proposal pass (a plugin proposes, or
// the core builder for the reply picker), or by a pass of its own in the interceptor.
enum class CardTagPass { proposal, own };

// The provider whose integration an organisation must allow for the card's write; none when the
// write goes through no one provider's integration (the account or the payload picks it, or it is
// the backend's or this computer's own).
using CardWriteProvider = std::optional<OfficialIntegrationProvider>;
inline constexpr CardWriteProvider writesThroughNoProvider = std::nullopt;

template <typename Payload>
struct CardKind; // deliberately undefined: each kind states its own

// A delegation's draft is a message of its own rather than a card (an unreadable one still shows
// its text), so it stands outside CardKinds; its tag and voice texts live here all the same.
template <>
struct CardKind<DraftPayload>
{
    static constexpr MessageKind kind = MessageKind::draft;
    static constexpr CardTagPass pass = CardTagPass::own;
    static QString tag() { return QStringLiteral("delegation"); }
    static QString name() { return QStringLiteral("Draft"); }
    // Read through the draft message's own status, which has no discarded state.
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("sending\u2026"), QStringLiteral("sent"));
    }
    static QString voiceFailure() { return QStringLiteral("Couldn't send — open the chat to retry"); }
};

template <>
struct CardKind<CalendarProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::calendarProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    // An event that invites no one.
    static bool runsWithoutReview(const CalendarProposalPayload &event) { return event.attendees.isEmpty(); }
    static QString tag() { return QStringLiteral("calendar"); }
    static QString name() { return QStringLiteral("Calendar event"); }
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("creating\u2026"), QStringLiteral("created"));
    }
    static QString voiceFailure() { return QStringLiteral("Couldn't create event — open the chat to retry"); }
};

template <>
struct CardKind<CronProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::cronProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = true;
    static QString tag() { return QStringLiteral("cron"); }
    static QString name() { return QStringLiteral("Scheduled helper"); }
    // No status words: the card speaks in its headline (CronCardRules::headline).
    static QString voiceFailure() { return QStringLiteral("Couldn't schedule — open the chat to retry"); }
};

template <>
struct CardKind<ReminderProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::reminderProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = true;
    static QString tag() { return QStringLiteral("reminder"); }
    static QString name() { return QStringLiteral("Reminder"); }
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("scheduling\u2026"), QStringLiteral("scheduled"));
    }
    static QString voiceFailure() { return QStringLiteral("Couldn't set reminder — open the chat to retry"); }
};

template <>
struct CardKind<EmailProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::emailProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    // The sending account picks Gmail or Outlook; the organisation gates the send by its capability.
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("gmail"); }
    static QString name() { return QStringLiteral("Email"); }
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("sending\u2026"), QStringLiteral("sent"));
    }
    static QString voiceFailure() { return QStringLiteral("Couldn't send email — open the chat to retry"); }
};

template <>
struct CardKind<GmailModifyProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::gmailModifyProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = OfficialIntegrationProvider::google;
    static constexpr bool runsWithoutReview = true;
    static QString tag() { return QStringLiteral("gmail_modify"); }
    static QString name() { return QStringLiteral("Gmail change"); }
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("applying\u2026"), QStringLiteral("done"));
    }
    static QString voiceFailure() { return QStringLiteral("Couldn't update Gmail — open the chat to retry"); }
};

template <>
struct CardKind<LinearIssueProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::linearIssueProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = OfficialIntegrationProvider::linear;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("linear_issue"); }
    static QString name() { return QStringLiteral("Linear issue"); }
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("creating\u2026"), QStringLiteral("done"));
    }
    static QString voiceFailure()
    {
        return QStringLiteral("Couldn't create the Linear issue — open the chat to retry");
    }
};

template <>
struct CardKind<BrowserHandoffProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::browserHandoffProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("browser_handoff"); }
    static QString name() { return QStringLiteral("Browser"); }
    static CardStatusWords words()
    {
        return {QStringLiteral("needs you"), QStringLiteral("finishing\u2026"), QStringLiteral("done"),
                QStringLiteral("failed"), QStringLiteral("cancelled")};
    }
    // A held approval opens the live view in the main window: it has no voice outcome.
    static std::optional<QString> voiceFailure() { return std::nullopt; }
};

template <>
struct CardKind<BrowserApprovalProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::browserApprovalProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("browser_approval"); }
    static QString name() { return QStringLiteral("Purchase approval"); }
    // An approval the backend holds for an administrator reads otherwise (PurchaseCardRules).
    static CardStatusWords words()
    {
        return {QStringLiteral("needs your approval"), QStringLiteral("approving\u2026"), QStringLiteral("approved"),
                QStringLiteral("failed"), QStringLiteral("rejected")};
    }
    static QString voiceFailure() { return QStringLiteral("Couldn't approve the purchase — open the chat to retry"); }
};

template <>
struct CardKind<VaultRequestProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::vaultRequestProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("vault_request"); }
    static QString name() { return QStringLiteral("Login request"); }
    static CardStatusWords words()
    {
        return {QStringLiteral("needs a login"), QStringLiteral("saving"), QStringLiteral("saved")};
    }
};

template <>
struct CardKind<SlackProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::slackProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("slack"); }
    static QString name() { return QStringLiteral("Slack message"); }
    static CardStatusWords words() { return CardKind<EmailProposalPayload>::words(); }
    static QString voiceFailure() { return QStringLiteral("Couldn't send Slack message — open the chat to retry"); }
};

template <>
struct CardKind<DriveProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::driveProposal;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = OfficialIntegrationProvider::google;
    // Anything but replacing a file's contents or trashing it.
    static bool runsWithoutReview(const DriveProposalPayload &payload)
    {
        return payload.action != DriveProposalPayload::Action::update
            && payload.action != DriveProposalPayload::Action::delete_;
    }
    static QString tag() { return QStringLiteral("drive"); }
    static QString name() { return QStringLiteral("Google Drive"); }

    // What each Drive change is called, drawn with and says when it is done.
    struct Vocabulary
    {
        QString label;   // "Save", "Replace"…
        QString icon;    // a symbol name
        QString working; // "saving…"
        QString done;    // the applied status word
        QString receipt; // the applied row
    };
    static Vocabulary vocabulary(DriveProposalPayload::Action action);
    static CardStatusWords words(const DriveProposalPayload &payload);
    static QString voiceFailure() { return QStringLiteral("Drive operation failed — open the chat to retry"); }
};

template <>
struct CardKind<ConnectIntegrationPayload>
{
    static constexpr MessageKind kind = MessageKind::connectIntegration;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("connect_integration"); }
    static QString name() { return QStringLiteral("Connect integration"); }
    static CardStatusWords words()
    {
        return {QStringLiteral("review"), QStringLiteral("connecting"), QStringLiteral("connected")};
    }
};

template <>
struct CardKind<IntegrationWritePayload>
{
    static constexpr MessageKind kind = MessageKind::integrationWrite;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("integration_write"); }
    static QString name() { return QStringLiteral("Integration write"); }
    static CardStatusWords words()
    {
        return CardStatusWords::proposal(QStringLiteral("running"), QStringLiteral("done"));
    }
    static QString voiceFailure() { return QStringLiteral("Integration write failed — open the chat to retry"); }
};

template <>
struct CardKind<ApprovalRequestPayload>
{
    static constexpr MessageKind kind = MessageKind::approvalRequest;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("approval"); }
    static QString name() { return QStringLiteral("Approval"); }
    // Several items under review count the approved ones: "1/3 approved".
    static CardStatusWords words(const ApprovalRequestPayload &payload);
    // Approving hands the decisions off and cannot fail on the spot: no failure sentence.
    static std::optional<QString> voiceFailure() { return std::nullopt; }
};

template <>
struct CardKind<ReplyTargetPickerPayload>
{
    static constexpr MessageKind kind = MessageKind::replyTargetPicker;
    static constexpr CardTagPass pass = CardTagPass::proposal;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static constexpr bool runsWithoutReview = false;
    static QString tag() { return QStringLiteral("reply_picker"); }
    static QString name() { return QStringLiteral("Which thread?"); }
    // Picked or dismissed, not a proposal: MailCardRules::pickerStatusWord.
};

template <>
struct CardKind<CalendarEventsViewPayload>
{
    static constexpr MessageKind kind = MessageKind::calendarEventsView;
    static constexpr CardTagPass pass = CardTagPass::own;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static QString tag() { return QStringLiteral("calendar_events"); }
    static QString name() { return QStringLiteral("Calendar"); }
};

template <>
struct CardKind<SaveSkillProposalPayload>
{
    static constexpr MessageKind kind = MessageKind::saveSkillProposal;
    static constexpr CardTagPass pass = CardTagPass::own;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static QString tag() { return QStringLiteral("save_skill_offer"); }
    static QString name() { return QStringLiteral("Save as helper"); }
    // Under review only once the suggestion has been read from the conversation.
    static CardStatusWords words(const SaveSkillProposalPayload &payload);
};

template <>
struct CardKind<PersonalTaskPayload>
{
    static constexpr MessageKind kind = MessageKind::personalTask;
    static constexpr CardTagPass pass = CardTagPass::own;
    static constexpr CardWriteProvider writesTo = writesThroughNoProvider;
    static QString tag() { return QStringLiteral("task"); }
    static QString name() { return QStringLiteral("Task"); }
};

// Every card kind; the proposal pass walks the proposal tags in this order, which is the order
// their cards stand in the chat.
using CardKinds
    = std::variant<CalendarProposalPayload, CronProposalPayload, ReminderProposalPayload, EmailProposalPayload,
                   GmailModifyProposalPayload, LinearIssueProposalPayload, BrowserHandoffProposalPayload,
                   BrowserApprovalProposalPayload, VaultRequestProposalPayload, SlackProposalPayload,
                   DriveProposalPayload, ConnectIntegrationPayload, IntegrationWritePayload, ApprovalRequestPayload,
                   ReplyTargetPickerPayload, CalendarEventsViewPayload, SaveSkillProposalPayload, PersonalTaskPayload>;

// A payload that is one of CardKinds' alternatives: a visit that takes every other payload in one
// arm constrained by this still fails to compile for a card kind without its arm.
template <typename P, typename Kinds = CardKinds>
inline constexpr bool isCardKind = false;
template <typename P, typename... K>
inline constexpr bool isCardKind<P, std::variant<K...>> = (std::is_same_v<P, K> || ...);
template <typename P>
concept CardKindPayload = isCardKind<P>;

namespace CardKindTable {

struct Entry
{
    MessageKind kind = MessageKind::text;
    QString tag;
    QString name;
    CardTagPass pass = CardTagPass::proposal;
    CardWriteProvider writesTo;
};

// One entry per alternative of CardKinds, in its order.
const QList<Entry> &entries();
// The tags of the proposal pass, in its order.
const QStringList &proposalTags();
// The kind a tag makes; none for a tag that makes no card.
std::optional<MessageKind> kindOfTag(const QString &tag);
const Entry *find(MessageKind kind);
bool isCard(MessageKind kind);

// The one reading of a status through a kind's words.
QString statusWord(ProposalStatus status, const CardStatusWords &words);
// A draft's, whose status is its message's.
QString statusWord(MessageStatus status, const CardStatusWords &words);

template <typename Payload>
CardStatusWords words(const Payload &payload)
{
    if constexpr (requires { CardKind<Payload>::words(payload); })
        return CardKind<Payload>::words(payload);
    else
        return CardKind<Payload>::words();
}

// Whether a voice turn runs the proposal at once rather than holding it for review; every kind of
// the proposal pass states it, as a constant or from its payload.
template <typename Payload>
bool runsWithoutReview(const Payload &payload)
{
    if constexpr (requires { CardKind<Payload>::runsWithoutReview(payload); })
        return CardKind<Payload>::runsWithoutReview(payload);
    else
        return CardKind<Payload>::runsWithoutReview;
}

// Whether the person must see the card before it goes, whoever approves it: a message whose
// recipient was not verified or that still holds a placeholder. Read from the payload, so a kind
// that carries either mark is held by it.
template <typename Payload>
bool needsCardReview(const Payload &payload)
{
    if constexpr (requires {
                      payload.recipientUnverified;
                      payload.placeholderUnfilled;
                  })
        return payload.recipientUnverified.value_or(false) || payload.placeholderUnfilled.value_or(false);
    else
        return false;
}

// A write whose answer was lost may have happened: its card does not call it failed.
inline const QString unconfirmedWord = QStringLiteral("unconfirmed");

template <typename Payload>
QString unconfirmedOr(const Payload *payload, const QString &word)
{
    if constexpr (requires { payload->answerLost; }) {
        if (payload && payload->status == ProposalStatus::failed && payload->answerLost.value_or(false))
            return unconfirmedWord;
    }
    return word;
}

template <typename Payload>
QString statusWord(const Payload &payload)
{
    return unconfirmedOr(&payload, statusWord(payload.status, words(payload)));
}

} // namespace CardKindTable

} // namespace quillstead
