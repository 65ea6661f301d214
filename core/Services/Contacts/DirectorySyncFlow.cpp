/*
 * Runs a provider's directory feed for its connected accounts and then has the roster uploaded.
 * kick wraps a sync in uploadAfter, which turns a sync error into a debug line and uploads after a
 * success. syncAll gets its targets from the integrations status and awaits syncOneAccount for
 * them one after another, so one account's failure does not stop the next. syncOneAccount fetches
 * the token for Slack and Google, hands Microsoft the credential source instead, and builds a feed
 * object for that one run.
 */
#include "core/Services/Contacts/DirectorySyncFlow.h"

#include "core/Services/Contacts/GoogleDirectorySync.h"
#include "core/Services/Contacts/SlackDirectorySync.h"
#include "core/Services/Diagnostics/Logger.h"

#include <exception>
#include <utility>

namespace quillstead {

namespace {

// An exception_ptr can only be looked into by throwing it again, so the handlers choose the text.
// The pointer must not be null.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DirectorySyncError &failure) {
        return failure.description();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

DirectoryAccountTarget DirectoryAccountTarget::of(const DirectoryAccountStatus &account)
{
    DirectoryAccountTarget target;
    // With key "k1", a primary or legacy account gets selector "k1" and no storage key; another
    // account gets "k1" for both. An empty key leaves both absent, which equals the default target
    // used for the primary account.
    if (!account.accountKey.isEmpty()) {
        target.selector = account.accountKey;
        if (!account.primary && !account.legacyNamespace)
            target.storageKey = account.accountKey;
    }
    return target;
}

DirectorySyncFlow::DirectorySyncFlow(Sources sources)
    : m_sources(std::move(sources))
{
}

QCoro::Task<QList<DirectoryAccountTarget>> DirectorySyncFlow::accountsForDirectorySync(DirectorySyncProvider provider)
{
    std::optional<DirectoryStatus> status;
    try {
        DirectoryStatus read = co_await m_sources.status(provider);
        status = std::move(read);
    } catch (...) {
        // The primary account is still tried.
        co_return QList<DirectoryAccountTarget>{DirectoryAccountTarget{}};
    }
    QList<DirectoryAccountTarget> targets;
    for (const DirectoryAccountStatus &account : status->accounts) {
        if (account.status == QLatin1String("active") && !account.reauthRequired)
            targets.append(DirectoryAccountTarget::of(account));
    }
    // Accounts that are listed but inactive or waiting for re-authorisation also lead here: while
    // the provider is connected, the primary account is still tried.
    if (targets.isEmpty() && status->connected)
        targets.append(DirectoryAccountTarget{});
    co_return targets;
}

QCoro::Task<void> DirectorySyncFlow::syncOneAccount(DirectorySyncProvider provider, DirectoryAccountTarget target)
{
    ContactMemory &memory = *m_sources.memory;
    switch (provider) {
    case DirectorySyncProvider::slack: {
        const QString token = co_await m_sources.slackToken(target.selector);
        SlackDirectorySync sync(memory, m_sources.slackBase);
        const int count = co_await sync.sync(token, target.storageKey);
        qCInfo(Log::contacts, "Slack directory sync: %d contacts", count);
        break;
    }
    case DirectorySyncProvider::google: {
        const QString token = co_await m_sources.googleToken(target.selector);
        GoogleDirectorySync sync(memory, m_sources.googlePeopleBase);
        const int count = co_await sync.sync(token, target.storageKey);
        qCInfo(Log::contacts, "Google directory sync: %d contacts", count);
        break;
    }
    case DirectorySyncProvider::microsoft: {
        // The storage key picks the credential; the selector is not used.
        MicrosoftDirectorySync sync(memory, m_sources.graphBase, m_sources.microsoftCredential);
        const int count = co_await sync.sync(target.storageKey);
        qCInfo(Log::contacts, "Microsoft directory sync: %d contacts", count);
        break;
    }
    }
}

QCoro::Task<void> DirectorySyncFlow::syncAll(DirectorySyncProvider provider)
{
    const QList<DirectoryAccountTarget> targets = co_await accountsForDirectorySync(provider);
    if (targets.isEmpty())
        throw DirectorySyncError(provider, DirectorySyncError::Kind::noAccount);
    int synced = 0;
    std::exception_ptr lastError;
    for (const DirectoryAccountTarget &target : targets) {
        try {
            co_await syncOneAccount(provider, target);
            ++synced;
        } catch (...) {
            // current_exception keeps the error alive after the handler ends; a later failure
            // replaces it.
            lastError = std::current_exception();
        }
    }
    // With three accounts, one success and two failures return normally, so kick goes on to the
    // upload; three failures throw the third error.
    if (synced == 0 && lastError)
        std::rethrow_exception(lastError);
}

QCoro::Task<void> DirectorySyncFlow::kick(DirectorySyncProvider provider)
{
    co_await uploadAfter(syncAll(provider), provider, "directory sync");
}

QCoro::Task<void> DirectorySyncFlow::kick(DirectorySyncProvider provider, DirectoryAccountTarget target)
{
    co_await uploadAfter(syncOneAccount(provider, std::move(target)), provider, "account directory sync");
}

QCoro::Task<void> DirectorySyncFlow::uploadAfter(QCoro::Task<void> sync, DirectorySyncProvider provider,
                                                 const char *what)
{
    std::exception_ptr failure;
    try {
        // An exception thrown inside the sync coroutine surfaces at this co_await, not where kick
        // created the task, so the try belongs here.
        co_await std::move(sync);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCDebug(Log::contacts, "%s %s skipped: %s", qUtf8Printable(directoryProviderName(provider)), what,
                qUtf8Printable(describe(failure)));
        co_return;
    }
    // The stored count is not looked at: a sync that ended without an error leads here even if it
    // stored no rows.
    co_await m_sources.uploadRoster();
}

} // namespace quillstead
