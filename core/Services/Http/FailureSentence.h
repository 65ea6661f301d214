#pragma once

#include "core/Services/Http/ClientFailure.h"

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// The one wording of a failed call for a person: why it failed and what to do, in one sentence,
// never a status code or a server's raw answer (those go to the log). The caller says what failed
// ("Couldn't load the thread.") and puts this after it.
namespace FailureSentence {

// Who answered, named mid-sentence; a sentence that starts with it capitalises it.
inline const QString theServer = QStringLiteral("the server");
// What a person reads of a failure that is no call's (its own text goes to the log).
inline const QString somethingWentWrong = QStringLiteral("Something went wrong. Try again.");

QString of(FailureKind kind, int status = 0, QNetworkReply::NetworkError networkError = QNetworkReply::NoError,
           const QString &who = theServer);
QString of(const ClientFailure &failure, const QString &who = theServer);
// A client failure's sentence; nothing for any other error, which the caller words itself.
std::optional<QString> of(const std::exception_ptr &failure, const QString &who = theServer);

// A write whose request went out and whose answer never came: what may have happened and where the
// person can see whether it did ("the email may have been sent", "your Sent folder in Gmail"). With
// `repeatIsSafe` (the peer knows the request again by its key) a second try is said to be harmless.
QString mayHaveGoneThrough(const QString &who, const QString &whatMayHaveHappened, const QString &whereToCheck,
                           bool repeatIsSafe = false);

// The sentence, then what the server said when its answer gives a reason a person can read (a few
// words on one line, or a JSON error's message), never a page, a code word or raw JSON.
QString withReason(const QString &sentence, const QString &answer, const QString &who = theServer);

// Qt's names for "this computer is not connected".
bool isOffline(QNetworkReply::NetworkError networkError);

} // namespace FailureSentence

} // namespace quillstead
