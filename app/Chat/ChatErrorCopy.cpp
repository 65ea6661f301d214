/*
 * Turns the ways an assistant turn can fail into the text the chat shows instead. Error text goes
 * through userFacing(), which has token() unwrap a raw error body, checks for the one cause with
 * its own copy, then looks for transient markers and ends in a general text. Exceptions go through
 * thrownError(), which sorts them by the kind the streaming client gave them. The remaining public
 * functions return wording, fixed or varied by the support address and the keyring's condition.
 */
#include "app/Chat/ChatErrorCopy.h"

#include "app/Services/Account/KeyringCopy.h"
#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Chat/Transport/ChatStreamingClient.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf16.h"
#include "core/Services/Http/FailureSentence.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>

namespace quillstead::ChatErrorCopy {

namespace {

// Lower case, tried in this order; a plain substring is enough.
const std::array<QLatin1String, 15> transientMarkers{
    QLatin1String("timeout"),    QLatin1String("timed out"),   QLatin1String("bad gateway"),
    QLatin1String("gateway"),    QLatin1String("unavailable"), QLatin1String("llm request failed"),
    QLatin1String("502"),        QLatin1String("503"),         QLatin1String("504"),
    QLatin1String("econnreset"), QLatin1String("etimedout"),   QLatin1String("socket hang"),
    QLatin1String("network"),    QLatin1String("overloaded"),  QLatin1String("rate limited"),
};

// The only top-level keys an error body may have. One key outside the list makes the text an
// ordinary reply that happens to be JSON: {"error":"x","answer":1} is not taken for an error.
const std::array<QLatin1String, 5> errorObjectKeys{
    QLatin1String("error"),  QLatin1String("detail"), QLatin1String("message"),
    QLatin1String("status"), QLatin1String("code"),
};

// Both limits are inclusive: a line of 299 characters passes, one of 300 does not.
constexpr qsizetype longestFailureLine = 299;
constexpr qsizetype longestErrorObject = 399;

// Counted the way the user reads it; a text within the limit in UTF-16 units is within it anyway.
bool longerThan(const QString &text, qsizetype characters)
{
    // The cheap unit count runs first, so graphemes are counted only for a text that could be
    // over. 200 emoji of two units each make 400 units but 200 characters, which is within a limit
    // of 299.
    return text.size() > characters && Graphemes::count(text) > characters;
}

bool looksTransient(const QString &text)
{
    const QString lowered = text.toLower();
    for (const QLatin1String marker : transientMarkers) {
        if (lowered.contains(marker))
            return true;
    }
    return false;
}

bool isErrorObjectKey(const QString &key)
{
    // The comparison is exact and case-sensitive, so "Error" is not accepted as "error".
    for (const QLatin1String allowed : errorObjectKeys) {
        if (key == allowed)
            return true;
    }
    return false;
}

// Returns the text of "error", or of "message" inside an "error" object:
// {"error":{"message":"timeout"},"status":504} gives "timeout". An "error" of another type, such
// as a number, gives none.
std::optional<QString> errorObjectToken(const QString &text)
{
    // Expects text already trimmed, as token() passes it; a leading space would fail the brace
    // test. The test also spares ordinary replies the JSON parse.
    if (!text.startsWith(u'{') || !text.endsWith(u'}') || longerThan(text, longestErrorObject))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse gives a null document, whose object is simply empty, so this is
    // harmless before the isObject() check.
    const QJsonObject object = document.object();
    if (!document.isObject() || object.isEmpty() || !object.contains(QLatin1String("error")))
        return std::nullopt;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!isErrorObjectKey(it.key()))
            return std::nullopt;
    }
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isString())
        return error.toString();
    // For an "error" that is no object, toObject() is empty and the lookup yields an undefined
    // value, so reading it before the type check does no harm.
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (error.isObject() && message.isString())
        return message.toString();
    return std::nullopt;
}

QString modelUnreachable(const std::optional<QString> &support)
{
    if (!support)
        return QStringLiteral("**Ondi couldn't reach its language model.** Give it a moment and try again.");
    return QStringLiteral("**Ondi couldn't reach its language model.** Give it a moment and try again — if it keeps "
                          "happening, email ")
        + *support + u'.';
}

QString fallback(const std::optional<QString> &support)
{
    if (!support)
        return QStringLiteral("**Something went wrong.** Try again in a moment.");
    return QStringLiteral("**Something went wrong.** Try again in a moment — if it keeps happening, email ") + *support
        + u'.';
}

// Any failure that has no copy of its own.
QString unreachable()
{
    // One text for the chat and the cards that could not reach the backend.
    return IntegrationsCopy::unreachable;
}

} // namespace

QString snag()
{
    return QStringLiteral("**Ondi hit a snag finishing that just now.** Give it a moment and try again — it'll pick "
                          "up where it left off.");
}

QString tooLong()
{
    // In italics, as a note apart from the reply's own text.
    return QStringLiteral("_… This reply ran too long and was cut off here — ask Ondi to continue._");
}

QString tooLarge()
{
    return QStringLiteral("**This reply was too large to show.** Ask again, or ask Ondi for a shorter answer.");
}

QString emptyReply()
{
    return QStringLiteral("**Ondi's answer came back empty.** Nothing was written — ask again in a moment.");
}

