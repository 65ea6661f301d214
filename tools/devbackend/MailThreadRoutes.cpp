/*
 * Answers the Gmail and Outlook thread routes from one handler and one queue of scripts. A request
 * is checked for its token and body, then a live thread is built afresh and the next script, if
 * any, either replaces the reply with an error or overwrites single keys of the thread. Because
 * each reply starts from a new fixture, a deviation never carries over to the next request.
 * Registration creates the queue, so it has to run before scripts are added.
 */
#include "tools/devbackend/MailThreadRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

#include <deque>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct ThreadState
{
    std::mutex mutex;
    // Both routes draw from this queue: a script meant for Gmail goes to an Outlook request if
    // that one arrives first.
    std::deque<MailThreadScript> scripts;
};

PerBackend<ThreadState> g_threads;

// Reads and removes the front script under one lock, so two requests handled at once cannot get
// the same one. An empty queue gives nullopt, which the caller treats as the normal live answer.
std::optional<MailThreadScript> takeScript(ThreadState &state)
{
    std::lock_guard lock(state.mutex);
    if (state.scripts.empty())
        return std::nullopt;
    const MailThreadScript script = state.scripts.front();
    state.scripts.pop_front();
    return script;
}

// One piece of a rich paragraph. The "href" and "warn" keys are left out rather than sent empty or
// false, so a plain piece is just {"t": text}.
QJsonObject run(const QString &text, const QString &href = {}, bool warn = false)
{
    QJsonObject object{{QStringLiteral("t"), text}};
    if (!href.isEmpty())
        object.insert(QStringLiteral("href"), href);
    if (warn)
        object.insert(QStringLiteral("warn"), true);
    return object;
}

QJsonObject message(const QString &id, const QString &from, const QString &date, const QString &body)
{
    return {{QStringLiteral("message_id"), id},
            {QStringLiteral("from"), from},
            {QStringLiteral("to"), QStringLiteral("Sam Okafor <sam@quillstead.test>")},
            {QStringLiteral("subject"), QStringLiteral("Re: Quarterly planning")},
            {QStringLiteral("date"), date},
            {QStringLiteral("body"), body}};
}

void answer(const std::shared_ptr<ThreadState> &state, const httplib::Request &request, httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    const auto body = jsonBody(request);
    // "rich" must be the JSON boolean: 1 or "true" is refused, as is a body that does not parse.
    if (!body || !body->value(u"thread_id").isString() || body->value(u"rich") != QJsonValue(true))
        return replyError(response, 400, QStringLiteral("expected {\"thread_id\", \"rich\": true}"));
    const QString threadId = body->value(u"thread_id").toString();
    const QString account = body->value(u"account").toString(QStringLiteral("sam@quillstead.test"));
    QJsonObject thread = mailThreadFixture(threadId, account);
    // Taken after the checks, so a request refused with 401 or 400 above does not use up a script.
    const auto script = takeScript(*state);
    // With no script the value falls into the reauthRequired case, where the test of `script`
    // tells the two apart: unscripted keeps "source" as "live", scripted changes it.
    switch (script.value_or(MailThreadScript::reauthRequired)) {
    case MailThreadScript::unauthorizedOnce:
        return replyError(response, 401, QStringLiteral("token expired"));
    case MailThreadScript::notFound:
        return replyError(response, 404, QStringLiteral("thread not found"));
    case MailThreadScript::serverError:
        response.status = 500;
        response.set_content(std::string(300, 'x'), "text/plain");
        return;
    case MailThreadScript::reauthRequired:
        // Also the unscripted case: the live fixture.
        if (script)
            thread.insert(QStringLiteral("source"), QStringLiteral("reauth_required"));
        break;
    case MailThreadScript::scopeNotGranted:
        thread.insert(QStringLiteral("source"), QStringLiteral("scope_not_granted"));
        // Inserting an existing key replaces its value, so the three fixture messages are gone
        // from the reply.
        thread.insert(QStringLiteral("messages"), QJsonArray());
        break;
    case MailThreadScript::notConnected:
        thread.insert(QStringLiteral("source"), QStringLiteral("not_connected"));
        thread.insert(QStringLiteral("messages"), QJsonArray());
        break;
    case MailThreadScript::malformed: {
        // Built whole and then stripped of one key, so the missing "body" is the one thing that
        // sets its shape apart from a normal message. It replaces all three messages, while
        // "source" stays "live".
        QJsonObject broken = message(QStringLiteral("m-x"), QStringLiteral("x@quillstead.test"), {}, {});
        broken.remove(QStringLiteral("body"));
        thread.insert(QStringLiteral("messages"), QJsonArray{broken});
        break;
    }
    case MailThreadScript::liveEmpty:
        thread.insert(QStringLiteral("messages"), QJsonArray());
        break;
    }
    DevBackend::replyJson(response, 200, thread);
}

} // namespace

