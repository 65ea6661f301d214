/*
 * Reads a Graph user listing page by page, turns the users worth keeping into contact rows, and
 * hands all the rows to the contact memory in one call once paging has ended. The entry taking
 * only an account key asks for the credential first and passes its token to the other `sync`,
 * whose loop alternates `fetchPage`, `map` and `followableNextLink`. Rows wait in a local list
 * until then, so an exception from a page or a pause leaves nothing of that run stored.
 */
#include "core/Services/Contacts/MicrosoftDirectorySync.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <utility>

namespace quillstead {

namespace {

constexpr auto provider = DirectorySyncProvider::microsoft;

// Leading and trailing white space and line breaks removed; empty counts as absent.
using DirectorySyncRules::trimmed;
using DirectorySyncRules::trimmedSpacesAndTabs;

// The effective port, so that an address with its port written out equals one without: with https,
// ":443" and no port both give 443. Any scheme other than https falls back to 80.
int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

MicrosoftDirectorySync::MicrosoftDirectorySync(ContactMemory &memory, QString graphBase, CredentialSource credentials,
                                               CancellationToken cancellation)
    : m_memory(memory)
    , m_base(std::move(graphBase))
    , m_credentials(std::move(credentials))
    , m_cancellation(std::move(cancellation))
{
}

std::optional<MicrosoftDirectorySync::Page> MicrosoftDirectorySync::parsePage(const QByteArray &body, QString *error)
{
    return JsonObjectDecoding::decode<Page>(body, error, [](const JsonReader &in, Page &page) {
        page.nextLink = in.optional<QString>(u"@odata.nextLink");
        // Only the id is read as required; `map` decides later whether the other fields suffice
        // for a row. When no list comes back for "value", the page simply has no users.
        page.users = JsonObjectDecoding::objects<User>(in, u"value", [](const JsonReader &u, User &user) {
                         user.id = u.required<QString>(u"id");
                         user.displayName = u.optional<QString>(u"displayName");
                         user.givenName = u.optional<QString>(u"givenName");
                         user.surname = u.optional<QString>(u"surname");
                         user.mail = u.optional<QString>(u"mail");
                         user.userPrincipalName = u.optional<QString>(u"userPrincipalName");
                         user.jobTitle = u.optional<QString>(u"jobTitle");
                         user.department = u.optional<QString>(u"department");
                         user.accountEnabled = u.optional<bool>(u"accountEnabled");
                         user.userType = u.optional<QString>(u"userType");
                     }).value_or(QList<User>());
    });
}

std::optional<ContactMemory::StoredContact> MicrosoftDirectorySync::map(const User &user, qint64 now,
                                                                        const std::optional<QString> &accountKey)
{
    // An absent flag does not equal false, so a user sent without `accountEnabled` is kept.
    if (user.accountEnabled == false)
        return std::nullopt;
    if (user.userType && user.userType->compare(QLatin1String("Guest"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    ContactMemory::StoredContact row;
    // Only spaces and tabs come off the display name; the fallbacks are taken as they are.
    const QString display = user.displayName ? trimmedSpacesAndTabs(*user.displayName) : QString();
    // A display name made only of blanks counts as missing, so the principal name stands in, then
    // the mail address. A user with none of the three gets no row.
    if (!display.isEmpty())
        row.displayName = display;
    else if (user.userPrincipalName && !user.userPrincipalName->isEmpty())
        row.displayName = *user.userPrincipalName;
    else if (user.mail && !user.mail->isEmpty())
        row.displayName = *user.mail;
    else
        return std::nullopt;
    row.id = ContactMemory::qualifiedId(QStringLiteral("microsoft"), accountKey, user.id);
    // The field takes whatever address Graph gives, not only Gmail ones. The principal name is
    // used when the mail address is absent or blank.
    row.gmailAddress = trimmed(user.mail);
    if (!row.gmailAddress)
        row.gmailAddress = trimmed(user.userPrincipalName);
    // "Engineer" and "Research" become "Engineer, Research"; one alone is used without the comma,
    // and with neither the role stays absent.
    const std::optional<QString> title = trimmed(user.jobTitle);
    const std::optional<QString> department = trimmed(user.department);
    if (title && department)
        row.role = *title + QStringLiteral(", ") + *department;
    else
        row.role = title ? title : department;
    row.givenName = trimmed(user.givenName);
    row.familyName = trimmed(user.surname);
    row.source = QStringLiteral("microsoft");
    row.category = QStringLiteral("work");
    row.accountKey = accountKey;
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

std::optional<QUrl> MicrosoftDirectorySync::followableNextLink(const std::optional<QString> &nextLink, const QUrl &base)
{
    if (!nextLink || nextLink->isEmpty())
        return std::nullopt;
    // Strict parsing makes a malformed address invalid where QUrl's tolerant mode would repair it.
    // A relative link is refused, not resolved against the base.
    const QUrl next(*nextLink, QUrl::StrictMode);
    if (!next.isValid() || next.isRelative() || next.host().isEmpty())
        return std::nullopt;
    // The next request carries the token, so a step down from https to http is refused as well as
    // another host. With an https base that names no port, a link with ":443" passes and one with
    // ":8443" does not.
    if (next.scheme() != base.scheme() || next.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || defaultPort(next) != defaultPort(base))
        return std::nullopt;
    return next;
}

QCoro::Task<MicrosoftDirectorySync::Page> MicrosoftDirectorySync::fetchPage(QUrl url, QString token)
{
    ProviderCall::RateLimitRetry noRepeats;
    const QList<std::pair<QByteArray, QByteArray>> noHeaders;
    const HttpResponse response
        = co_await DirectorySyncRules::get(provider, std::move(url), std::move(token), std::chrono::seconds(60),
                                           noHeaders, m_cancellation, std::move(noRepeats));
    // Neither fail helper may return: the code after this one parses the body as a page, and the
    // code after `failDecode` dereferences `page` without a further check.
    if (response.status < 200 || response.status >= 300)
        DirectorySyncRules::failForStatus(provider, response.status, "Graph users");
    QString error;
    std::optional<Page> page = parsePage(response.body, &error);
    if (!page)
        DirectorySyncRules::failDecode(provider, "Graph users", error);
    co_return std::move(*page);
}

QCoro::Task<int> MicrosoftDirectorySync::sync(std::optional<QString> accountKey)
{
    const Credential credential = co_await m_credentials(accountKey);
    // This returns before any Graph request is made, and 0 is also what a run that stored nothing
    // gives.
    if (credential.accountType == QLatin1String("personal")) {
        qCDebug(Log::contacts, "Microsoft directory sync: personal account, skipping");
        co_return 0;
    }
    const int count = co_await sync(credential.accessToken, std::move(accountKey));
    co_return count;
}

QCoro::Task<int> MicrosoftDirectorySync::sync(QString token, std::optional<QString> accountKey)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The clock is read once, so all rows of the run carry the same creation and update time,
    // however long the paging takes.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<ContactMemory::StoredContact> rows;
    rows.reserve(1024);
    const QUrl base(m_base);
    // The `$select` list names the same fields as `parsePage` reads. A field added there must be
    // added here too, or Graph leaves it out of the answer. Later addresses come from the server
    // and are used with the query they bring.
    std::optional<QUrl> address = QUrl(m_base
                                       + QStringLiteral("/v1.0/users?$top=200&$select=id,displayName,givenName,"
                                                        "surname,mail,userPrincipalName,jobTitle,department,"
                                                        "accountEnabled,userType"));
    int pages = 0;
    while (address) {
        const Page page = co_await fetchPage(*address, token);
        for (const User &user : page.users) {
            if (std::optional<ContactMemory::StoredContact> row = map(user, now, accountKey))
                rows.append(std::move(*row));
        }
        address = followableNextLink(page.nextLink, base);
        // An absent or empty link is the normal end and stays silent; only a link that was present
        // but refused is logged. The rows read so far are still stored.
        if (!address && page.nextLink && !page.nextLink->isEmpty())
            qCWarning(Log::contacts, "Graph users: next page not on the configured Graph host — stopping");
        // The page just read is counted before the limit is tested, so at most 25 pages, or 5000
        // users at 200 a page, are read. Leaving here also skips the pause, and the rows collected
        // are kept.
        ++pages;
        if (pages >= maxPages)
            break;
        if (address)
            co_await DirectorySyncRules::pause(provider, std::chrono::milliseconds(100), m_cancellation, false);
    }
    // Awaited: rows another program's lock keeps out are stored once it is free, before the upload. The
    // memory logs a batch it could not store.
    const int count = (co_await m_memory.storeContacts(std::move(rows))).stored;
    qCDebug(Log::contacts, "Microsoft Graph users sync: %d contacts across %d page(s) in %lldms", count, pages,
            qlonglong(elapsed.elapsed()));
    co_return count;
}

} // namespace quillstead
