/*
 * Plays the part of Slack's Web API and of the endpoint that mints its tokens, over conversations
 * held in memory. Every handler first goes through admit(), which records the call and plays a
 * scripted answer if there is one; the Web API handlers add a token check on top. Posted and
 * seeded messages share one timestamp source and are appended in that order, which is what lets
 * the history and thread routes list them without sorting. The handlers and the test functions at
 * the end share one state per backend.
 */
#include "tools/devbackend/SlackRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// Both seeded and posted messages are stored this way. An empty threadTs marks a message outside
// any thread; in a reply it holds the parent's ts.
struct StoredMessage
{
    QString ts;
    QString user;
    QString text;
    QString threadTs;
};

// The mutex covers every member except the scripted answers, which have a lock of their own.
struct SlackState
{
    std::mutex mutex;
    ScriptedAnswers scripted;
    int minted = 0;
    qint64 lastMicros = 0; // ts are seconds with six decimals, from the wall clock on
    std::map<QString, std::vector<StoredMessage>> conversations;
    std::vector<RecordedSlackCall> calls;
    std::vector<PostedSlackMessage> posts;
    // The members users.info names: the one the scripted replies write to, and whoever a test adds.
    std::map<QString, QString> userNames{{QStringLiteral("U012ABCDEF"), QStringLiteral("Jordan Lee")}};
};

PerBackend<SlackState> g_slack;

// Call with the state locked. Timestamps double as message ids, so they must never repeat: the
// clock is used only when it is at least 100 microseconds past the last value. Two messages in the
// same millisecond get, for example, 1700000000.000000 and 1700000000.000100.
QString nextTs(SlackState &state)
{
    state.lastMicros = std::max(state.lastMicros + 100, QDateTime::currentMSecsSinceEpoch() * 1000);
    // The fraction is padded to six digits. Without that, 100 microseconds would be written as
    // ".100" and compare as a tenth of a second.
    return QStringLiteral("%1.%2")
        .arg(state.lastMicros / 1'000'000)
        .arg(state.lastMicros % 1'000'000, 6, 10, QLatin1Char('0'));
}

QString param(const httplib::Request &request, const char *name)
{
    // A missing parameter and an empty one both come out as an empty string, which the bound
    // checks read as no bound.
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

// Slack timestamps compare as numbers; a missing bound is none.
bool after(const QString &ts, const QString &bound, bool inclusive)
{
    if (bound.isEmpty())
        return true;
    // Near 1.7 billion seconds a double still resolves steps of about a quarter of a microsecond,
    // so neighbouring timestamps stay distinct. A bound that is not a number converts to 0 and
    // lets every later message through.
    return inclusive ? ts.toDouble() >= bound.toDouble() : ts.toDouble() > bound.toDouble();
}

bool before(const QString &ts, const QString &bound, bool inclusive)
{
    if (bound.isEmpty())
        return true;
    // Here a bound that is not a number, read as 0, shuts out all current messages, the opposite
    // of its effect in after().
    return inclusive ? ts.toDouble() <= bound.toDouble() : ts.toDouble() < bound.toDouble();
}

QJsonObject wire(const StoredMessage &message)
{
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("message")},
                       {QStringLiteral("ts"), message.ts},
                       {QStringLiteral("user"), message.user},
                       {QStringLiteral("text"), message.text}};
    // The key is left out for messages outside a thread, so clients can test for its presence.
    if (!message.threadTs.isEmpty())
        object.insert(QStringLiteral("thread_ts"), message.threadTs);
    return object;
}

// Web API failures also travel with status 200; callers have to look at "ok" to tell them from
// successes.
void replySlack(httplib::Response &response, QJsonObject body)
{
    DevBackend::replyJson(response, 200, body);
}

void replySlackError(httplib::Response &response, const QString &code)
{
    replySlack(response, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), code}});
}

// Records the call and answers what comes before the route's own answer; true when answered.
bool admit(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    const std::string authorization = request.get_header_value("Authorization");
    {
        // Recording comes first, so calls answered by a script or refused for a missing token are
        // recorded as well. The header is cut at seven characters, the length of "Bearer ", only
        // once a bearer is known to be there. A body that is not a JSON object is recorded as an
        // empty one.
        std::lock_guard lock(state.mutex);
        state.calls.push_back({request.method, request.path,
                               hasBearer(request) ? authorization.substr(7) : std::string(),
                               jsonBody(request).value_or(QJsonObject()), request.params});
    }
    return state.scripted.play(request.method + " " + request.path, response);
}