QJsonObject mailThreadFixture(const QString &threadId, const QString &accountEmail)
{
    QJsonObject newest = message(QStringLiteral("m-3"), QStringLiteral("\"Priya Raman\" <priya@quillstead.test>"),
                                 QStringLiteral("2026-03-04T16:20:00.000Z"),
                                 QStringLiteral("Here is the agenda for Thursday. The deck is on the drive."));
    newest.insert(QStringLiteral("cc"), QStringLiteral("Lee Chen <lee@quillstead.test>"));
    // A list of paragraphs, each a list of pieces. The second paragraph shows "bank.example" but
    // links to another host, which is the piece marked with "warn".
    newest.insert(
        QStringLiteral("body_rich"),
        QJsonArray{QJsonArray{run(QStringLiteral("Here is the agenda for Thursday. ")),
                              run(QStringLiteral("The deck"), QStringLiteral("https://docs.quillstead.test/deck"))},
                   QJsonArray{run(QStringLiteral("Sign in at "), {}),
                              run(QStringLiteral("bank.example"), QStringLiteral("https://phish.quillstead.test/login"),
                                  true)}});
    // The messages are deliberately out of date order (m-1 of 2 March, m-3 of 4 March, m-2 of 3
    // March), so a reader that takes the last entry as the newest gets m-2. Senders also vary in
    // form: a bare name, a quoted name and an address alone.
    return {{QStringLiteral("thread_id"), threadId},
            {QStringLiteral("messages"),
             QJsonArray{message(QStringLiteral("m-1"), QStringLiteral("Sam Okafor <sam@quillstead.test>"),
                                QStringLiteral("2026-03-02T09:00:00Z"),
                                QStringLiteral("Can we move the planning meeting to Thursday?")),
                        newest,
                        message(QStringLiteral("m-2"), QStringLiteral("<lee@quillstead.test>"),
                                QStringLiteral("2026-03-03T11:45:30.250Z"), QStringLiteral("Thursday works for me."))}},
            {QStringLiteral("source"), QStringLiteral("live")},
            {QStringLiteral("account_email"), accountEmail}};
}

void scriptMailThreadAnswers(DevBackend &backend, std::vector<MailThreadScript> scripts)
{
    const auto state = g_threads.of(backend);
    std::lock_guard lock(state->mutex);
    // Appended behind scripts still waiting, so repeated calls add up instead of replacing one
    // another.
    state->scripts.insert(state->scripts.end(), scripts.begin(), scripts.end());
}

void registerMailThreadRoutes(DevBackend &backend)
{
    const auto state = g_threads.create(backend);
    for (const char *path : {"/v1/tools/gmail_get_thread", "/v1/tools/outlook_get_thread"}) {
        backend.server().Post(path, [state](const httplib::Request &request, httplib::Response &response) {
            answer(state, request, response);
        });
    }
}

} // namespace quillstead::devbackend
