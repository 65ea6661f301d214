#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/DirectorySync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillstead {

// One Microsoft work or school account's Graph users into the contact memory with source
// "microsoft": pages of 200, at most 25, written in one batch at the end; disabled users and guests
// are left out; a personal account has no directory and is skipped. A next page is followed only
// on the configured Graph scheme, host and port: the token never goes anywhere else. Main thread.
class MicrosoftDirectorySync
{
public:
    struct Credential
    {
        QString accessToken;
        QString accountType; // "personal" for a personal account
    };
    // The Microsoft token service's credential for an account key (absent: the primary account).
    using CredentialSource = std::function<QCoro::Task<Credential>(std::optional<QString> accountKey)>;

    struct User
    {
        QString id;
        std::optional<QString> displayName;
        std::optional<QString> givenName;
        std::optional<QString> surname;
        std::optional<QString> mail;
        std::optional<QString> userPrincipalName;
        std::optional<QString> jobTitle;
        std::optional<QString> department;
        std::optional<bool> accountEnabled;
        std::optional<QString> userType;
    };
    struct Page
    {
        QList<User> users;
        std::optional<QString> nextLink;
    };

    // `graphBase` is Graph's scheme and host ("https://graph.microsoft.com").
    MicrosoftDirectorySync(ContactMemory &memory, QString graphBase, CredentialSource credentials,
                           CancellationToken cancellation = {});

    // Obtains the account's credential first; its failures propagate unchanged.
    QCoro::Task<int> sync(std::optional<QString> accountKey);
    QCoro::Task<int> sync(QString token, std::optional<QString> accountKey);

    static std::optional<Page> parsePage(const QByteArray &body, QString *error = nullptr);
    static std::optional<ContactMemory::StoredContact> map(const User &user, qint64 now,
                                                           const std::optional<QString> &accountKey);
    // The next page's address when it may be followed: present, parsing as a URL, and on the same
    // scheme, host and port as `base`.
    static std::optional<QUrl> followableNextLink(const std::optional<QString> &nextLink, const QUrl &base);

    static constexpr int maxPages = 25;

private:
    QCoro::Task<Page> fetchPage(QUrl url, QString token);

    ContactMemory &m_memory;
    QString m_base;
    CredentialSource m_credentials;
    CancellationToken m_cancellation;
};

} // namespace quillstead
