#pragma once

// The pure rules of posting to Slack: the card's text for a Slack error code, and whether a member
// id chosen for a message belongs to another workspace than the token that posts it.

#include <QString>
#include <QStringView>

#include <optional>

namespace quillstead::SlackSendRules {

// The one sentence for a failed post with Slack's `code` (compared exactly) going to
// `destination` (trimmed; blank reads "that channel"); "Slack send failed: <code>" for codes
// without a sentence of their own.
QString failureCopy(const QString &code, const QString &destination);
// The destination as those sentences name it: trimmed, "that channel" when blank.
QString destinationName(const QString &destination);

// True only for a target (trimmed of spaces and tabs) that is a member id (U or W, the Slack id
// test) while both workspaces are given, not blank once trimmed, and different.
bool targetNeedsRepoint(const QString &target, const std::optional<QString> &postingTeam,
                        const std::optional<QString> &idTeam);

// The Slack id test under the name the posting rules use.
bool targetLooksLikeId(QStringView text);

// The text without spaces and tabs at either end (line breaks stay): how Slack targets are trimmed.
QString trimmedOfBlanks(const QString &text);

// Codes after which a token is no good for any call: the holder forgets every token.
bool isRevokedTokenCode(const QString &code);

} // namespace quillstead::SlackSendRules