QString answeredBySomethingElse()
{
    return QStringLiteral("**The network answered instead of Ondi.** A sign-in page or a filter may be in the way — "
                          "if this network asks you to sign in, do that in your browser, then ask again.");
}

QString userFacing(const QString &streamError, const std::optional<QString> &support)
{
    // The comparisons below are against the whole text, so surrounding whitespace has to go first.
    const QString message = streamError.trimmed();
    const QString key = token(message).value_or(message);
    // Has to come before the transient test: this phrase contains "unavailable", one of the
    // transient markers, and would otherwise end as snag(). Comparing the unwrapped key lets the
    // bare phrase and a JSON body carrying it get the same copy.
    if (key == egressTokenUnavailable)
        return modelUnreachable(support);
    // The message, not the key: a JSON error body may name the cause outside its "error".
    if (looksTransient(message))
        return snag();
    return fallback(support);
}

// None means the body is not a raw error. The first two forms are returned whole, while a JSON
// body is reduced to the text inside it.
std::optional<QString> token(const QString &rawErrorBody)
{
    const QString trimmed = rawErrorBody.trimmed();
    if (trimmed == egressTokenUnavailable)
        return trimmed;
    if (isOpenclawLlmFailure(trimmed))
        return trimmed;
    return errorObjectToken(trimmed);
}

bool isOpenclawLlmFailure(const QString &text)
{
    // Any line terminator stops the free text, and one may end the line.
    static const QRegularExpression failureLine(QStringLiteral(
        R"(^LLM request (?:(?:failed|timed out|rate limited|unauthorized)\.|failed(?::| with) [^\n\r\x{85}\x{2028}\x{2029}]{1,240})[\r\x{85}\x{2028}\x{2029}]?\z)"));
    // A newline is refused anywhere, even at the end, where the pattern would allow other
    // terminators; token() trims before it asks.
    if (text.contains(u'\n') || longerThan(text, longestFailureLine))
        return false;
    // A lone surrogate makes the text invalid UTF-16, which QRegularExpression does not match, so
    // it is replaced first. "LLM request timed out." matches; without its full stop it does not.
    return failureLine.match(Utf16::replacingLoneSurrogates(text)).hasMatch();
}

QString thrownError(const std::exception &error, const std::optional<QString> &support)
{
    // The pointer form of the cast gives null for an exception of another type, which then gets
    // the general text.
    const auto *streamError = dynamic_cast<const ChatStreamingClient::StreamError *>(&error);
    if (!streamError)
        return unreachable();
    switch (streamError->kind()) {
    case ChatStreamingClient::StreamError::Kind::noAssistant:
        if (!support)
            return QStringLiteral("Ondi isn't set up yet — finish setup.");
        return QStringLiteral("Ondi isn't set up yet — finish setup, or email ") + *support
            + QStringLiteral(" if it keeps happening.");
    case ChatStreamingClient::StreamError::Kind::notSignedIn:
        // A sign-in the keyring keeps locked away is not a sign-out: the way on is to unlock it.
        if (const KeychainStore &keychain = KeychainStore::shared(); keychain.signInUnread())
            return KeyringCopy::turnWithoutSignIn(keychain.condition());
        return FailureSentence::of(FailureKind::notSignedIn);
    case ChatStreamingClient::StreamError::Kind::badResponse:
        // These two statuses get the restart text; a 500, for example, gets the server text below.
        if (streamError->status() == 503 || streamError->status() == 504)
            return QStringLiteral("Ondi is restarting. Give it a moment and try again.");
        // The status is in the stream's log line, not in what the person reads.
        if (!support)
            return QStringLiteral("Something went wrong on the server. Try again.");
        return QStringLiteral("Something went wrong on the server. Try again — if it keeps happening, email ")
            + *support + u'.';
    case ChatStreamingClient::StreamError::Kind::notEventStream:
        return answeredBySomethingElse();
    case ChatStreamingClient::StreamError::Kind::network:
        // Ondi was reached and may be acting on the message: "couldn't reach" would be untrue.
        if (streamError->failureKind() == FailureKind::answerLost)
            return FailureSentence::of(*streamError, QStringLiteral("Ondi"));
        // Tested after the lost answer, so a message that may have arrived is not declared
        // undelivered.
        if (FailureSentence::isOffline(streamError->networkError()))
            return QStringLiteral("You're offline — the message will not be delivered until you reconnect.");
        // Other network failures share the general text after the switch.
        break;
    }
    return unreachable();
}

QString notSetUp(const std::optional<QString> &support)
{
    // Each branch closes the bracket and the italics itself, so a new clause belongs before the
    // final ")_".
    if (!support)
        return QStringLiteral("_(Ondi isn't set up yet. Finish setup, then try again.)_");
    return QStringLiteral("_(Ondi isn't set up yet. Finish setup, then try again — or email ") + *support
        + QStringLiteral(" if it keeps happening.)_");
}

QString signInLockedInKeyring()
{
    // The same sentence thrownError() gives for a locked sign-in, here set in brackets and italics
    // like notSetUp().
    return QStringLiteral("_(") + KeyringCopy::turnWithoutSignIn(KeychainStore::shared().condition())
        + QStringLiteral(")_");
}

} // namespace quillstead::ChatErrorCopy
