#pragma once

// The pure rules of the mail and message cards of a thread (delegation draft, e-mail, Slack, Gmail
// change, reply-target picker, sent pill, external reply): their status words, who is named and how,
// when a send must be confirmed first, the plain text of a mail signature, and the fixed clock time.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ReplyTargetPickerPayload.h"
#include "core/Services/Contacts/SlackMentionTagger.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead::MailCardRules {

// The eyebrow word of a draft, from its message's delivery status.
QString draftStatusWord(MessageStatus status);
// The e-mail and Slack cards' word; none: the payload is missing or unreadable ("review").
QString sendProposalStatusWord(std::optional<ProposalStatus> status);
QString gmailModifyStatusWord(std::optional<ProposalStatus> status);
QString pickerStatusWord(std::optional<ReplyTargetPickerPayload::PickerStatus> status);

// The handle shown beside a draft's recipient: present, not empty, and not exactly the name.
std::optional<QString> visibleHandle(const QString &recipient, const std::optional<QString> &handle);
// The first word of a name split at spaces (empty pieces dropped); the whole name when no word is
// left; none for an empty name.
std::optional<QString> firstWordOrWhole(const QString &name);
// The first word, none when no word is left.
std::optional<QString> firstWord(const QString &name);
// An e-mail recipient's first name: the display name's first word, else the address's part before
// its first "@" (empty pieces dropped); none when nothing is left.
std::optional<QString> mailRecipientFirstName(const QString &displayName, const QString &address);

struct SendFlags
{
    bool recipientUnverified = false;
    bool placeholderUnfilled = false;
};
// Whether a send asks first: always for an unverified recipient; for an unfilled placeholder unless
// the card's open editor holds a changed text (that counts as filling it). No flags (or no payload
// to read them from): never.
bool needsSendConfirmation(const SendFlags &flags, bool editing, const QString &working, const QString &stored);

struct Confirmation
{
    QString title;
    QString message;
};
// The question asked before sending: the unverified recipient's when flagged (named by `who`, or
// "This address"), else the placeholder's.
Confirmation sendConfirmation(bool recipientUnverified, const std::optional<QString> &who);

// A body of more than 240 user-perceived characters always offers "Show more".
bool exceedsCollapsedLength(const QString &body);

// The plain text of a mail signature's HTML: line-breaking tags become line breaks, other tags go,
// a fixed set of entities is decoded (each once: "&amp;" last), lines are trimmed and their runs
// of spaces made single, runs of blank lines become one, and the whole is trimmed. Linear in the
// length of the text, whatever its tags.
QString stripHtmlToPlainText(const QString &html);

// A body cut into plain and highlighted runs (UTF-16 offsets) by mention ranges in user-perceived
// characters. A range reaching outside the body, empty, or overlapping the one before is skipped:
// ranges found for an earlier body never cut this one.
struct TextRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool highlighted = false;
    bool operator==(const TextRun &) const = default;
};
QList<TextRun> highlightRuns(const QString &body, const QList<SlackMentionTagger::CharacterRange> &ranges);

// "h:mm a" in the locale's day-period words, at the zone: 3:07 PM.
QString clockTime(const QDateTime &at, const QLocale &locale, const QTimeZone &zone);

} // namespace quillstead::MailCardRules

namespace quillstead::MailCardCopy {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString unverifiedWarning;
extern const QString placeholderWarning;
extern const QString noAddressWarning;
// A draft whose payload cannot be read names no one to send it to.
extern const QString unreadableDraftWarning;
extern const QString sendFailedFallback;
extern const QString sendAnyway;
extern const QString cancel;
extern const QString footer;

} // namespace quillstead::MailCardCopy
