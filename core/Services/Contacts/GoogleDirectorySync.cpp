/*
 * Reads the user's Google contacts page by page and stores them as rows of source "google". sync
 * loops over fetchPage, which builds the query, sends it through the shared get and parses the
 * answer; map turns each connection into a row or drops it. The rows are gathered across pages and
 * stored in one call after the last page, so an error on page 3 stores nothing from pages 1 and 2.
 * Parsing and mapping use no member state; the caller passes in the token and account key.
 */
#include "core/Services/Contacts/GoogleDirectorySync.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Contacts/LocalDataSync.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/QueryItems.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cmath>
#include <utility>

namespace quillstead {

namespace {

constexpr auto provider = DirectorySyncProvider::google;

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return filled(text) ? text : std::nullopt;
}

// Looks at the first entry alone: when that has no value the result is absent, even if a later
// entry has one.
template <typename T>
std::optional<QString> firstValue(const QList<T> &list)
{
    return list.isEmpty() ? std::nullopt : list.first();
}

} // namespace

// The memory is kept by reference and must outlive the sync.
GoogleDirectorySync::GoogleDirectorySync(ContactMemory &memory, QString peopleBase, CancellationToken cancellation)
    : m_memory(memory)
    , m_base(std::move(peopleBase))
    , m_cancellation(std::move(cancellation))
{
}

namespace {

using JsonObjectDecoding::object;
using JsonObjectDecoding::objects;
using Connection = GoogleDirectorySync::Connection;
using Source = std::pair<std::optional<QString>, std::optional<QString>>;

void readValue(const JsonReader &in, std::optional<QString> &value)
{
    value = in.optional<QString>(u"value");
    in.optional<QString>(u"type");
}

void readConnection(const JsonReader &in, Connection &person)
{
    // Lists that read as absent become empty ones, so map tests isEmpty and need not tell a
    // missing array from an empty one.
    person.resourceName = in.optional<QString>(u"resourceName");
    person.sources = object<QList<Source>>(in, u"metadata", [](const JsonReader &metadata, QList<Source> &sources) {
                         sources = objects<Source>(metadata, u"sources", [](const JsonReader &s, Source &source) {
                                       source = {s.optional<QString>(u"type"), s.optional<QString>(u"id")};
                                   }).value_or(QList<Source>());
                     }).value_or(QList<Source>());
    person.names = objects<Connection::Name>(in, u"names", [](const JsonReader &n, Connection::Name &name) {
                       name = {n.optional<QString>(u"displayName"), n.optional<QString>(u"givenName"),
                               n.optional<QString>(u"familyName")};
                   }).value_or(QList<Connection::Name>());
    person.emails
        = objects<std::optional<QString>>(in, u"emailAddresses", &readValue).value_or(QList<std::optional<QString>>());
    person.phones
        = objects<std::optional<QString>>(in, u"phoneNumbers", &readValue).value_or(QList<std::optional<QString>>());
    person.organizations
        = objects<
              Connection::Organization>(in, u"organizations", [](const JsonReader &o, Connection::Organization &org) {
              org = {o.optional<QString>(u"name"), o.optional<QString>(u"title"), o.optional<QString>(u"department")};
          }).value_or(QList<Connection::Organization>());
}

} // namespace

std::optional<GoogleDirectorySync::Page> GoogleDirectorySync::parsePage(const QByteArray &body, QString *error)
{
    return JsonObjectDecoding::decode<Page>(body, error, [](const JsonReader &in, Page &page) {
        page.nextPageToken = in.optional<QString>(u"nextPageToken");
        in.optional<qint64>(u"totalPeople");
        in.optional<qint64>(u"totalItems");
        page.connections = objects<Connection>(in, u"connections", &readConnection).value_or(QList<Connection>());
    });
}