void mintToken(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    // Uses admit() and not admitWeb(), because this endpoint refuses with a real 401 where the Web
    // API sends "ok": false.
    if (admit(state, request, response))
        return;
    // rfind with position 0 is a prefix test: any token that begins with "expired", such as
    // "expired-1", is refused, which gives tests a way to reach the 401 without a script.
    if (!hasBearer(request) || request.get_header_value("Authorization").rfind("Bearer expired", 0) == 0) {
        replyError(response, 401, QStringLiteral("unauthorized"));
        return;
    }
    const QString account = jsonBody(request).value_or(QJsonObject()).value(QStringLiteral("account")).toString();
    int serial = 0;
    {
        // The number is copied out while locked, so two mints at the same time get different
        // tokens and the reply is built without holding the lock.
        std::lock_guard lock(state.mutex);
        serial = ++state.minted;
    }
    // An account that starts with T is echoed as the team, so "T123" gives team_id "T123";
    // anything else, including a missing account, gets the default team.
    DevBackend::replyJson(response, 200,
                          {{QStringLiteral("access_token"), QStringLiteral("xoxp-dev-%1").arg(serial)},
                           {QStringLiteral("team_id"), account.startsWith(u'T') ? account : slackDevTeam},
                           {QStringLiteral("user_id"), slackDevSelf}});
}

// The Web API's own admission: scripted answers, then Slack's answer to a call without a token.
bool admitWeb(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    // The script goes first, so a test can script an answer even for a call without a token.
    if (admit(state, request, response))
        return true;
    if (!hasBearer(request)) {
        replySlackError(response, QStringLiteral("not_authed"));
        return true;
    }
    return false;
}

void openConversation(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    if (admitWeb(state, request, response))
        return;
    const QString user = jsonBody(request).value_or(QJsonObject()).value(QStringLiteral("users")).toString();
    // The first character is replaced below, so at least one more must remain to make a channel
    // id.
    if (user.size() < 2) {
        replySlackError(response, QStringLiteral("users_not_found"));
        return;
    }
    // "U012ABCDEF" always opens "D012ABCDEF", so opening twice gives the same channel. Nothing is
    // stored: the history route answers channel_not_found until a message is posted or seeded
    // there.
    replySlack(response,
               {{QStringLiteral("ok"), true},
                {QStringLiteral("channel"), QJsonObject{{QStringLiteral("id"), u'D' + user.mid(1)}}}});
}

void userInfo(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    if (admitWeb(state, request, response))
        return;
    const QString user = param(request, "user");
    QString name;
    {
        // Copies the name so that the reply can be built after the lock is released.
        std::lock_guard lock(state.mutex);
        if (const auto found = state.userNames.find(user); found != state.userNames.end())
            name = found->second;
    }
    // A user whose name was set to an empty string is treated like an unknown one.
    if (name.isEmpty()) {
        replySlackError(response, QStringLiteral("user_not_found"));
        return;
    }
    // The short name is the first word in lower case: "Jordan Lee" gives "jordan", with the full
    // name under profile.
    replySlack(response,
               {{QStringLiteral("ok"), true},
                {QStringLiteral("user"),
                 QJsonObject{{QStringLiteral("id"), user},
                             {QStringLiteral("name"), name.section(u' ', 0, 0).toLower()},
                             {QStringLiteral("profile"), QJsonObject{{QStringLiteral("real_name"), name}}}}}});
}

void postMessage(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    if (admitWeb(state, request, response))
        return;
    const QJsonObject body = jsonBody(request).value_or(QJsonObject());
    const QString channel = body.value(QStringLiteral("channel")).toString();
    const QString text = body.value(QStringLiteral("text")).toString();
    // The channel is checked before the text, so a call lacking both reports channel_not_found. A
    // channel need not exist yet; the first post creates its conversation.
    if (channel.isEmpty()) {
        replySlackError(response, QStringLiteral("channel_not_found"));
        return;
    }
    if (text.isEmpty()) {
        replySlackError(response, QStringLiteral("no_text"));
        return;
    }
    const QString threadTs = body.value(QStringLiteral("thread_ts")).toString();
    QString ts;
    {
        // Drawing the timestamp and appending the message happen under one lock. If they were
        // separate, two posts could be stored in the opposite order of their timestamps, and the
        // history would no longer run from newest to oldest.
        std::lock_guard lock(state.mutex);
        ts = nextTs(state);
        state.conversations[channel].push_back({ts, slackDevSelf, text, threadTs});
        state.posts.push_back({channel, text, threadTs, ts});
    }
    replySlack(response,
               {{QStringLiteral("ok"), true}, {QStringLiteral("channel"), channel}, {QStringLiteral("ts"), ts}});
}

int limitOf(const httplib::Request &request, int fallback)
{
    bool ok = false;
    const int limit = param(request, "limit").toInt(&ok);
    // Zero, negative and non-numeric limits all fall back, so the result is always at least 1.
    return ok && limit > 0 ? limit : fallback;
}

