/*
 * Plays the Gmail API from memory: it lists a mailbox's send-as identity, takes messages to send
 * and looks up threads. Each handler first goes through admit, which logs the target, lets a
 * scripted answer or a refusal end the request, and otherwise names the mailbox behind the token.
 * What follows is judged against that mailbox, so two tokens can get different answers for the
 * same thread. The setters at the end fill the state the handlers read, and the getters hand out
 * copies of what was recorded.
 */
#include "tools/devbackend/GmailRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QHash>
#include <QJsonArray>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct GmailState
{
    std::mutex mutex;
    ScriptedAnswers scripted;
    QHash<QString, QString> mailboxOfToken;
    QHash<QString, QString> ownerOfThread;
    QHash<QString, QString> signatureOf;
    QHash<QString, std::string> sendAsAnswerOf;
    std::vector<SentGmail> sent;
    QStringList targets;
};

PerBackend<GmailState> g_gmail;

// Skips the 7 characters of "Bearer ". The header has to be at least that long, since substr
// throws beyond the end; admit therefore calls this after playOrRefuse has let the request
// through.
QString tokenOf(const httplib::Request &request)
{
    return QString::fromStdString(request.get_header_value("Authorization").substr(7));
}

// Records the target, then plays a scripted answer or refuses a missing token; the mailbox of the
// token when the route goes on.
std::optional<QString> admit(GmailState &state, const std::string &route, const httplib::Request &request,
                             httplib::Response &response)
{
    {
        // Logged before anything can end the request, so refused and scripted calls show up in the
        // targets too. The block ends the lock early because the mutex is not recursive and is
        // taken again below.
        std::lock_guard lock(state.mutex);
        state.targets.append(QString::fromStdString(request.target));
    }
    if (state.scripted.playOrRefuse(route, request, response))
        return std::nullopt;
    std::lock_guard lock(state.mutex);
    return state.mailboxOfToken.value(tokenOf(request), defaultGmailMailbox);
}

// An unknown thread yields an empty owner, which matches no named mailbox, so unknown and foreign
// threads look alike to the caller. It takes the mutex itself: calling it with the lock held would
// deadlock.
bool owns(GmailState &state, const QString &mailbox, const QString &threadId)
{
    std::lock_guard lock(state.mutex);
    return state.ownerOfThread.value(threadId) == mailbox;
}

} // namespace

