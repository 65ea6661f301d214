#pragma once

// Which stored contacts the user exchanged iMessages with in the last 30 days, to favour them when a
// name is resolved on "imessage". The handles come from the Messages database (read only); they and
// the contact ids they map to are kept for 60 seconds after a read that found any.

#include <QMutex>
#include <QSet>
#include <QString>

namespace quillstead {

class ContactMemory;

class IMessageRecency
{
public:
    static constexpr qint64 ttlMs = 60'000;
    static constexpr int maximumHandles = 500;

    // The database at `databasePath`; an empty path takes MessagesDatabase::path() at each read.
    explicit IMessageRecency(QString databasePath = {});

    static IMessageRecency &shared();
    static IMessageRecency *makeDefault();

    // The ids of stored contacts owning a recent handle. Handles are mapped in one pass over the
    // memory (not one lookup per handle) and the ids are cached with the handles.
    QSet<QString> recentContactIds(ContactMemory &memory);
    // Recent handles in lower case, plus each one's digits when it has any.
    QSet<QString> recentAddresses();

    // The contact owning each address, by the memory's address rule on "imessage": a phone number
    // (no "@", more than 6 digits) by its last ten digits, anything else exactly.
    static QSet<QString> mapToContactIds(const QSet<QString> &addresses, ContactMemory &memory);

private:
    QSet<QString> readAddressesLocked();
    QString databasePath() const;

    QString m_databasePath;
    QMutex m_mutex;
    QSet<QString> m_cachedAddresses;
    qint64 m_cachedAtMs = 0;
    bool m_hasRead = false;
    // The ids of `m_cachedAddresses` in the memory they were mapped with.
    const ContactMemory *m_idsMemory = nullptr;
    QSet<QString> m_cachedIds;
};

} // namespace quillstead