std::optional<ContactMemory::StoredContact> GoogleDirectorySync::map(const Connection &connection, qint64 now,
                                                                     const std::optional<QString> &accountKey)
{
    const Connection::Name name = connection.names.isEmpty() ? Connection::Name{} : connection.names.first();
    const std::optional<QString> email = firstValue(connection.emails);
    const std::optional<QString> phone = firstValue(connection.phones);
    // A row needs a display name, an email or a phone number. A given name or an organisation
    // alone is not enough, and such a connection is dropped.
    if (!filled(name.displayName) && !filled(email) && !filled(phone))
        return std::nullopt;
    const std::optional<Connection::Organization> organization
        = connection.organizations.isEmpty() ? std::nullopt : std::optional(connection.organizations.first());

    ContactMemory::StoredContact row;
    // The first filled text wins: display name, organisation, email, phone. In the last branch the
    // check above has already ensured that the phone is filled. A connection with the organisation
    // "Garden Club" and an email but no name is shown as "Garden Club".
    if (filled(name.displayName))
        row.displayName = *name.displayName;
    else if (organization && filled(organization->name))
        row.displayName = *organization->name;
    else if (filled(email))
        row.displayName = *email;
    else
        row.displayName = phone.value_or(QString());

    QString nativeId;
    if (connection.resourceName) {
        nativeId = *connection.resourceName;
    } else {
        // Without a resource name the id is derived from the contact itself: "people/h" plus the
        // first 32 hex digits of a SHA-256, 40 characters in all. The same email gives the same
        // native id in a later run; a changed email gives a new one.
        const QString basis = filled(email) ? *email : filled(phone) ? *phone : row.displayName;
        nativeId = QStringLiteral("people/h") + LocalDataSync::sha256Hex(basis.toUtf8()).left(32);
    }
    row.id = ContactMemory::qualifiedId(QStringLiteral("google"), accountKey, nativeId);
    row.givenName = nonEmpty(name.givenName);
    row.familyName = nonEmpty(name.familyName);
    row.imessageAddress = phone;
    row.gmailAddress = email;
    row.source = QStringLiteral("google");
    bool domainContact = false;
    for (const auto &source : connection.sources)
        domainContact = domainContact || source.first == QLatin1String("DOMAIN_CONTACT");
    // One organisation entry is enough for "work", whatever the source type; otherwise a
    // DOMAIN_CONTACT source is needed, and without either the category stays absent.
    if (domainContact || !connection.organizations.isEmpty())
        row.category = QStringLiteral("work");
    if (organization)
        row.role = organization->title;
    row.accountKey = accountKey;
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

std::chrono::milliseconds GoogleDirectorySync::retryWait(const HttpResponse &response)
{
    const std::optional<double> seconds = DirectorySyncRules::retryAfterSeconds(response);
    // NaN has to be caught before the bounds: it fails both comparisons below and would reach
    // llround. The wait stays between 100 ms and 10 s: no header gives 1000, 0 gives 100, 2.5
    // gives 2500 and 60 gives 10000.
    if (!seconds || std::isnan(*seconds))
        return std::chrono::milliseconds(1000);
    if (*seconds <= 0.1)
        return std::chrono::milliseconds(100);
    if (*seconds > 10)
        return std::chrono::milliseconds(10000);
    return std::chrono::milliseconds(qint64(std::llround(*seconds * 1000)));
}

QCoro::Task<GoogleDirectorySync::Page> GoogleDirectorySync::fetchPage(QString token, std::optional<QString> pageToken)
{
    // "sources" is repeated, one item per value, which is how the API takes a list.
    QueryItems::Items items{
        {QStringLiteral("personFields"), QStringLiteral("names,emailAddresses,phoneNumbers,organizations,metadata")},
        {QStringLiteral("pageSize"), QStringLiteral("1000")},
        {QStringLiteral("sources"), QStringLiteral("READ_SOURCE_TYPE_CONTACT")},
        {QStringLiteral("sources"), QStringLiteral("READ_SOURCE_TYPE_DOMAIN_CONTACT")},
        {QStringLiteral("sources"), QStringLiteral("READ_SOURCE_TYPE_PROFILE")},
    };
    // The first request has no page token; later ones send the same items and add it, since the
    // API expects the other parameters unchanged between pages.
    if (pageToken)
        items.append({QStringLiteral("pageToken"), *pageToken});
    const QUrl url = QueryItems::withQuery(QUrl(m_base + QStringLiteral("/v1/people/me/connections")), items);

    // A rate-limited page is asked once more.
    ProviderCall::RateLimitRetry rateLimit{2, &GoogleDirectorySync::retryWait};
    const QList<std::pair<QByteArray, QByteArray>> noHeaders;
    const HttpResponse response = co_await DirectorySyncRules::get(provider, url, token, std::chrono::seconds(60),
                                                                   noHeaders, m_cancellation, std::move(rateLimit));
    // A 429 that survived the repeat ends up here as well and is thrown as http with status 429.
    if (response.status != 200)
        DirectorySyncRules::failForStatus(provider, response.status, "People API");
    QString error;
    std::optional<Page> page = parsePage(response.body, &error);
    if (!page)
        DirectorySyncRules::failDecode(provider, "People API", error);
    co_return std::move(*page);
}

QCoro::Task<int> GoogleDirectorySync::sync(QString token, std::optional<QString> accountKey)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Taken once, so the rows of a run share one created and updated time, in seconds.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<ContactMemory::StoredContact> rows;
    rows.reserve(2048);
    std::optional<QString> pageToken;
    int pages = 0;
    for (;;) {
        const Page page = co_await fetchPage(token, pageToken);
        for (const Connection &connection : page.connections) {
            if (std::optional<ContactMemory::StoredContact> row = map(connection, now, accountKey))
                rows.append(std::move(*row));
        }
        ++pages;
        // The page just read is already counted, so no more than maxPages are fetched. At the
        // limit the remaining pages are left unread and the rows gathered so far are still stored.
        if (!page.nextPageToken || pages >= maxPages)
            break;
        // A cancelled pause does not throw here; the next fetchPage carries the same cancellation
        // token, and get throws cancelled.
        co_await DirectorySyncRules::pause(provider, std::chrono::milliseconds(100), m_cancellation, false);
        pageToken = page.nextPageToken;
    }
    // Awaited: rows another program's lock keeps out are stored once it is free, before the upload. The
    // memory logs a batch it could not store.
    const int count = (co_await m_memory.storeContacts(std::move(rows))).stored;
    qCDebug(Log::contacts, "Google People sync: %d contacts across %d page(s) in %lldms", count, pages,
            qlonglong(elapsed.elapsed()));
    // Rows the memory stored, which can be fewer than were gathered.
    co_return count;
}

} // namespace quillstead
