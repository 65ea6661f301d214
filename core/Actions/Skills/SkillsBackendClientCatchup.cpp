// The catch-up calls of the skills client: drafts for Messages threads, the rewrite of a draft, the
// suppression rule of "less like this" and the list of those rules with their removal.

#include "core/Actions/Skills/SkillsBackendClient.h"

#include <QJsonObject>
#include <QTimeZone>

#include <exception>

namespace quillstead {

namespace {

using Error = SkillsClient::ClientError;

// Runs one of the free decoders, which throw DecodingError, and rethrows that as the client's
// decoding error, so callers of these methods meet the same error type as in the other skills
// calls. T cannot be deduced and has to be named at the call; the decoder's type is deduced from
// the function passed in.
template <typename T, typename Decode>
T decodedOr(const QByteArray &answer, Decode decode)
{
    try {
        return decode(answer);
    } catch (const DecodingError &failure) {
        throw Error::decoding(failure.message());
    }
}

// Restates a caught error as the failure type that CatchupSkillsCalls promises. It returns by
// value with its own description text, so the result outlives the exception it was made from.
CatchupCallFailure translated(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another type instead of throwing. A client
    // error keeps its failure kind and network error; its status is passed on for badResponse, so
    // 503 stays 503, while notConfigured or decoding gives 0.
    if (const auto *client = dynamic_cast<const Error *>(&error))
        return {*client, client->kind() == Error::Kind::badResponse ? client->status() : 0, client->caseText()};
    // Other exceptions, BackendError among them, carry no status here. The 0 makes this
    // CatchupCallFailure constructor choose FailureKind::transport.
    return {0, QString::fromUtf8(error.what())};
}

} // namespace

QCoro::Task<QList<IMessageCatchup::DraftResult>> SkillsBackendClient::draftIMessageCatchup(
    QList<IMessageCandidate> candidates, int contextLimit)
{
    // The zone is the system's at the moment of the call, read anew each time, so a changed system
    // zone shows in the next request.
    const QJsonObject body
        = IMessageCatchup::wireBody(candidates, QString::fromUtf8(QTimeZone::systemTimeZoneId()), contextLimit);
    const QByteArray answer = co_await send(BackendPath("/chat/catchup/imessage"), QByteArrayLiteral("POST"), body);
    co_return decodedOr<QList<IMessageCatchup::DraftResult>>(answer, IMessageCatchup::decodeDraftResults);
}

QCoro::Task<CatchupRewrite> SkillsBackendClient::rewriteCatchupDraft(QString draft, QString instruction,
                                                                     QString inbound, QString channel, QString sender,
                                                                     QString inboundMeta, QString tone,
                                                                     std::optional<QStringList> drafts,
                                                                     std::optional<QStringList> toneExemplars)
{
    // The first seven arguments are all QString, so a swapped pair would compile and send text
    // under the wrong key. The order is the same here, in rewriteBody and in the adapter below.
    const QJsonObject body = CatchupSkillsWire::rewriteBody(draft, instruction, inbound, channel, sender, inboundMeta,
                                                            tone, drafts, toneExemplars);
    const QByteArray answer = co_await send(BackendPath("/chat/catchup/rewrite"), QByteArrayLiteral("POST"), body);
    co_return decodedOr<CatchupRewrite>(answer, CatchupSkillsWire::decodeRewrite);
}

QCoro::Task<CatchupSuppression> SkillsBackendClient::createCatchupSuppression(QString senderEmail,
                                                                              std::optional<QString> senderName,
                                                                              std::optional<QString> subject,
                                                                              std::optional<QString> snippet)
{
    // An empty name, subject or snippet is left out of the body just like an absent one; the
    // sender's address is sent even when empty.
    const QJsonObject body = CatchupSkillsWire::suppressionBody(senderEmail, senderName, subject, snippet);
    const QByteArray answer = co_await send(BackendPath("/chat/catchup/suppressions"), QByteArrayLiteral("POST"), body);
    co_return decodedOr<CatchupSuppression>(answer, CatchupSkillsWire::decodeSuppression);
}

QCoro::Task<QList<CatchupSuppression>> SkillsBackendClient::listCatchupSuppressions()
{
    const QByteArray answer = co_await get(BackendPath("/chat/catchup/suppressions"));
    // Stricter than decodeList, which skips a skill with bad times: here nothing is skipped.
    co_return decodedOr<QList<CatchupSuppression>>(answer, CatchupSkillsWire::decodeSuppressions);
}

QCoro::Task<void> SkillsBackendClient::deleteCatchupSuppression(QString id)
{
    // The path ends in "/" so that the id follows as its own segment. Finishing without an
    // exception means the status was 2xx.
    co_await send(BackendPath("/chat/catchup/suppressions/").segment(id), QByteArrayLiteral("DELETE"), std::nullopt);
}

QCoro::Task<QList<IMessageCatchup::DraftResult>> SkillsBackendCatchupCalls::draftIMessageCatchup(
    QList<IMessageCandidate> candidates, int contextLimit)
{
    try {
        // The co_await has to stay inside the try. The client's exception surfaces when its task
        // is awaited, so handing the task back without awaiting it would let the error past the
        // handler untranslated.
        co_return co_await m_client.draftIMessageCatchup(std::move(candidates), contextLimit);
    } catch (const std::exception &error) {
        throw translated(error);
    }
}

QCoro::Task<CatchupRewrite> SkillsBackendCatchupCalls::rewriteCatchupDraft(
    QString draft, QString instruction, QString inbound, QString channel, QString sender, QString inboundMeta,
    QString tone, std::optional<QStringList> drafts, std::optional<QStringList> toneExemplars)
{
    try {
        // The arguments are this coroutine's own copies and are not used again, so they can be
        // moved on. m_client is a plain reference, so the client has to outlive this adapter and
        // its running calls.
        co_return co_await m_client.rewriteCatchupDraft(std::move(draft), std::move(instruction), std::move(inbound),
                                                        std::move(channel), std::move(sender), std::move(inboundMeta),
                                                        std::move(tone), std::move(drafts), std::move(toneExemplars));
    } catch (const std::exception &error) {
        throw translated(error);
    }
}

QCoro::Task<CatchupSuppression> SkillsBackendCatchupCalls::createCatchupSuppression(QString senderEmail,
                                                                                    std::optional<QString> senderName,
                                                                                    std::optional<QString> subject,
                                                                                    std::optional<QString> snippet)
{
    try {
        co_return co_await m_client.createCatchupSuppression(std::move(senderEmail), std::move(senderName),
                                                             std::move(subject), std::move(snippet));
    } catch (const std::exception &error) {
        // As in the two calls above, a refused status, an undecodable answer and a request without
        // an answer all leave as CatchupCallFailure.
        throw translated(error);
    }
}

} // namespace quillstead
