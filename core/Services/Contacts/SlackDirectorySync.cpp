/*
 * Walks a member listing that is paged by cursor and stores the rows of one page before asking for
 * the next. `sync` drives the loop: `fetchPage` sends the request, deals with rate limits and
 * turns bad answers into `DirectorySyncError`, `parsePage` decodes the body, and `makeStored`
 * picks and fills the rows. No page limit applies here, so the loop ends on an empty cursor, a
 * repeated one or an exception.
 */
#include "core/Services/Contacts/SlackDirectorySync.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/QueryItems.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillstead {

namespace {

constexpr auto provider = DirectorySyncProvider::slack;
constexpr double maxRetryAfterSeconds = 60;

using DirectorySyncRules::trimmed;

// Takes the optional itself so that `makeStored` can run all its name candidates through one loop:
// an absent name comes out empty, just like a blank one.
QString trimmedSpacesAndTabs(const std::optional<QString> &text)
{
    return text ? DirectorySyncRules::trimmedSpacesAndTabs(*text) : QString();
}

} // namespace

bool SlackMemberRules::isBot(std::optional<bool> isBot, std::optional<bool> isAppUser, const QString &id)
{
    // The id comparison catches Slackbot even when both flags are absent or false.
    return isBot.value_or(false) || isAppUser.value_or(false) || id == QLatin1String("USLACKBOT");
}

SlackDirectorySync::SlackDirectorySync(ContactMemory &memory, QString slackBase, CancellationToken cancellation)
    : m_memory(memory)
    , m_base(std::move(slackBase))
    , m_cancellation(std::move(cancellation))
{
}

std::optional<SlackDirectorySync::Page> SlackDirectorySync::parsePage(const QByteArray &body, QString *error)
{
    return JsonObjectDecoding::decode<Page>(body, error, [](const JsonReader &in, Page &page) {
        // Only `ok` is required at the top level. A refusal such as {"ok":false,"error":"x"}
        // therefore decodes as a page without members, and `fetchPage` can tell it from a
        // malformed body.
        page.ok = in.required<bool>(u"ok");
        page.error = in.optional<QString>(u"error");
        page.members = JsonObjectDecoding::objects<Member>(in, u"members", [](const JsonReader &m, Member &member) {
                           member.id = m.required<QString>(u"id");
                           member.teamId = m.optional<QString>(u"team_id");
                           member.name = m.optional<QString>(u"name");
                           member.realName = m.optional<QString>(u"real_name");
                           member.deleted = m.optional<bool>(u"deleted");
                           member.isBot = m.optional<bool>(u"is_bot");
                           member.isAppUser = m.optional<bool>(u"is_app_user");
                           m.optional<qint64>(u"updated");
                           // The call is made for its callback alone: the fields go straight into
                           // the captured `member` and the bool result is dropped. `hasProfile`
                           // stays false when the callback does not run.
                           JsonObjectDecoding::object<bool>(m, u"profile", [&member](const JsonReader &p, bool &) {
                               member.hasProfile = true;
                               member.profileRealName = p.optional<QString>(u"real_name");
                               member.profileDisplayName = p.optional<QString>(u"display_name");
                               member.email = p.optional<QString>(u"email");
                               member.firstName = p.optional<QString>(u"first_name");
                               member.lastName = p.optional<QString>(u"last_name");
                               member.phone = p.optional<QString>(u"phone");
                               p.optional<QString>(u"image_192");
                           });
                       }).value_or(QList<Member>());
        // Missing metadata, a missing cursor and an empty cursor all end up as the empty string,
        // which `sync` takes as the last page.
        page.nextCursor
            = JsonObjectDecoding::object<QString>(in, u"response_metadata", [](const JsonReader &r, QString &cursor) {
                  cursor = r.optional<QString>(u"next_cursor").value_or(QString());
              }).value_or(QString());
    });
}

