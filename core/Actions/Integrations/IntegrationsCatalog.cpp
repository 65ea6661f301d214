#include "core/Actions/Integrations/IntegrationsCatalog.h"

#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace quillstead {
namespace IntegrationsCatalog {

const QString defaultsKey = QStringLiteral("Quillstead.integrations.catalog.v1");
const QString fallbackColorHex = QStringLiteral("#4A4A4A");

} // namespace IntegrationsCatalog

namespace {

using IntegrationsCatalog::Entry;

// Blanks only: a line break stays and fails the colour or names the monogram.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == QLatin1Char(' ') || text[begin] == QLatin1Char('\t')))
        ++begin;
    while (end > begin && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(begin, end - begin);
}

const Entry *builtIn(const QString &id)
{
    for (const Entry &entry : IntegrationsCatalog::fallback()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

std::optional<Entry> entryFrom(const QJsonObject &object)
{
    const QJsonValue idValue = object.value(u"id");
    if (!idValue.isString())
        return std::nullopt;
    Entry entry;
    entry.id = idValue.toString().trimmed();
    if (entry.id.isEmpty())
        return std::nullopt;
    const Entry *known = builtIn(entry.id);
    const QJsonValue name = object.value(u"display_name");
    const QString trimmedName = name.isString() ? name.toString().trimmed() : QString();
    entry.displayName = !trimmedName.isEmpty() ? trimmedName
        : known                                ? known->displayName
                                               : IntegrationsCatalog::defaultDisplayName(entry.id);
    const QJsonValue description = object.value(u"description");
    entry.description = description.isString() ? description.toString() : known ? known->description : QString();
    const QJsonValue multi = object.value(u"multi_account");
    entry.multiAccount = multi.isBool() ? multi.toBool() : true;
    const QJsonValue native = object.value(u"native_client_support");
    entry.serverNativeSupport = native.isBool() && native.toBool();
    entry.brandColorHex = IntegrationsCatalog::normalizedHex(object.value(u"brand_color"))
                              .value_or(known ? known->brandColorHex : IntegrationsCatalog::fallbackColorHex);
    const QJsonValue tasks = object.value(u"tasks");
    entry.servesTasks = tasks.isBool() ? tasks.toBool() : known && known->servesTasks;
    return entry;
}

} // namespace

QString IntegrationsCatalog::Entry::monogram() const
{
    const QString name = trimBlanks(displayName.isEmpty() ? id : displayName);
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

const QList<Entry> &IntegrationsCatalog::fallback()
{
    static const QList<Entry> entries = {
        {QStringLiteral("slack"), QStringLiteral("Slack"), QStringLiteral("DM coworkers + chat with Ondi in Slack"),
         true, true, QStringLiteral("#4A154B"), false},
        {QStringLiteral("google"), QStringLiteral("Gmail"), QStringLiteral("Send email + reach Google contacts"), true,
         true, QStringLiteral("#2F6FE5"), false},
        {QStringLiteral("microsoft"), QStringLiteral("Microsoft"), QStringLiteral("Outlook + Microsoft Teams"), true,
         true, QStringLiteral("#0F6CBD"), false},
        {QStringLiteral("linear"), QStringLiteral("Linear"), QStringLiteral("Search and file Linear issues"), true,
         false, QStringLiteral("#222326"), true},
    };
    return entries;
}

const QStringList &IntegrationsCatalog::compiledIds()
{
    static const QStringList ids
        = {QStringLiteral("slack"), QStringLiteral("google"), QStringLiteral("microsoft"), QStringLiteral("linear")};
    return ids;
}

std::optional<QList<Entry>> IntegrationsCatalog::decode(const QByteArray &answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue providers = document.object().value(u"providers");
    if (!providers.isArray())
        return std::nullopt;
    QList<Entry> entries;
    for (const QJsonValue &element : providers.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        if (std::optional<Entry> entry = entryFrom(element.toObject()))
            entries.append(std::move(*entry));
    }
    return entries;
}

QList<Entry> IntegrationsCatalog::ordered(const QList<Entry> &entries)
{
    QList<Entry> unique;
    for (const Entry &entry : entries) {
        const auto same = std::find_if(unique.begin(), unique.end(), [&](const Entry &e) { return e.id == entry.id; });
        if (same != unique.end())
            *same = entry;
        else
            unique.append(entry);
    }
    QList<Entry> result;
    for (const QString &id : compiledIds()) {
        const auto found = std::find_if(unique.begin(), unique.end(), [&](const Entry &e) { return e.id == id; });
        if (found != unique.end())
            result.append(*found);
    }
    QList<Entry> rest;
    for (const Entry &entry : unique) {
        if (!compiledIds().contains(entry.id))
            rest.append(entry);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rest.begin(), rest.end(), [&](const Entry &a, const Entry &b) {
        const int byName = collator.compare(a.displayName, b.displayName);
        if (byName != 0)
            return byName < 0;
        return a.id < b.id;
    });
    result.append(rest);
    return result;
}

std::optional<QString> IntegrationsCatalog::normalizedHex(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = trimBlanks(value.toString());
    if (text.size() != 7 || text[0] != QLatin1Char('#'))
        return std::nullopt;
    for (qsizetype i = 1; i < 7; ++i) {
        const QChar c = text[i];
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return std::nullopt;
    }
    return text.toUpper();
}

quint32 IntegrationsCatalog::color(const QString &hex)
{
    const QString normal = normalizedHex(QJsonValue(hex)).value_or(fallbackColorHex);
    return normal.mid(1).toUInt(nullptr, 16);
}

QString IntegrationsCatalog::defaultDisplayName(const QString &id)
{
    QStringList words;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty())
            words.append(current.left(1).toUpper() + current.mid(1));
        current.clear();
    };
    for (const QChar c : id) {
        if (c == QLatin1Char('-') || c == QLatin1Char('_'))
            flush();
        else
            current.append(c);
    }
    flush();
    return words.join(QLatin1Char(' '));
}

// ------------------------------------------------------------------------------------------------

struct IntegrationsCatalogStore::Flight
{
    Completion<bool> done;
};

namespace {

QCoro::Task<QByteArray> fetchFromClient()
{
    QByteArray body = co_await IntegrationsClient::shared().fetchCatalogData();
    co_return body;
}

} // namespace

IntegrationsCatalogStore::IntegrationsCatalogStore(Defaults &defaults, Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_fetch(std::move(fetch))
{
    std::optional<QList<IntegrationsCatalog::Entry>> stored;
    if (const std::optional<QByteArray> bytes = m_defaults.data(IntegrationsCatalog::defaultsKey))
        stored = IntegrationsCatalog::decode(*bytes);
    m_entries = IntegrationsCatalog::ordered(stored && !stored->isEmpty() ? *stored : IntegrationsCatalog::fallback());
}

IntegrationsCatalogStore::~IntegrationsCatalogStore()
{
    if (m_inFlight)
        m_inFlight->done.complete(false);
}

IntegrationsCatalogStore *IntegrationsCatalogStore::makeDefault()
{
    return new IntegrationsCatalogStore(Defaults::shared(), &fetchFromClient);
}

IntegrationsCatalogStore &IntegrationsCatalogStore::shared()
{
    return SharedInstance<IntegrationsCatalogStore>::get();
}

QCoro::Task<void> IntegrationsCatalogStore::refresh()
{
    if (m_inFlight) {
        const std::shared_ptr<Flight> flight = m_inFlight;
        co_await flight->done.wait();
        co_return;
    }
    const std::shared_ptr<Flight> flight = std::make_shared<Flight>();
    m_inFlight = flight;
    const QPointer<IntegrationsCatalogStore> self(this);
    std::optional<QByteArray> answer;
    try {
        QByteArray body = co_await m_fetch();
        answer = std::move(body);
    } catch (...) {
        // Every failure is dropped: the entries and the stored copy stay.
    }
    if (self) {
        const std::optional<QList<IntegrationsCatalog::Entry>> decoded
            = answer ? IntegrationsCatalog::decode(*answer) : std::nullopt;
        if (decoded && !decoded->isEmpty()) {
            m_defaults.setData(IntegrationsCatalog::defaultsKey, *answer);
            m_defaults.sync();
            m_entries = IntegrationsCatalog::ordered(*decoded);
            m_loadedFromServer = true;
            Q_EMIT changed();
        }
        m_inFlight.reset();
    }
    flight->done.complete(true);
}

} // namespace quillstead
