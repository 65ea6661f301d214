#pragma once

#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/DirectorySync.h"
#include "core/Services/Contacts/MicrosoftDirectorySync.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

// One connected account as the integrations status lists it.
struct DirectoryAccountStatus
{
    QString accountKey;
    bool primary = false;
    QString status; // "active" for a usable account
    bool reauthRequired = false;
    bool legacyNamespace = false;
};

struct DirectoryStatus
{
    bool connected = false;
    QList<DirectoryAccountStatus> accounts;
};

// Which credential a sync uses (`selector`; absent: the primary account) and under which key its
// rows are stored (`storageKey`; absent for the primary and legacy accounts).
struct DirectoryAccountTarget
{
    std::optional<QString> selector;
    std::optional<QString> storageKey;

    bool operator==(const DirectoryAccountTarget &) const = default;

    static DirectoryAccountTarget of(const DirectoryAccountStatus &account);
};

// Fills the contact memory from every usable account of a provider, one account after another,
// and uploads the roster when at least one account synced. Started, never scheduled; it keeps no
// state between runs. Main thread.
class DirectorySyncFlow
{
public:
    // What the flow reaches outside itself; the application passes the live services.
    struct Sources
    {
        ContactMemory *memory = nullptr;
        // Throws when the status cannot be read.
        std::function<QCoro::Task<DirectoryStatus>(DirectorySyncProvider)> status;
        std::function<QCoro::Task<QString>(std::optional<QString> selector)> slackToken;
        std::function<QCoro::Task<QString>(std::optional<QString> selector)> googleToken;
        MicrosoftDirectorySync::CredentialSource microsoftCredential;
        std::function<QCoro::Task<void>()> uploadRoster;
        QString slackBase;
        QString googlePeopleBase;
        QString graphBase;
    };

    explicit DirectorySyncFlow(Sources sources);

    // Every usable account; throws the last account's error when none synced, and noAccount when
    // the provider lists none and is not connected.
    QCoro::Task<void> syncAll(DirectorySyncProvider provider);
    // One account's token and directory; its errors propagate unchanged.
    QCoro::Task<void> syncOneAccount(DirectorySyncProvider provider, DirectoryAccountTarget target);
    // Active accounts not waiting for re-authorisation; the primary account alone when the status
    // cannot be read or lists none while connected; nothing when not connected. Never throws.
    QCoro::Task<QList<DirectoryAccountTarget>> accountsForDirectorySync(DirectorySyncProvider provider);

    // syncAll, then the roster upload when it succeeded; failures are logged. Never throws.
    QCoro::Task<void> kick(DirectorySyncProvider provider);
    // One account, then the roster upload when it succeeded. Never throws.
    QCoro::Task<void> kick(DirectorySyncProvider provider, DirectoryAccountTarget target);

private:
    QCoro::Task<void> uploadAfter(QCoro::Task<void> sync, DirectorySyncProvider provider, const char *what);

    Sources m_sources;
};

} // namespace quillstead