std::optional<ContactMemory::StoredContact> SlackDirectorySync::makeStored(const Member &member, qint64 now,
                                                                           const std::optional<QString> &accountKey)
{
    if (member.deleted.value_or(false))
        return std::nullopt;
    QString displayName;
    // The first name that is not blank wins. With a profile real name of two spaces, no real name
    // and the profile display name "Mia", the row is called "Mia"; the handle is the last resort.
    // When every candidate is blank, `displayName` is left empty and the member gets no row.
    for (const std::optional<QString> *candidate :
         {&member.profileRealName, &member.realName, &member.profileDisplayName, &member.name}) {
        displayName = trimmedSpacesAndTabs(*candidate);
        if (!displayName.isEmpty())
            break;
    }
    if (displayName.isEmpty())
        return std::nullopt;
    ContactMemory::StoredContact row;
    row.id = ContactMemory::qualifiedId(QStringLiteral("slack"), accountKey, member.id);
    row.displayName = displayName;
    row.givenName = trimmed(member.firstName);
    row.familyName = trimmed(member.lastName);
    // The phone number fills the iMessage address, as the e-mail address fills the Gmail one
    // below, whatever service they belong to.
    row.imessageAddress = trimmed(member.phone);
    row.slackUserId = member.id;
    row.slackTeamId = trimmed(member.teamId);
    row.slackHandle = trimmed(member.name);
    row.gmailAddress = trimmed(member.email);
    row.source = QStringLiteral("slack");
    row.category = SlackMemberRules::isBot(member.isBot, member.isAppUser, member.id) ? QStringLiteral("bot")
                                                                                      : QStringLiteral("work");
    row.accountKey = accountKey;
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

std::chrono::milliseconds SlackDirectorySync::retryWait(const HttpResponse &response)
{
    const std::optional<double> seconds = DirectorySyncRules::retryAfterSeconds(response);
    // Infinity and NaN must go before the arithmetic below, since rounding NaN to an integer gives
    // no meaningful wait. Zero is accepted and yields 500 ms.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return std::chrono::milliseconds(1500);
    // The cap comes before the half second: 2 gives 2500 ms, and 300 gives 60500 ms, the longest
    // wait possible.
    const double wait = std::min(*seconds, maxRetryAfterSeconds) + 0.5;
    return std::chrono::milliseconds(qint64(std::llround(wait * 1000)));
}

// Serves both as the callback for the repeats inside `get` and for the final wait in `fetchPage`,
// so both follow the same rule and leave a log line.
std::chrono::milliseconds SlackDirectorySync::loggedRetryWait(const HttpResponse &response)
{
    const std::chrono::milliseconds wait = retryWait(response);
    qCDebug(Log::contacts, "Slack 429 — sleeping %.1fs", double(wait.count()) / 1000);
    return wait;
}

QCoro::Task<SlackDirectorySync::Page> SlackDirectorySync::fetchPage(QString token, QString cursor)
{
    QueryItems::Items items{{QStringLiteral("limit"), QStringLiteral("200")},
                            {QStringLiteral("include_locale"), QStringLiteral("false")}};
    // The first request goes out without a cursor parameter, which asks for the start of the list.
    if (!cursor.isEmpty())
        items.append({QStringLiteral("cursor"), cursor});
    const QUrl url = QueryItems::withQuery(QUrl(m_base + QStringLiteral("/api/users.list")), items);
    // A base that makes no valid address ends here, before anything is sent, and is reported as a
    // decode error.
    if (!url.isValid())
        throw DirectorySyncError(provider, DirectorySyncError::Kind::decode);
    const QList<std::pair<QByteArray, QByteArray>> headers{
        {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    ProviderCall::RateLimitRetry rateLimit{maxAttempts, &SlackDirectorySync::loggedRetryWait};
    const HttpResponse response = co_await DirectorySyncRules::get(provider, url, token, std::chrono::seconds(30),
                                                                   headers, m_cancellation, std::move(rateLimit));
    // This must come before the general status check, which would also catch 429 and report it as
    // a plain HTTP error.
    if (response.status == 429) {
        // The last refusal is waited out too before the run gives up.
        co_await DirectorySyncRules::pause(provider, loggedRetryWait(response), m_cancellation, true);
        throw DirectorySyncError(provider, DirectorySyncError::Kind::rateLimited, 429);
    }
    if (response.status < 200 || response.status >= 300)
        throw DirectorySyncError(provider, DirectorySyncError::Kind::http, response.status);
    std::optional<Page> page = parsePage(response.body);
    if (!page)
        throw DirectorySyncError(provider, DirectorySyncError::Kind::decode);
    // Slack reports many refusals with a success status and `ok` false, so the status check alone
    // is not enough. All of them become `notConnected`; Slack's own reason appears only in the
    // debug log.
    if (!page->ok) {
        qCDebug(Log::contacts, "Slack users.list ok=false error=%s",
                qUtf8Printable(page->error.value_or(QStringLiteral("unknown"))));
        throw DirectorySyncError(provider, DirectorySyncError::Kind::notConnected);
    }
    co_return std::move(*page);
}

QCoro::Task<int> SlackDirectorySync::sync(QString token, std::optional<QString> accountKey)
{
    // White space around the token is removed before it is used, and a token with nothing else in
    // it fails before any request.
    const QString trimmedToken = token.trimmed();
    if (trimmedToken.isEmpty())
        throw DirectorySyncError(provider, DirectorySyncError::Kind::notConnected);
    QString cursor;
    QSet<QString> seenCursors;
    int pages = 0;
    int upserted = 0;
    for (;;) {
        Page page = co_await fetchPage(trimmedToken, cursor);
        // Read anew for each page, so rows within a page share one time while later pages may
        // carry a later one.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QList<ContactMemory::StoredContact> rows;
        for (const Member &member : page.members) {
            if (std::optional<ContactMemory::StoredContact> row = makeStored(member, now, accountKey))
                rows.append(std::move(*row));
        }
        // Awaited: a page another program's lock keeps out is stored once it is free, before the upload.
        // The memory logs a page it could not store.
        upserted += (co_await m_memory.storeContacts(std::move(rows))).stored;
        ++pages;
        if (page.nextCursor.isEmpty())
            break;
        // Without this check a server that repeats itself would keep the loop going forever. With
        // next cursors A, B, A the run stops after the third page, whose rows are already stored
        // by then.
        if (seenCursors.contains(page.nextCursor)) {
            qCWarning(Log::contacts, "Slack users.list repeated a cursor after %d page(s) — stopping", pages);
            break;
        }
        seenCursors.insert(page.nextCursor);
        // Reached only when another page follows. An exception from here leaves the pages stored
        // so far in place.
        co_await DirectorySyncRules::pause(provider, std::chrono::milliseconds(100), m_cancellation, true);
        cursor = page.nextCursor;
    }
    qCDebug(Log::contacts, "Slack users.list sync: pages=%d upserted=%d", pages, upserted);
    co_return upserted;
}

} // namespace quillstead
