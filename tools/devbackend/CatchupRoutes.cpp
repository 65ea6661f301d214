/*
 * Plays the catch-up service: it drafts replies, rewrites them, and keeps a list of suppression
 * rules that can be added, listed and deleted. The POST handlers go through admit, which records
 * the body and lets scripted answers or a refusal come first; listing and deleting ask the
 * scripted answers directly. Draft results come from what tests stored by handle, while rewrites
 * are computed from the request. Separately, seedCatchupDrafts writes ready-made draft messages
 * into the chat backend's catch-up session.
 */
#include "tools/devbackend/CatchupRoutes.h"

#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// These paths serve both as routes and as keys for scripted answers and recorded bodies, so tests
// must pass exactly the same strings.
const std::string draftsPath = "/chat/catchup/imessage";
const std::string rewritePath = "/chat/catchup/rewrite";
// POST and GET share this key, so an answer scripted for it goes to whichever of the two asks
// first. Deletion uses the key with a "/" at the end.
const std::string suppressionsPath = "/chat/catchup/suppressions";

struct CatchupState
{
    std::mutex mutex;
    ScriptedAnswers scripted;
    // Draft results by sender handle. This map serves short contexts and is also the fallback for
    // long ones; the next serves only long ones.
    std::map<QString, QJsonObject> narrow;
    std::map<QString, QJsonObject> wide;
    std::map<std::string, QList<QJsonObject>> bodies;
    // Only ever rises, so the number of a deleted rule is not given out again. Seeded rules do not
    // advance it.
    int rules = 0;
    // Seeded and posted rules together, in the order they were added.
    QList<QJsonObject> kept;
    // Every id a delete request asked for, whether or not a rule had it.
    QStringList deleted;
};

PerBackend<CatchupState> g_catchup;

// Records the body; true when a scripted answer or a refusal already answered.
bool admit(DevBackend &backend, const std::string &path, const httplib::Request &request, httplib::Response &response,
           QJsonObject &body)
{
    // A body that is no JSON object becomes an empty one. The handlers then work with empty values
    // and do not answer 400.
    body = jsonBody(request).value_or(QJsonObject());
    // Recorded first, so catchupBodies also shows requests that got a scripted answer or were
    // refused.
    g_catchup.with(backend, [&](CatchupState &state) { state.bodies[path].append(body); });
    return g_catchup.of(backend)->scripted.playOrRefuse(path, request, response);
}

// Answers each candidate from the results stored for its handle and leaves out those without one,
// so the list may be shorter than the request or empty.
void drafts(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    QJsonObject body;
    if (admit(backend, draftsPath, request, response, body))
        return;
    const QJsonArray candidates = body.value(QStringLiteral("candidates")).toArray();
    QJsonArray results;
    g_catchup.with(backend, [&](CatchupState &state) {
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const QJsonObject candidate = candidates.at(i).toObject();
            const QString handle = candidate.value(QStringLiteral("handle")).toString();
            // Four context entries still count as narrow; five are wide.
            const bool wide = candidate.value(QStringLiteral("context")).toArray().size() > 4;
            const QJsonObject *scripted = nullptr;
            // A wide request for a handle with no wide result falls through to the narrow one, so
            // a test needs two results only where the answers should differ.
            if (wide && state.wide.count(handle))
                scripted = &state.wide[handle];
            else if (state.narrow.count(handle))
                scripted = &state.narrow[handle];
            if (!scripted)
                continue;
            // Copied so that the index is not written into the stored result, which later requests
            // use again. The copy is made inside the callback, while the pointer into the map is
            // in use.
            QJsonObject result = *scripted;
            // The position in the request, not in the answer. If only the third of three
            // candidates has a result, the single entry carries index 2.
            result.insert(QStringLiteral("index"), int(i));
            results.append(result);
        }
    });
    DevBackend::replyJson(response, 200, {{QStringLiteral("results"), results}});
}

