/*
 * Answers the Slack search POST from a fixed set of messages built afresh for each request, so
 * paging back through a channel or thread needs no stored conversation. A request must pass the
 * bearer and body checks before it takes a script from the front of the backend's queue. That
 * script either turns the answer into an error or alters the page cut from the fixture. The queue
 * is the one thing that changes between requests.
 */
#include "tools/devbackend/SlackSearchRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

#include <deque>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct SearchState
{
    std::mutex mutex;
    std::deque<SlackSearchScript> scripts;
};

PerBackend<SearchState> g_search;

struct StoredMessage
{
    QString ts;
    QString username;
    QString text;
    bool fromMe;
};

// Oldest first.
QList<StoredMessage> conversation(const std::optional<QString> &thread)
{
    QList<StoredMessage> messages;
    // The number is padded to two digits, so i = 1 gives 1700000001.000100 and every ts has the
    // same length. Messages 3, 6, 9 and 12 are the ones marked as sent by the user.
    if (!thread) {
        for (int i = 1; i <= 12; ++i)
            messages.append({QStringLiteral("17000000%1.000100").arg(i, 2, 10, QLatin1Char('0')),
                             i % 3 == 0 ? QStringLiteral("Sam Okafor") : QStringLiteral("Priya Raman"),
                             QStringLiteral("Channel message %1").arg(i), i % 3 == 0});
    } else if (*thread == QLatin1String("1700000005.000100")) {
        // Reply 4 has an empty username, so a page can hold a message without a name. A thread
        // with any other ts leaves the list empty, which is answered as 200 with no context, not
        // as an error.
        for (int i = 2; i <= 8; ++i)
            messages.append({QStringLiteral("1700000005.000") + QString::number(i) + QStringLiteral("00"), i == 4 ? QString() : QStringLiteral("Lee Chen"),
                             QStringLiteral("Thread reply %1").arg(i), false});
    }
    return messages;
}

void answer(const std::shared_ptr<SearchState> &state, const httplib::Request &request, httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    const auto body = jsonBody(request);
    if (!body || body->value(u"mode").toString() != QLatin1String("context") || !body->value(u"channel_id").isString()
        || !body->value(u"before_ts").isString() || !body->value(u"limit").isDouble())
        return replyError(response, 400, QStringLiteral("expected a context-mode request"));
    // Taken after the checks above, so a rejected request leaves the queue as it was. The channel
    // is checked later, so a request for another channel does use up a script.
    std::optional<SlackSearchScript> script;
    {
        std::lock_guard lock(state->mutex);
        if (!state->scripts.empty()) {
            script = state->scripts.front();
            state->scripts.pop_front();
        }
    }
    // An empty optional equals no enumerator, so without a script these comparisons all fail and
    // the normal page follows.
    if (script == SlackSearchScript::unauthorizedOnce)
        return replyError(response, 401, QStringLiteral("token expired"));
    if (script == SlackSearchScript::notFound || body->value(u"channel_id").toString() != QLatin1String("C0CONTEXT"))
        return replyError(response, 404, QStringLiteral("channel_not_found"));
    if (script == SlackSearchScript::rateLimited)
        return replyError(response, 429, QStringLiteral("ratelimited"));

    std::optional<QString> thread;
    if (body->contains(QStringLiteral("thread_ts")))
        thread = body->value(u"thread_ts").toString();
    const QString before = body->value(u"before_ts").toString();
    const int limit = qMax(0, body->value(u"limit").toInt());
    QList<StoredMessage> earlier;
    for (const StoredMessage &message : conversation(thread)) {
        // Same-length timestamps compare as numbers do.
        if (message.ts.size() == before.size() ? message.ts < before : message.ts.size() < before.size())
            earlier.append(message);
    }
    // The page is the newest end of what came earlier. With before_ts 1700000009.000100 and limit
    // 5, earlier holds messages 1 to 8, the page starts at index 3 and holds 4 to 8, and hasMore
    // is true.
    const bool hasMore = earlier.size() > limit;
    const QList<StoredMessage> page = earlier.mid(qMax<qsizetype>(0, earlier.size() - limit));
    QJsonArray context;
    for (const StoredMessage &message : page) {
        QJsonObject object{{QStringLiteral("ts"), message.ts},
                           {QStringLiteral("username"), message.username},
                           {QStringLiteral("text"), message.text},
                           {QStringLiteral("from_me"), message.fromMe}};
        if (script == SlackSearchScript::malformed)
            object.remove(QStringLiteral("from_me"));
        context.append(object);
    }
    if (script == SlackSearchScript::firstWithoutTs && !context.isEmpty()) {
        // toObject gives a copy, so the changed object has to be put back into the array.
        QJsonObject first = context.first().toObject();
        first.remove(QStringLiteral("ts"));
        context.replace(0, first);
    }
    DevBackend::replyJson(response, 200, {{QStringLiteral("context"), context},
                                          {QStringLiteral("context_has_more"), hasMore}});
}

} // namespace

void scriptSlackSearchAnswers(DevBackend &backend, std::vector<SlackSearchScript> scripts)
{
    g_search.with(backend, [&](SearchState &state) {
        // Appended, so scripts from several calls play in the order they were given.
        state.scripts.insert(state.scripts.end(), scripts.begin(), scripts.end());
    });
}

void registerSlackSearchRoutes(DevBackend &backend)
{
    const auto state = g_search.create(backend);
    backend.server().Post("/v1/tools/slack_search",
                          [state](const httplib::Request &q, httplib::Response &r) { answer(state, q, r); });
}

} // namespace quillstead::devbackend