void history(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    if (admitWeb(state, request, response))
        return;
    const QString channel = param(request, "channel");
    const bool inclusive = param(request, "inclusive") == QLatin1String("true");
    QJsonArray messages;
    {
        std::lock_guard lock(state.mutex);
        const auto found = state.conversations.find(channel);
        if (found == state.conversations.end()) {
            replySlackError(response, QStringLiteral("channel_not_found"));
            return;
        }
        const int limit = limitOf(request, 100);
        // Walks backwards, so the newest message comes first. The limit counts messages kept, not
        // messages looked at: skipped replies use up none of it, and with limit 2 over three
        // top-level messages the newest two are returned.
        for (auto message = found->second.rbegin(); message != found->second.rend() && messages.size() < limit;
             ++message) {
            // The history lists top-level messages only, as Slack's does.
            if (!message->threadTs.isEmpty() && message->threadTs != message->ts)
                continue;
            // The one inclusive flag applies to both bounds, so a message exactly at oldest or
            // latest is listed only when it is set.
            if (after(message->ts, param(request, "oldest"), inclusive)
                && before(message->ts, param(request, "latest"), inclusive))
                messages.append(wire(*message));
        }
    }
    replySlack(response, {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), messages}});
}

void replies(SlackState &state, const httplib::Request &request, httplib::Response &response)
{
    if (admitWeb(state, request, response))
        return;
    const QString channel = param(request, "channel");
    const QString parent = param(request, "ts");
    const bool inclusive = param(request, "inclusive") == QLatin1String("true");
    QJsonArray messages;
    {
        std::lock_guard lock(state.mutex);
        const auto found = state.conversations.find(channel);
        // The default iterator only fills the branch for an unknown channel. The test below checks
        // for that case first, so this iterator is never compared.
        const auto parentMessage = found == state.conversations.end()
            ? std::vector<StoredMessage>::const_iterator()
            : std::find_if(found->second.cbegin(), found->second.cend(),
                           [&](const StoredMessage &m) { return m.ts == parent; });
        if (found == state.conversations.end() || parentMessage == found->second.cend()) {
            replySlackError(response, QStringLiteral("thread_not_found"));
            return;
        }
        // Slack lists the parent first whatever the bounds say.
        messages.append(wire(*parentMessage));
        // The parent is already in the array and counts: limit 3 leaves room for two replies, and
        // limit 1 returns the parent alone.
        const int limit = limitOf(request, 100);
        for (const StoredMessage &message : found->second) {
            if (messages.size() >= limit)
                break;
            // Runs from oldest to newest, unlike the history. The second condition keeps a parent
            // whose thread_ts is its own ts from being listed twice.
            if (message.threadTs == parent && message.ts != parent
                && after(message.ts, param(request, "oldest"), inclusive))
                messages.append(wire(message));
        }
    }
    replySlack(response, {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), messages}});
}

} // namespace

void registerSlackRoutes(DevBackend &backend)
{
    // The handlers each hold a copy of this shared pointer, which keeps the state alive as long as
    // the server can call them.
    const std::shared_ptr<SlackState> state = g_slack.create(backend);
    httplib::Server &server = backend.server();
    server.Post("/integrations/slack/token",
                [state](const httplib::Request &q, httplib::Response &r) { mintToken(*state, q, r); });
    server.Post("/api/conversations.open",
                [state](const httplib::Request &q, httplib::Response &r) { openConversation(*state, q, r); });
    server.Get("/api/users.info", [state](const httplib::Request &q, httplib::Response &r) { userInfo(*state, q, r); });
    server.Post("/api/chat.postMessage",
                [state](const httplib::Request &q, httplib::Response &r) { postMessage(*state, q, r); });
    server.Get("/api/conversations.history",
               [state](const httplib::Request &q, httplib::Response &r) { history(*state, q, r); });
    server.Get("/api/conversations.replies",
               [state](const httplib::Request &q, httplib::Response &r) { replies(*state, q, r); });
}

void scriptSlackAnswers(DevBackend &backend, const std::string &method, const std::string &path,
                        std::vector<ScriptedAnswer> answers)
{
    // The key has to equal what admit() builds from the request, for example "POST
    // /api/chat.postMessage".
    g_slack.of(backend)->scripted.script(method + " " + path, std::move(answers));
}

void setSlackUserName(DevBackend &backend, const QString &user, const QString &name)
{
    g_slack.with(backend, [&](SlackState &state) { state.userNames[user] = name; });
}

QString addSlackMessage(DevBackend &backend, const QString &channel, const QString &user, const QString &text,
                        const QString &threadTs)
{
    QString ts;
    // The message goes into the conversation but not into posts, so slackPosts() lists only what
    // came in over HTTP. Using nextTs() here keeps seeded and posted messages in one order.
    g_slack.with(backend, [&](SlackState &state) {
        ts = nextTs(state);
        state.conversations[channel].push_back({ts, user, text, threadTs});
    });
    return ts;
}

std::vector<RecordedSlackCall> slackCalls(DevBackend &backend)
{
    // Hands back a copy, so the caller can go through it while the server records further calls.
    std::vector<RecordedSlackCall> calls;
    g_slack.with(backend, [&](SlackState &state) { calls = state.calls; });
    return calls;
}

std::vector<PostedSlackMessage> slackPosts(DevBackend &backend)
{
    std::vector<PostedSlackMessage> posts;
    g_slack.with(backend, [&](SlackState &state) { posts = state.posts; });
    return posts;
}

} // namespace quillstead::devbackend
