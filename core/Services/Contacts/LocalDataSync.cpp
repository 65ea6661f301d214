#include "core/Services/Contacts/LocalDataSync.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Http/BackendCall.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace quillstead {

LocalDataSync::LocalDataSync(QString keyPrefix, QString path, QMessageLogger::CategoryFunction log)
    : m_keyPrefix(std::move(keyPrefix))
    , m_path(std::move(path))
    , m_log(log)
{
}

QString LocalDataSync::sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString LocalDataSync::contentHash(const QStringList &fields)
{
    return sha256Hex(fields.join(QChar(0x1F)).toUtf8());
}

QString LocalDataSync::manifest(QList<std::pair<QString, QString>> pairs)
{
    // UTF-8 bytes order as code points do; UTF-16 units would not (surrogates sort below U+E000).
    QList<std::pair<QByteArray, qsizetype>> keys;
    keys.reserve(pairs.size());
    for (qsizetype i = 0; i < pairs.size(); ++i)
        keys.append({pairs[i].first.normalized(QString::NormalizationForm_C).toUtf8(), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList lines;
    lines.reserve(pairs.size());
    for (const auto &key : keys)
        lines.append(pairs[key.second].first + QLatin1Char(':') + pairs[key.second].second);
    return lines.join(QLatin1Char('\n'));
}

QString LocalDataSync::manifestKey(const QString &scope) const
{
    return m_keyPrefix + QStringLiteral("last_manifest_hash.") + scope;
}

QString LocalDataSync::rosterKey(const QString &scope) const
{
    return m_keyPrefix + QStringLiteral("last_roster_hashes.") + scope;
}

QHash<QString, QString> LocalDataSync::rememberedMap(const QString &scope) const
{
    const QVariant stored = Defaults::shared().value(rosterKey(scope));
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, QString> map;
    const QVariantMap entries = stored.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {}; // not a dictionary of texts: nothing remembered
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

LocalDataSync::Plan LocalDataSync::plan(const QList<LocalDataItem> &items, const QString &scope) const
{
    Plan plan;
    plan.scope = scope;
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(items.size());
    QHash<QString, const LocalDataItem *> byId;
    for (const LocalDataItem &item : items) {
        pairs.append({item.id, item.contentHash});
        if (!plan.current.contains(item.id)) {
            plan.current.insert(item.id, item.contentHash);
            byId.insert(item.id, &item);
        }
    }
    plan.manifestHash = sha256Hex(manifest(std::move(pairs)).toUtf8());
    if (Defaults::shared().string(manifestKey(scope)) == plan.manifestHash) {
        plan.unchanged = true;
        return plan;
    }

    const auto wire = [&plan](const LocalDataItem &item) {
        QJsonObject object = item.wire;
        object.insert(QStringLiteral("content_hash"), plan.current.value(item.id));
        return object;
    };
    plan.body.insert(QStringLiteral("manifest_hash"), plan.manifestHash);
    const QHash<QString, QString> previous = rememberedMap(scope);
    if (previous.isEmpty()) {
        plan.full = true;
        QJsonArray full;
        for (const LocalDataItem &item : items)
            full.append(wire(item));
        plan.body.insert(QStringLiteral("full"), full);
        return plan;
    }
    QJsonArray added;
    QJsonArray modified;
    QJsonArray removed;
    for (auto it = plan.current.cbegin(); it != plan.current.cend(); ++it) {
        const auto before = previous.constFind(it.key());
        if (before == previous.cend())
            added.append(wire(*byId.value(it.key())));
        else if (*before != it.value())
            modified.append(wire(*byId.value(it.key())));
    }
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (!plan.current.contains(it.key()))
            removed.append(it.key());
    }
    plan.added = added.size();
    plan.modified = modified.size();
    plan.removed = removed.size();
    if (!added.isEmpty())
        plan.body.insert(QStringLiteral("added"), added);
    if (!modified.isEmpty())
        plan.body.insert(QStringLiteral("modified"), modified);
    if (!removed.isEmpty())
        plan.body.insert(QStringLiteral("removed"), removed);
    return plan;
}

void LocalDataSync::remember(const Plan &plan) const
{
    QVariantMap map;
    for (auto it = plan.current.cbegin(); it != plan.current.cend(); ++it)
        map.insert(it.key(), it.value());
    Defaults::shared().set(manifestKey(plan.scope), plan.manifestHash);
    Defaults::shared().set(rosterKey(plan.scope), map);
}

QCoro::Task<bool> LocalDataSync::post(QJsonObject body) const
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.jsonContentTypeAlways = true;
    route.timeout = std::chrono::milliseconds(60000);
    BackendRequest request;
    request.method = "POST";
    request.path = BackendPath().literal(m_path);
    request.jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QString path = m_path;
    const QMessageLogger::CategoryFunction log = m_log;
    HttpResponse response;
    try {
        HttpResponse answer = co_await BackendCall::send(std::move(route), std::move(request));
        response = std::move(answer);
    } catch (const BackendError &error) {
        switch (error.failureKind()) {
        case FailureKind::notSignedIn:
            qCCritical(log, "post %s: no valid id token — skipping", qUtf8Printable(path));
            break;
        case FailureKind::notConfigured:
            qCCritical(log, "post %s: CONTACTS_API_BASE_URL not configured or not a URL", qUtf8Printable(path));
            break;
        default:
            qCCritical(log, "post %s: network failure — %s", qUtf8Printable(path),
                       qUtf8Printable(error.failure().message));
            break;
        }
        co_return false;
    }
    if (response.isSuccess())
        co_return true;
    qCCritical(log, "post %s: HTTP %d body=%s", qUtf8Printable(path), response.status,
               qUtf8Printable(QString::fromUtf8(response.body)));
    co_return false;
}

} // namespace quillstead
