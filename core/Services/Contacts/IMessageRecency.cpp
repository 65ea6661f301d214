#include "core/Services/Contacts/IMessageRecency.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Messages/MessagesDatabase.h"

#include <QHash>
#include <QMutexLocker>

namespace quillstead {

namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isNumber())
            digits.append(c);
    return digits;
}

// The stored address as the memory's phone lookup compares it: without blanks, hyphens,
// parentheses, plus signs and full stops.
QString strippedAddress(QString address)
{
    for (const QChar c : {u' ', u'-', u'(', u')', u'+', u'.'})
        address.remove(c);
    return address;
}

constexpr qsizetype shortestPhoneDigits = 7;
constexpr qsizetype comparedPhoneDigits = 10;

} // namespace

IMessageRecency::IMessageRecency(QString databasePath)
    : m_databasePath(std::move(databasePath))
{
}

IMessageRecency &IMessageRecency::shared()
{
    return SharedInstance<IMessageRecency>::get();
}

IMessageRecency *IMessageRecency::makeDefault()
{
    return new IMessageRecency();
}

QString IMessageRecency::databasePath() const
{
    return m_databasePath.isEmpty() ? MessagesDatabase::path() : m_databasePath;
}

QSet<QString> IMessageRecency::recentContactIds(ContactMemory &memory)
{
    QSet<QString> addresses;
    {
        QMutexLocker locker(&m_mutex);
        addresses = readAddressesLocked();
        if (addresses.isEmpty())
            return {};
        if (m_idsMemory == &memory)
            return m_cachedIds;
    }
    // The memory is read with the lock released, so the two are never held together.
    QSet<QString> ids = mapToContactIds(addresses, memory);
    QMutexLocker locker(&m_mutex);
    if (m_cachedAddresses == addresses) {
        m_idsMemory = &memory;
        m_cachedIds = ids;
    }
    return ids;
}

QSet<QString> IMessageRecency::recentAddresses()
{
    QMutexLocker locker(&m_mutex);
    return readAddressesLocked();
}

QSet<QString> IMessageRecency::readAddressesLocked()
{
    const qint64 nowMs = Clock::shared().monotonicMs();
    if (m_hasRead && nowMs - m_cachedAtMs < ttlMs && !m_cachedAddresses.isEmpty())
        return m_cachedAddresses;

    const QString path = databasePath();
    if (!MessagesDatabase::isReadable(path)) {
        qCDebug(Log::contacts, "recentAddresses: chat.db unreadable — Full Disk Access not granted");
        m_cachedAddresses.clear();
        m_cachedIds.clear();
        m_idsMemory = nullptr;
        m_cachedAtMs = nowMs;
        m_hasRead = true;
        return {};
    }
    int rc = 0;
    auto db = MessagesDatabaseConnection::open(path, &rc);
    if (!db) {
        qCDebug(Log::contacts, "recentAddresses: chat.db open failed rc=%d", rc);
        return {};
    }
    auto statement = db->prepare("SELECT DISTINCT h.id\n"
                                 "FROM handle h\n"
                                 "JOIN chat_handle_join chj ON chj.handle_id = h.ROWID\n"
                                 "JOIN chat_message_join cmj ON cmj.chat_id = chj.chat_id\n"
                                 "JOIN message m ON m.ROWID = cmj.message_id\n"
                                 "WHERE m.date > ?\n"
                                 "LIMIT 500;");
    if (!statement) {
        qCDebug(Log::contacts, "recentAddresses: chat.db prepare failed — schema may have changed");
        return {};
    }
    statement->bind(1, MessagesDatabase::dateValue(Clock::shared().now().addSecs(-30 * 86400)));
    QSet<QString> addresses;
    while (statement->next()) {
        const auto handle = statement->text(0);
        if (!handle)
            continue;
        const QString lowered = handle->toLower();
        addresses.insert(lowered);
        if (const QString digits = digitsOf(lowered); !digits.isEmpty())
            addresses.insert(digits);
    }
    m_cachedAddresses = addresses;
    m_cachedIds.clear();
    m_idsMemory = nullptr;
    m_cachedAtMs = nowMs;
    m_hasRead = true;
    qCDebug(Log::contacts, "recentAddresses: iMessage recents loaded — %lld addresses", qlonglong(addresses.size()));
    return addresses;
}

QSet<QString> IMessageRecency::mapToContactIds(const QSet<QString> &addresses, ContactMemory &memory)
{
    if (addresses.isEmpty())
        return {};
    // One read of the table; each contact is indexed by its exact iMessage address and by the
    // endings of its stripped address that a phone lookup could ask for (7 to 10 digits).
    const auto roster = memory.roster();
    QHash<QString, QString> byExactAddress;
    QHash<QString, QString> byPhoneEnding;
    for (const auto &contact : roster.contacts) {
        if (!contact.imessageAddress)
            continue;
        if (!byExactAddress.contains(*contact.imessageAddress))
            byExactAddress.insert(*contact.imessageAddress, contact.id);
        const QString stripped = strippedAddress(*contact.imessageAddress);
        for (qsizetype length = shortestPhoneDigits; length <= comparedPhoneDigits && length <= stripped.size();
             ++length)
            if (const QString ending = stripped.right(length); !byPhoneEnding.contains(ending))
                byPhoneEnding.insert(ending, contact.id);
    }
    QSet<QString> ids;
    for (const QString &address : addresses) {
        const QString digits = digitsOf(address);
        const bool phone = !address.contains(QLatin1Char('@')) && digits.size() >= shortestPhoneDigits;
        const auto &index = phone ? byPhoneEnding : byExactAddress;
        const auto found = index.constFind(phone ? digits.right(comparedPhoneDigits) : address);
        if (found != index.constEnd())
            ids.insert(*found);
    }
    return ids;
}

} // namespace quillstead