// Appends the instruction to the text, so a test can see both in the answer: the draft "Hi" with
// the instruction "shorter" becomes "Hi (shorter)".
void rewrite(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    QJsonObject body;
    if (admit(backend, rewritePath, request, response, body))
        return;
    const QString instruction = body.value(QStringLiteral("instruction")).toString();
    const auto rewritten
        = [&](const QString &text) { return text + QStringLiteral(" (") + instruction + QLatin1Char(')'); };
    QJsonObject answer{{QStringLiteral("draft"), rewritten(body.value(QStringLiteral("draft")).toString())}};
    const QJsonArray drafts = body.value(QStringLiteral("drafts")).toArray();
    // A list with fewer than two parts is ignored, and the answer then holds only "draft".
    if (drafts.size() >= 2) {
        QJsonArray out;
        for (const QJsonValue &part : drafts)
            out.append(rewritten(part.toString()));
        answer.insert(QStringLiteral("drafts"), out);
    }
    DevBackend::replyJson(response, 200, answer);
}

void suppressions(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    QJsonObject body;
    if (admit(backend, suppressionsPath, request, response, body))
        return;
    const QString email = body.value(QStringLiteral("sender_email")).toString();
    int number = 0;
    g_catchup.with(backend, [&](CatchupState &state) { number = ++state.rules; });
    const QJsonObject rule{{QStringLiteral("id"), QStringLiteral("rule-%1").arg(number)},
                           {QStringLiteral("sender_email"), email},
                           {QStringLiteral("domain"), email.section(QLatin1Char('@'), 1)},
                           {QStringLiteral("label"), QStringLiteral("Less from ") + email},
                           {QStringLiteral("created_at"), QStringLiteral("2026-01-10T08:00:00.000Z")}};
    // Addresses are not compared, so posting the same one twice keeps two rules with different
    // ids.
    g_catchup.with(backend, [&](CatchupState &state) { state.kept.append(rule); });
    DevBackend::replyJson(response, 200, {{QStringLiteral("suppression"), rule}});
}

// Does not go through admit, so listing leaves no entry in catchupBodies.
void listSuppressions(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (g_catchup.of(backend)->scripted.playOrRefuse(suppressionsPath, request, response))
        return;
    QJsonArray rules;
    g_catchup.with(backend, [&](CatchupState &state) {
        for (const QJsonObject &rule : state.kept)
            rules.append(rule);
    });
    DevBackend::replyJson(response, 200, {{QStringLiteral("suppressions"), rules}});
}

// The id is read from the raw target, so an encoded "/" stays inside it.
void deleteSuppression(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    // All deletions share this one key, whatever id they name, so scripted answers follow the
    // order of requests and not the rule.
    if (g_catchup.of(backend)->scripted.playOrRefuse(suppressionsPath + "/", request, response))
        return;
    // Without a "?" find returns npos, and substr then keeps the whole target.
    const std::string path = request.target.substr(0, request.target.find('?'));
    // The extra 1 skips the "/" before the id. Decoding comes after the cut, so "rule%2F1" is read
    // as the id "rule/1".
    const QString id = QString::fromUtf8(
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(path.substr(suppressionsPath.size() + 1))));
    bool found = false;
    g_catchup.with(backend, [&](CatchupState &state) {
        state.deleted.append(id);
        // Removes every rule with this id, so seeded duplicates go together. A count of zero leads
        // to the 404 below.
        found = state.kept.removeIf([&](const QJsonObject &rule) { return rule.value(u"id").toString() == id; }) > 0;
    });
    if (!found)
        return transport::replyError(response, 404, QStringLiteral("no such rule"));
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

// Wraps a draft as a chat message. The payload is stored as compact JSON text inside a string
// field, so a reader must parse it a second time; the draft text is also copied out as the plain
// body. The minute is padded to two digits, 3 giving "07:03", and must stay below 60 to form a
// valid time.
QJsonObject draftRecord(const QString &id, int minute, const QJsonObject &payload)
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("session_id"), QStringLiteral("catchup-default")},
        {QStringLiteral("role"), QStringLiteral("assistant")},
        {QStringLiteral("status"), QStringLiteral("sent")},
        {QStringLiteral("created_at"), QStringLiteral("2026-01-10T07:%1:00.000Z").arg(minute, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("kind"), QStringLiteral("catchup_draft")},
        {QStringLiteral("body_plaintext"), payload.value(QStringLiteral("draft")).toString()},
        {QStringLiteral("payload_json"), QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))}};
}

