#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// The markdown a failed or cut assistant message shows, and the recognition of a finished reply that
// is really an error the agent gateway passed through as text. Pure but for the keyring's state, which
// a turn without a sign-in reads; callable from any thread.
namespace ChatErrorCopy {

inline const QString egressTokenUnavailable = QStringLiteral("egress token unavailable");

// The texts that close with "email <support>" end before that clause when `support` is none.

// The copy for the message of a stream error event, or for the token of a raw error reply.
QString userFacing(const QString &streamError, const std::optional<QString> &support);
// The error a reply body stands for, when the whole body is a raw error.
std::optional<QString> token(const QString &rawErrorBody);
// Whether the text is one of the gateway's one-line language-model failures.
bool isOpenclawLlmFailure(const QString &text);
// The copy of a reply that stopped before it finished: a transient failure, or a cut-off stream.
QString snag();
// The line that ends a reply kept only up to the longest the chat keeps.
QString tooLong();
// A reply too large to keep any of: nothing of it could be shown.
QString tooLarge();
// A turn that ended with nothing to show: no text, no card and no error.
QString emptyReply();
// A turn answered by something that is not the chat's stream: a captive portal's page, a filter's
// answer, JSON of another service.
QString answeredBySomethingElse();
// The body of a turn whose stream threw before any text arrived.
QString thrownError(const std::exception &error, const std::optional<QString> &support);
// The message a turn adds when the streaming client has no instance to talk to.
QString notSetUp(const std::optional<QString> &support);
// The message a turn adds in that case when the keyring could not be read: the sign-in that finds the
// instance is locked away, not missing.
QString signInLockedInKeyring();

} // namespace ChatErrorCopy

} // namespace quillstead
