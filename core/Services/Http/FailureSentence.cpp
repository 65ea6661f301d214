#include "core/Services/Http/FailureSentence.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead::FailureSentence {

namespace {

QString capitalised(const QString &who)
{
    return who.isEmpty() ? who : who.front().toUpper() + who.mid(1);
}

QString tookTooLong(const QString &who)
{
    return capitalised(who) + QStringLiteral(" took too long to answer — try again.");
}

QString ofStatus(int status, const QString &who)
{
    const QString subject = capitalised(who);
    switch (status) {
    case 401:
        return subject + QStringLiteral(" didn't accept the sign-in — sign in again, then try again.");
    case 403:
        return subject + QStringLiteral(" didn't allow this — check the account's permissions.");
    case 404:
    case 410:
        return subject + QStringLiteral(" couldn't find it — it may have been deleted.");
    case 408:
    case 504:
        return tookTooLong(who);
    case 409:
        return QStringLiteral("It was changed elsewhere — refresh and try again.");
    case 413:
        return QStringLiteral("That's too large for ") + who + QStringLiteral(" — try something smaller.");
    case 429:
        return subject + QStringLiteral(" is busy — wait a moment and try again.");
    case 502:
    case 503:
        return subject + QStringLiteral(" isn't available right now — try again in a moment.");
    }
    if (status >= 500 && status <= 599)
        return subject + QStringLiteral(" had a problem — try again in a moment.");
    if (status >= 400 && status <= 499)
        return subject + QStringLiteral(" didn't accept the request — check the details and try again.");
    return subject + QStringLiteral(" gave an unexpected answer — try again.");
}

constexpr qsizetype longestReason = 160;

QString firstText(const QJsonObject &object)
{
    const QJsonValue error = object.value(QLatin1String("error"));
    for (const QJsonValue &value : {error, error.toObject().value(QLatin1String("message")),
                                    object.value(QLatin1String("message")), object.value(QLatin1String("detail"))}) {
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return {};
}

// A few words on one line: a code word ("internal"), a page or a dump is no reason to show.
std::optional<QString> readableReason(const QString &answer)
{
    QString text = answer.trimmed();
    if (text.startsWith(u'{'))
        text = firstText(QJsonDocument::fromJson(text.toUtf8()).object());
    if (text.contains(u'\n') || text.contains(u'<') || text.contains(u'{'))
        return std::nullopt;
    text = text.simplified();
    if (!text.contains(u' ') || text.size() > longestReason)
        return std::nullopt;
    return text;
}

} // namespace

bool isOffline(QNetworkReply::NetworkError networkError)
{
    return networkError == QNetworkReply::TemporaryNetworkFailureError
        || networkError == QNetworkReply::NetworkSessionFailedError;
}

QString of(FailureKind kind, int status, QNetworkReply::NetworkError networkError, const QString &who)
{
    switch (kind) {
    case FailureKind::notConfigured:
        return QStringLiteral("Ondi isn't set up to reach its server yet — finish setup, then try again.");
    case FailureKind::notSignedIn:
        return QStringLiteral("You're signed out — sign in again to continue.");
    case FailureKind::invalidPath:
        return QStringLiteral("Ondi couldn't tell which item this is, so nothing was sent.");
    case FailureKind::http:
        return ofStatus(status, who);
    case FailureKind::decode:
        return capitalised(who) + QStringLiteral(" gave an answer Ondi couldn't read — try again.");
    case FailureKind::cancelled:
        return QStringLiteral("It was stopped before it finished.");
    case FailureKind::answerLost:
        return QStringLiteral("The connection dropped before ") + who
            + QStringLiteral(" answered, so it may have gone through — check before you try again.");
    case FailureKind::foreignAnswer:
        return QStringLiteral("Something on the network answered instead of ") + who
            + QStringLiteral(" (a Wi-Fi sign-in page or a proxy), so nothing confirms it — check your connection, "
                             "then try again.");
    case FailureKind::transport:
        break;
    }
    if (networkError == QNetworkReply::OperationCanceledError)
        return of(FailureKind::cancelled);
    if (isOffline(networkError))
        return QStringLiteral("You're offline — check your connection and try again.");
    if (networkError == QNetworkReply::TimeoutError)
        return tookTooLong(who);
    return QStringLiteral("Couldn't reach ") + who + QStringLiteral(" — check your connection and try again.");
}

QString of(const ClientFailure &failure, const QString &who)
{
    return of(failure.failureKind(), failure.status(), failure.networkError(), who);
}

std::optional<QString> of(const std::exception_ptr &failure, const QString &who)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ClientFailure &error) {
        return of(error, who);
    } catch (...) {
    }
    return std::nullopt;
}

QString mayHaveGoneThrough(const QString &who, const QString &whatMayHaveHappened, const QString &whereToCheck,
                           bool repeatIsSafe)
{
    const QString lead = QStringLiteral("The connection dropped before ") + who + QStringLiteral(" answered, so ")
        + whatMayHaveHappened + QStringLiteral(" — check ") + whereToCheck;
    if (repeatIsSafe)
        return lead + QStringLiteral(". Trying again won't make a second one.");
    return lead + QStringLiteral(" before you try again.");
}

QString withReason(const QString &sentence, const QString &answer, const QString &who)
{
    const std::optional<QString> reason = readableReason(answer);
    if (!reason)
        return sentence;
    const bool ended = reason->endsWith(u'.') || reason->endsWith(u'!') || reason->endsWith(u'?');
    return sentence + u' ' + capitalised(who) + QStringLiteral(" said: “") + *reason
        + (ended ? QStringLiteral("”") : QStringLiteral("”."));
}

} // namespace quillstead::FailureSentence