// Fills the fields all seeded drafts share; the caller inserts optional ones such as "summary" or
// "cold" afterwards.
QJsonObject draft(const QString &channel, const QString &sender, const QString &inbound, const QString &reply,
                  const QJsonObject &target)
{
    return {{QStringLiteral("channel"), channel},
            {QStringLiteral("sender"), sender},
            {QStringLiteral("inbound"), inbound},
            {QStringLiteral("draft"), reply},
            {QStringLiteral("time"), QStringLiteral("9:05 AM")},
            {QStringLiteral("reply_target"), target}};
}

} // namespace

void scriptCatchupAnswers(DevBackend &backend, const std::string &path, std::vector<ScriptedAnswer> answers)
{
    g_catchup.of(backend)->scripted.script(path, std::move(answers));
}

// The result stays in place for all later requests until another call for the same handle and
// width replaces it.
void scriptCatchupDraft(DevBackend &backend, const QString &handle, const QJsonObject &result, bool forWideContext)
{
    g_catchup.with(backend,
                   [&](CatchupState &state) { (forWideContext ? state.wide : state.narrow)[handle] = result; });
}

// Stored unchecked. deleteSuppression compares the "id" text, so a rule meant to be deleted needs
// one.
void seedCatchupSuppression(DevBackend &backend, const QJsonObject &rule)
{
    g_catchup.with(backend, [&](CatchupState &state) { state.kept.append(rule); });
}

QStringList deletedCatchupSuppressions(DevBackend &backend)
{
    QStringList out;
    g_catchup.with(backend, [&](CatchupState &state) { out = state.deleted; });
    return out;
}

// A path with no requests so far gives an empty list.
QList<QJsonObject> catchupBodies(DevBackend &backend, const std::string &path)
{
    QList<QJsonObject> out;
    g_catchup.with(backend, [&](CatchupState &state) { out = state.bodies[path]; });
    return out;
}

