// What the service clients read from their backends: the hand-off's status, input reply, check and
// frame headers; assigned-task and complete-task replies; the Slack context answer and its cursor;
// the vault's list and audit; a model roster entry; the mail thread result. The first byte picks the
// reader, the rest is the answer.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "core/Actions/Integrations/VaultClient.h"
#include "core/Actions/Mail/MailThread.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Chat/Catchup/SlackContextClient.h"
#include "core/Services/Account/ModelRosterEntry.h"
#include "core/Services/Tasks/ExternalTasksLoad.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

using namespace quillstead;

namespace {

// Each input runs exactly one reader: the entry point takes the first byte modulo the table's
// length as an index into `readers` and passes the remaining bytes on as the body. The readers
// share no state. An exception is swallowed only where a reader names its type, so one of another
// type leaves the entry point and ends the run. Where a reader checks a decoded value, it holds it
// against the raw body, a fixed range or a second way of computing it, and reports through
// fuzz::fail.
void handoffStatus(const QByteArray &body)
{
    if (const auto status = BrowserHandoffStatus::decode(body); status && status->viewport && body.isEmpty())
        fuzz::fail("a status from nothing");
}

void handoffInputReply(const QByteArray &body)
{
    // QJsonDocument::fromJson gives a null document on a parse error, so `blocked` may be set only
    // when the body was JSON; a garbled reply must not pass for a refusal.
    const HandoffInputAck ack = HandoffInputAck::fromReply(body);
    if (ack.blocked && QJsonDocument::fromJson(body).isNull())
        fuzz::fail("a refusal read from no JSON");
}

void handoffCheck(const QByteArray &body)
{
    (void)BrowserHandoffCheck::decode(body);
}

// Header lines "name: value"; a frame asked with since 7.
void frameHeaders(const QByteArray &body)
{
    QList<QNetworkReply::RawHeaderPair> headers;
    for (const QByteArray &line : body.split('\n')) {
        // Only the first colon splits, so later ones stay in the value. A line without a colon
        // (-1) or with one at index 0 is dropped.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const BrowserHandoffFrame frame = BrowserHandoffFrame::fromHeaders(headers, 7);
    if (frame.jpegData)
        fuzz::fail("headers alone made an image");
    // The first seq header decides, compared without regard to case; the break leaves later
    // duplicates unchecked.
    for (const auto &[name, value] : headers) {
        if (name.compare("x-handoff-seq", Qt::CaseInsensitive) == 0) {
            // A value that strictInteger refuses must leave seq at 7, the number passed to
            // fromHeaders above; a header of 12 must give 12.
            if (frame.seq != HandoffHeaders::strictInteger(value).value_or(7))
                fuzz::fail("the frame's seq is not its header's", QString::fromLatin1(value));
            break;
        }
    }
}

void assignedTasks(const QByteArray &body)
{
    const ProviderTasksLoad load = ProviderTasksLoad::from(200, body);
    for (const ExternalTask &task : load.tasks()) {
        if (task.priority < 0 || task.priority > 4)
            fuzz::fail("a priority outside 0 to 4");
        (void)task.dueAt(QTimeZone::utc());
        (void)task.priorityDisplay();
    }
    // The same body under 403 must equal the fixed failure even when it lists valid tasks, so the
    // status has to outrank the body.
    if (ProviderTasksLoad::from(403, body) != ProviderTasksLoad::failed(true))
        fuzz::fail("a 403 read its body");
}

void completeTask(const QByteArray &body)
{
    // For 200 and 500 the status alone settles success or failure, whatever the body holds. 403
    // and 404 are run without a check on their outcome.
    for (const int status : {200, 403, 404, 500}) {
        const ExternalTaskCompleteOutcome outcome = ExternalTaskCompletion::from(status, body);
        if (status == 200 && !ExternalTaskCompletion::succeeded(outcome))
            fuzz::fail("a 200 that did not succeed");
        if (status == 500 && outcome != ExternalTaskCompleteOutcome::failed)
            fuzz::fail("a 500 that did not fail");
    }
}

void slackContext(const QByteArray &body)
{
    try {
        const CatchupEarlierPage page = SlackContextClient::parse(body, QStringLiteral("1700000000.1"),
                                                                  QStringLiteral("1700000000.2"));
        if (!page.cursor)
            fuzz::fail("a page without a cursor");
    } catch (const SlackContextError &error) {
        // parse is given a body and two fixed timestamps, no status or connection, so badResponse
        // is the one refusal allowed. An error of another type is not caught here.
        if (error.kind() != SlackContextError::Kind::badResponse)
            fuzz::fail("an answer refused with another error");
    }
}

void slackCursor(const QByteArray &body)
{
    const QString cursor = QString::fromUtf8(body);
    const auto decoded = SlackContextCursor::decode(cursor);
    if (!decoded)
        return;
    // Requires a single spelling for each cursor: a text that decodes must be exactly what encode
    // writes for the same pair. The comparison is on the text after fromUtf8, which has already
    // replaced invalid bytes.
    if (SlackContextCursor::encode(decoded->beforeTs, decoded->threadTs) != cursor)
        fuzz::fail("a cursor that does not come back as itself", cursor);
}

void vaultList(const QByteArray &body)
{
    try {
        (void)VaultClient::sitesFrom(body);
    } catch (const DecodingError &) {
    }
}

void vaultAudit(const QByteArray &body)
{
    try {
        for (const VaultAuditEntry &entry : VaultClient::auditFrom(body)) {
            // An entry with site a.com and action read must have an id ending in "#a.com#read";
            // what stands before that is not checked.
            if (!entry.id.endsWith(QLatin1Char('#') + entry.site + QLatin1Char('#') + entry.action))
                fuzz::fail("an audit id without its site and action", entry.id);
            (void)VaultAuditCopy::line(entry.action, entry.source, entry.site);
        }
    } catch (const DecodingError &) {
    }
}

void rosterEntry(const QByteArray &body)
{
    if (const auto entry = ModelRosterEntry::decode(body)) {
        // The references take in zero and values near both ends of a double's range, where
        // arithmetic can divide by zero or overflow. The entry's own input rate follows, for the
        // case of equal rates.
        for (const double reference : {0.0, 1.0, 15.0, 1e-300, 1e300})
            (void)entry->costHint(reference);
        (void)entry->costHint(entry->ratesUsdPerMTok.input);
    }
}

void mailThread(const QByteArray &body)
{
    // decode takes an object, so a parse error or a top-level array ends here and does not count
    // as a failure.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return;
    try {
        const MailThreadFetchResult result = MailThreadFetchResult::decode(document.object());
        // Only the counts are compared: a dropped or doubled message shows, a wrong order does
        // not.
        if (result.messagesNewestFirst().size() != result.messages.size())
            fuzz::fail("the display order lost or added messages");
    } catch (const DecodingError &) {
    }
}

using Reader = void (*)(const QByteArray &);
// The position in this table is what the first byte selects, so inserting or moving an entry
// changes which reader a saved input reaches. With twelve entries, a first byte of 13 gives 13 %
// 12 = 1, handoffInputReply.
constexpr Reader readers[] = {handoffStatus, handoffInputReply, handoffCheck, frameHeaders, assignedTasks, completeTask,
                              slackContext,  slackCursor,       vaultList,    vaultAudit,   rosterEntry,   mailThread};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no reader to pick, and size - 1 below would wrap around. A
    // size of 1 goes on, with an empty body.
    if (size == 0)
        return 0;
    const Reader read = readers[data[0] % std::size(readers)];
    read(fuzz::bytes(data + 1, size - 1).toByteArray());
    return 0;
}
