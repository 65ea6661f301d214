#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/DirectorySync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// One Google account's People connections (contacts, domain contacts, profiles) into the contact
// memory with source "google": pages of 1,000, at most 50 pages, 100 ms apart, all rows written in
// one batch at the end. A failing page writes nothing of the run. Main thread.
class GoogleDirectorySync
{
public:
    // The People API's record of a person, as far as it is read.
    struct Connection
    {
        std::optional<QString> resourceName;
        QList<std::pair<std::optional<QString>, std::optional<QString>>> sources; // (type, id)
        struct Name
        {
            std::optional<QString> displayName;
            std::optional<QString> givenName;
            std::optional<QString> familyName;
        };
        QList<Name> names;
        QList<std::optional<QString>> emails; // values
        QList<std::optional<QString>> phones; // values
        struct Organization
        {
            std::optional<QString> name;
            std::optional<QString> title;
            std::optional<QString> department;
        };
        QList<Organization> organizations;
    };
    struct Page
    {
        QList<Connection> connections;
        std::optional<QString> nextPageToken;
    };

    // `peopleBase` is the People API's scheme and host ("https://people.googleapis.com").
    GoogleDirectorySync(ContactMemory &memory, QString peopleBase, CancellationToken cancellation = {});

    // The number of rows handed to the memory. Throws DirectorySyncError.
    QCoro::Task<int> sync(QString token, std::optional<QString> accountKey);

    // Nothing when the text is not a page (a value of the wrong JSON type anywhere fails it).
    static std::optional<Page> parsePage(const QByteArray &body, QString *error = nullptr);
    // Nothing for a person with no display name, e-mail address or phone number. A person without
    // a resource name is keyed by a digest of its first e-mail, else phone, else name, so every
    // run finds the same row.
    static std::optional<ContactMemory::StoredContact> map(const Connection &connection, qint64 now,
                                                           const std::optional<QString> &accountKey);
    // The wait before the one repeat of a rate-limited page.
    static std::chrono::milliseconds retryWait(const HttpResponse &response);

    static constexpr int maxPages = 50;

private:
    QCoro::Task<Page> fetchPage(QString token, std::optional<QString> pageToken);

    ContactMemory &m_memory;
    QString m_base;
    CancellationToken m_cancellation;
};

} // namespace quillstead