// Seeds one draft for each variation a client has to handle: different channels and reply targets,
// a cold sender, a flagged item, several reply options, and a conversation with earlier messages.
void seedCatchupDrafts(DevBackend &backend)
{
    // Marks every target as sendable and then adds the fields that identify the thread or person
    // in that channel.
    const auto target = [](std::initializer_list<std::pair<const char *, QString>> fields) {
        QJsonObject t{{QStringLiteral("sendable"), true}};
        for (const auto &[key, value] : fields)
            t.insert(QString::fromLatin1(key), value);
        return t;
    };
    QJsonObject gmail = draft(QStringLiteral("email"), QStringLiteral("Priya Natarajan"),
                              QStringLiteral("Can you send the Q3 numbers before Friday?"),
                              QStringLiteral("Sure — I'll have them to you Thursday."),
                              target({{"email_to", QStringLiteral("priya@example.com")},
                                      {"gmail_thread_id", QStringLiteral("t-100")},
                                      {"gmail_message_id", QStringLiteral("m-100")},
                                      {"subject", QStringLiteral("Q3 numbers")}}));
    gmail.insert(QStringLiteral("summary"), QStringLiteral("Wants the **Q3 numbers** by **Friday**"));
    gmail.insert(QStringLiteral("alt"), QStringLiteral("Yes, Thursday at the latest."));
    QJsonObject outlook = draft(QStringLiteral("email"), QStringLiteral("Marco Bellini"),
                                QStringLiteral("Are we still on for the review?"), QStringLiteral("Yes, see you at 3."),
                                target({{"email_to", QStringLiteral("marco@example.com")},
                                        {"mail_provider", QStringLiteral("outlook")},
                                        {"outlook_message_id", QStringLiteral("o-7")},
                                        {"outlook_conversation_id", QStringLiteral("oc-7")}}));
    QJsonObject slack = draft(QStringLiteral("slack"), QStringLiteral("Dee"), QStringLiteral("Can you review the PR?"),
                              QStringLiteral("On it — give me an hour."),
                              target({{"slack_channel_id", QStringLiteral("C123")},
                                      {"slack_thread_ts", QStringLiteral("1700000000.000100")}}));
    QJsonObject linear = draft(
        QStringLiteral("linear"), QStringLiteral("Sam Ortiz"), QStringLiteral("Is this blocked on design?"),
        QStringLiteral("Not anymore — unblocked today."), target({{"linear_issue_id", QStringLiteral("LIN-42")}}));
    QJsonObject cold
        = draft(QStringLiteral("email"), QStringLiteral("Growth Partners"),
                QStringLiteral("Quick question about your hiring plans"), QStringLiteral("Thanks, not right now."),
                target({{"email_to", QStringLiteral("hello@growth.example")}}));
    cold.insert(QStringLiteral("cold"), true);
    QJsonObject flagged
        = draft(QStringLiteral("email"), QStringLiteral("Legal"), QStringLiteral("Please sign the amended NDA."),
                QStringLiteral("I'll review it today."), target({{"email_to", QStringLiteral("legal@example.com")}}));
    flagged.insert(QStringLiteral("group"), QStringLiteral("flagged"));
    flagged.insert(QStringLiteral("tag_kind"), QStringLiteral("warn"));
    flagged.insert(QStringLiteral("tag_label"), QStringLiteral("Needs you"));
    QJsonObject options
        = draft(QStringLiteral("slack"), QStringLiteral("Ana"), QStringLiteral("Lunch Tuesday or Wednesday?"),
                QStringLiteral("Tuesday works!"), target({{"slack_user_id", QStringLiteral("U77")}}));
    // The first option repeats the text of "draft", so the default reply is also one of the
    // choices.
    options.insert(QStringLiteral("draft_options"),
                   QJsonArray{QStringLiteral("Tuesday works!"), QStringLiteral("Wednesday is better for me.")});
    QJsonObject paged
        = draft(QStringLiteral("slack"), QStringLiteral("Kai"), QStringLiteral("Thoughts on the plan?"),
                QStringLiteral("Looks good to me."), target({{"slack_channel_id", QStringLiteral("C900")}}));
    QJsonArray messages;
    // Messages 2 and 4 are marked as the user's own, 1 and 3 as received.
    for (int i = 1; i <= 4; ++i)
        messages.append(QJsonObject{{QStringLiteral("sender"), QStringLiteral("Kai")},
                                    {QStringLiteral("from_me"), i % 2 == 0},
                                    {QStringLiteral("text"), QStringLiteral("Earlier message %1").arg(i)}});
    // Here the context is an object that wraps the messages, unlike the plain array that drafts
    // reads from a candidate.
    paged.insert(QStringLiteral("context"),
                 QJsonObject{{QStringLiteral("v"), 1},
                             {QStringLiteral("messages"), messages},
                             {QStringLiteral("before"), QStringLiteral("1699990000.000100")},
                             {QStringLiteral("has_more"), true}});
    const std::vector<std::pair<QString, QJsonObject>> seeded{
        {QStringLiteral("catchup-gmail"), gmail},     {QStringLiteral("catchup-outlook"), outlook},
        {QStringLiteral("catchup-slack"), slack},     {QStringLiteral("catchup-linear"), linear},
        {QStringLiteral("catchup-cold"), cold},       {QStringLiteral("catchup-flagged"), flagged},
        {QStringLiteral("catchup-options"), options}, {QStringLiteral("catchup-paged"), paged},
    };
    // Raised before each use, so the records run from 07:01 to 07:08 in list order and no two
    // share a creation time.
    int minute = 0;
    for (const auto &[id, payload] : seeded)
        seedChatMessage(backend, QStringLiteral("catchup-default"), draftRecord(id, ++minute, payload));
}

void registerCatchupRoutes(DevBackend &backend)
{
    g_catchup.create(backend);
    auto &server = backend.server();
    // The handlers keep this pointer, so the backend must outlive every call the server makes to
    // them.
    DevBackend *self = &backend;
    server.Post(draftsPath, [self](const httplib::Request &q, httplib::Response &r) { drafts(*self, q, r); });
    server.Post(rewritePath, [self](const httplib::Request &q, httplib::Response &r) { rewrite(*self, q, r); });
    server.Post(suppressionsPath,
                [self](const httplib::Request &q, httplib::Response &r) { suppressions(*self, q, r); });
    server.Get(suppressionsPath,
               [self](const httplib::Request &q, httplib::Response &r) { listSuppressions(*self, q, r); });
    // ".+" also matches a "/", so an id that contains one still reaches this handler.
    server.Delete(suppressionsPath + "/.+",
                  [self](const httplib::Request &q, httplib::Response &r) { deleteSuppression(*self, q, r); });
}

} // namespace quillstead::devbackend