void registerGmailRoutes(DevBackend &backend)
{
    const auto state = g_gmail.create(backend);
    httplib::Server &server = backend.server();

    server.Get("/gmail/v1/users/me/settings/sendAs",
               [state](const httplib::Request &request, httplib::Response &response) {
                   const std::optional<QString> mailbox = admit(*state, "sendAs", request, response);
                   if (!mailbox)
                       return;
                   std::lock_guard lock(state->mutex);
                   // A canned body replaces the whole answer, so a signature set for the same
                   // mailbox is not sent. The lock stays held while the iterator is in use, as an
                   // insert from a test could invalidate it.
                   if (const auto it = state->sendAsAnswerOf.constFind(*mailbox); it != state->sendAsAnswerOf.cend()) {
                       response.status = 200;
                       response.set_content(*it, "application/json");
                       return;
                   }
                   QJsonObject identity{{QStringLiteral("sendAsEmail"), *mailbox},
                                        {QStringLiteral("isPrimary"), true},
                                        {QStringLiteral("isDefault"), true},
                                        {QStringLiteral("signature"), state->signatureOf.value(*mailbox)}};
                   DevBackend::replyJson(response, 200, {{QStringLiteral("sendAs"), QJsonArray{identity}}});
               });

    server.Post(
        "/gmail/v1/users/me/messages/send", [state](const httplib::Request &request, httplib::Response &response) {
            const std::optional<QString> mailbox = admit(*state, "send", request, response);
            if (!mailbox)
                return;
            const std::optional<QJsonObject> body = jsonBody(request);
            if (!body || !body->value(u"raw").isString())
                return replyError(response, 400, QStringLiteral("expected {\"raw\"}"));
            // A missing or non-string threadId becomes an empty string and counts as a new
            // conversation, which skips the ownership check.
            const QString threadId = body->value(u"threadId").toString();
            if (!threadId.isEmpty() && !owns(*state, *mailbox, threadId))
                return replyError(response, 404, QStringLiteral("Requested entity was not found."));
            // Gmail's "raw" is base64 in the URL alphabet, with "-" and "_" for "+" and "/";
            // decoding with the standard alphabet would garble such messages. Characters outside
            // the alphabet are skipped by default, not refused.
            const QByteArray raw
                = QByteArray::fromBase64(body->value(u"raw").toString().toLatin1(),
                                         QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            // Taken after owns() has returned, and held over both the count and the push so that
            // two sends at once cannot get the same id. The first message is "sent-1".
            std::lock_guard lock(state->mutex);
            const QString id = QStringLiteral("sent-%1").arg(state->sent.size() + 1);
            state->sent.push_back({*mailbox, raw, threadId, id});
            QJsonObject answer{{QStringLiteral("id"), id},
                               {QStringLiteral("labelIds"), QJsonArray{QStringLiteral("SENT")}}};
            // A first message without a thread answers "thread-sent-1", while its record keeps the
            // empty threadId that was asked for. The new thread gets no owner here: to reply into
            // it, a test has to register it with addGmailThread.
            answer.insert(QStringLiteral("threadId"), threadId.isEmpty() ? QStringLiteral("thread-") + id : threadId);
            DevBackend::replyJson(response, 200, answer);
        });

    server.Get(
        R"(/gmail/v1/users/me/threads/(.+))", [state](const httplib::Request &request, httplib::Response &response) {
            const std::optional<QString> mailbox = admit(*state, "threads", request, response);
            if (!mailbox)
                return;
            // The pattern's (.+) also takes slashes, so everything after "threads/" is the id.
            const QString threadId = QString::fromStdString(request.matches[1]);
            if (!owns(*state, *mailbox, threadId))
                return replyError(response, 404, QStringLiteral("Requested entity was not found."));
            DevBackend::replyJson(
                response, 200, {{QStringLiteral("id"), threadId}, {QStringLiteral("historyId"), QStringLiteral("1")}});
        });
}

void mapGmailToken(DevBackend &backend, const QString &token, const QString &mailbox)
{
    g_gmail.with(backend, [&](GmailState &state) { state.mailboxOfToken.insert(token, mailbox); });
}

void addGmailThread(DevBackend &backend, const QString &mailbox, const QString &threadId)
{
    g_gmail.with(backend, [&](GmailState &state) { state.ownerOfThread.insert(threadId, mailbox); });
}

void setGmailSignature(DevBackend &backend, const QString &mailbox, const QString &signatureHtml)
{
    g_gmail.with(backend, [&](GmailState &state) { state.signatureOf.insert(mailbox, signatureHtml); });
}

void setGmailSendAsAnswer(DevBackend &backend, const QString &mailbox, std::string body)
{
    g_gmail.with(backend, [&](GmailState &state) { state.sendAsAnswerOf.insert(mailbox, std::move(body)); });
}

void scriptGmailAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    // With no state for this backend the answers are dropped silently, so the routes have to be
    // registered before anything is scripted.
    if (const auto state = g_gmail.of(backend))
        state->scripted.script(route, std::move(answers));
}

ScriptedAnswer gmailFailure(GmailFailure failure)
{
    // The message goes into the JSON unescaped, so it must hold no quotes or backslashes.
    const auto error = [](int status, const char *message) {
        return ScriptedAnswer{status,
                              std::string(R"({"error":{"code":)") + std::to_string(status) + R"(,"message":")" + message
                                  + R"("}})"};
    };
    switch (failure) {
    case GmailFailure::unauthorized:
        return error(401, "Request had invalid authentication credentials.");
    case GmailFailure::forbidden:
        return error(403, "Insufficient Permission");
    case GmailFailure::notFound:
        return error(404, "Requested entity was not found.");
    case GmailFailure::rateLimited:
        return error(429, "Rate Limit Exceeded");
    case GmailFailure::serverError: {
        std::string page = "<!DOCTYPE html><html><head><title>Error 500 (Server Error)</title></head><body>";
        // The 14 is the length of "</body></html>", which is added after the loop. The opening
        // text has 79 bytes and each paragraph 22, so 89 rounds reach 2037 and the finished page
        // has 2051: at least 2048, not exactly that.
        while (page.size() < 2048 - 14)
            page += "<p>Internal error.</p>";
        return {500, page + "</body></html>"};
    }
    case GmailFailure::notJson:
        return {200, "<html>ok</html>"};
    }
    return {};
}

std::vector<SentGmail> sentGmail(const DevBackend &backend)
{
    std::vector<SentGmail> sent;
    // The copy is a snapshot; messages sent later need another call.
    g_gmail.with(backend, [&](GmailState &state) { sent = state.sent; });
    return sent;
}

QStringList gmailRequestTargets(const DevBackend &backend)
{
    QStringList targets;
    g_gmail.with(backend, [&](GmailState &state) { targets = state.targets; });
    return targets;
}

} // namespace quillstead::devbackend
