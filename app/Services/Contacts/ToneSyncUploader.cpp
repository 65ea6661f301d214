#include "app/Services/Contacts/ToneSyncUploader.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/TypedstreamDecoder.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/ContactsApiRoute.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Messages/MessagesDatabase.h"

#include <QScopeGuard>

namespace quillstead {

namespace {

const char *const outboundQuery = "SELECT m.ROWID, h.id, m.date, m.text, m.attributedBody\n"
                                  "FROM message m\n"
                                  "LEFT JOIN handle h ON m.handle_id = h.ROWID\n"
                                  "WHERE m.is_from_me = 1\n"
                                  "  AND m.ROWID > ?\n"
                                  "  AND m.date > ?\n"
                                  "  AND h.id IS NOT NULL\n"
                                  "  AND COALESCE(m.associated_message_type, 0) = 0\n"
                                  "  AND (m.text IS NOT NULL OR m.attributedBody IS NOT NULL)\n"
                                  "ORDER BY m.ROWID ASC\n"
                                  "LIMIT 5000;";

} // namespace

ToneSyncUploader::ToneSyncUploader(Defaults &defaults, ContactMemory &memory, QString databasePath, BodyDecoder decoder)
    : m_defaults(defaults)
    , m_memory(memory)
    , m_databasePath(std::move(databasePath))
    , m_decoder(std::move(decoder))
{
}

ToneSyncUploader &ToneSyncUploader::shared()
{
    return SharedInstance<ToneSyncUploader>::get();
}

ToneSyncUploader *ToneSyncUploader::makeDefault()
{
    // Bodies kept only in their archived form are read through the typedstream decoder.
    return new ToneSyncUploader(Defaults::shared(), ContactMemory::shared(), {},
                                [](const QByteArray &blob) { return TypedstreamDecoder::decodeText(blob); });
}

QString ToneSyncUploader::databasePath() const
{
    return m_databasePath.isEmpty() ? MessagesDatabase::path() : m_databasePath;
}

bool ToneSyncUploader::consentGranted() const
{
    return m_defaults.boolean(ToneSyncKeys::consent).value_or(false);
}

void ToneSyncUploader::setConsentGranted(bool granted, UserSettingsStore *settings)
{
    m_defaults.set(ToneSyncKeys::consent, granted);
    if (settings)
        detach(settings->setToneConsentEnabled(granted), "ToneSyncUploader::setConsentGranted");
}

bool ToneSyncUploader::inboundConsentGranted() const
{
    return m_defaults.boolean(ToneSyncKeys::inboundConsent).value_or(false);
}

void ToneSyncUploader::setInboundConsentGranted(bool granted)
{
    m_defaults.set(ToneSyncKeys::inboundConsent, granted);
}

QCoro::Task<void> ToneSyncUploader::sync()
{
    if (m_inflight)
        co_return;
    m_inflight = true;
    const auto clear = qScopeGuard([this] { m_inflight = false; });
    co_await run();
}

QCoro::Task<void> ToneSyncUploader::run()
{
    if (!consentGranted()) {
        qCInfo(Log::toneSync, "ToneSyncUploader::sync: consent not granted — skipping");
        co_return;
    }
    const BackendRoute route = contactsApiRoute(BackendToken::identity);
    const auto base = BackendCall::baseOf(route);
    if (!base || AppConfig::isPlaceholder(*base)) {
        qCInfo(Log::toneSync, "ToneSyncUploader::sync: CONTACTS_API_BASE_URL not configured");
        co_return;
    }
    const QString path = databasePath();
    if (!MessagesDatabase::isReadable(path)) {
        qCInfo(Log::toneSync, "ToneSyncUploader::sync: chat.db not readable (no FDA) — skipping");
        co_return;
    }
    const qint64 storedMark = m_defaults.integer(ToneSyncKeys::lastRowid).value_or(0);
    const qint64 cutoff = Clock::shared().now().toSecsSinceEpoch() - ToneSyncRules::lookbackSeconds;
    const auto rows = readOutboundMessages(path, storedMark, cutoff, m_decoder);
    if (!rows) {
        qCCritical(Log::toneSync, "ToneSyncUploader::sync: chat.db read failed");
        co_return;
    }
    ContactMemory &memory = m_memory;
    const ToneSyncRules::Selection selection = ToneSyncRules::select(
        *rows,
        [&memory](const QString &address) -> std::optional<QString> {
            const auto contact = memory.contactByAddress(address, QStringLiteral("imessage"));
            return contact ? std::optional<QString>(contact->id) : std::nullopt;
        },
        storedMark);
    const auto storeMark = [this, storedMark, &selection] {
        if (selection.highestRowid > storedMark)
            m_defaults.set(ToneSyncKeys::lastRowid, selection.highestRowid);
    };
    if (selection.entries.isEmpty()) {
        storeMark();
        qCInfo(Log::toneSync, "ToneSyncUploader::sync: no new outbound messages to upload");
        co_return;
    }
    const auto token = co_await BackendCall::token(route);
    if (!token) {
        qCCritical(Log::toneSync, "ToneSyncUploader::sync: no valid id token");
        co_return;
    }
    if (!BackendCall::endpoint(route, *base, QStringLiteral("/v1/tone/ingest"))) {
        qCCritical(Log::toneSync, "ToneSyncUploader::sync: invalid URL");
        co_return;
    }

    qsizetype uploaded = 0;
    for (qsizetype from = 0; from < selection.entries.size(); from += ToneSyncRules::batchSize) {
        BackendRequest request;
        request.method = "POST";
        request.path = BackendPath("/v1/tone/ingest");
        request.jsonBody = ToneSyncRules::batchBody(selection.entries, from, ToneSyncRules::batchSize);
        HttpResponse response;
        try {
            response = co_await BackendCall::send(route, request);
        } catch (const std::exception &error) {
            qCCritical(Log::toneSync, "ToneSyncUploader::sync: network failure — %s", error.what());
            co_return;
        }
        if (response.status < 200 || response.status > 299) {
            qCCritical(Log::toneSync, "ToneSyncUploader::sync: HTTP %d body=%s", response.status,
                       qUtf8Printable(QString::fromUtf8(response.body)));
            co_return;
        }
        uploaded += std::min<qsizetype>(ToneSyncRules::batchSize, selection.entries.size() - from);
    }
    storeMark();
    qCInfo(Log::toneSync, "ToneSyncUploader::sync: done — uploaded %lld tone messages across %d recipients",
           qlonglong(uploaded), selection.recipients);
}

std::optional<QList<ToneSyncRules::OutboundRow>> ToneSyncUploader::readOutboundMessages(const QString &path,
                                                                                        qint64 afterRowid,
                                                                                        qint64 cutoffSeconds,
                                                                                        const BodyDecoder &decoder)
{
    auto db = MessagesDatabaseConnection::open(path);
    if (!db)
        return std::nullopt;
    auto statement = db->prepare(outboundQuery);
    if (!statement)
        return std::nullopt;
    statement->bind(1, afterRowid);
    statement->bind(2, MessagesDatabase::dateValue(QDateTime::fromSecsSinceEpoch(cutoffSeconds, Qt::UTC)));
    QList<ToneSyncRules::OutboundRow> rows;
    while (statement->next()) {
        const auto handle = statement->text(1);
        if (!handle)
            continue;
        QString text = statement->text(3).value_or(QString());
        if (text.isEmpty()) {
            const QByteArray body = statement->blob(4);
            if (!body.isEmpty() && decoder)
                text = decoder(body).value_or(QString());
        }
        if (text.isEmpty())
            continue;
        const QDateTime sent = MessagesDatabase::moment(statement->integer(2));
        rows.append({statement->integer(0), *handle, sent.toString(Qt::ISODate), text});
    }
    return rows;
}

} // namespace quillstead
