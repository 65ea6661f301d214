/*
 * Routes each keychain call to the installed item layer, evens out its results and logs failures.
 * Above these single-keychain calls, the "current" functions decide which keychain to use:
 * readCurrentState hands the real operations to readCurrentCore, which picks the value and moves a
 * login item over where it can. The installed layer is one atomic pointer shared by the whole
 * process. While it is null, calls end in the unavailable layer and fail with its status.
 */
#include "core/Services/Keychain/KeychainBackend.h"

#include "core/Services/Diagnostics/Logger.h"

#include <atomic>

namespace quillstead {

namespace {

UnavailableKeychainItems g_unavailable;
std::atomic<KeychainItems *> g_items{nullptr};

const char *flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

namespace KeychainBackend {

// The pointer is loaded once into a local, so a setItems(nullptr) on another thread cannot come
// between the test and the dereference.
KeychainItems &items()
{
    KeychainItems *installed = g_items.load();
    return installed ? *installed : g_unavailable;
}

// Swaps the pointer without waiting for calls already running in the old layer, so the old object
// must outlive them.
void setItems(KeychainItems *items)
{
    g_items.store(items);
}

bool dataProtectionAvailable()
{
    return items().dataProtectionAvailable();
}

bool persists()
{
    return items().persists();
}

// Callers can rely on three clear results: an error never carries itemNotFound, and found never
// carries null bytes. A value of zero length that is not null stays found.
ReadOutcome readOutcome(const QString &service, const QString &account, bool dataProtection)
{
    ReadOutcome outcome = items().readOutcome(service, account, dataProtection);
    if (outcome.kind == ReadOutcome::Kind::error && outcome.status == KeychainStatus::itemNotFound)
        return ReadOutcome::notFound();
    if (outcome.kind == ReadOutcome::Kind::found && outcome.bytes.isNull())
        return ReadOutcome::error(KeychainStatus::internalError); // a success without bytes; not logged
    if (outcome.kind == ReadOutcome::Kind::error) {
        qCCritical(Log::keychain, "read FAILED status=%d service=%s account=%s dataProtection=%s", outcome.status,
                   qUtf8Printable(service), qUtf8Printable(account), flag(dataProtection));
    }
    return outcome;
}

// A miss and a failure both give none here; a caller that must tell them apart needs
// readOutcome().
std::optional<QByteArray> read(const QString &service, const QString &account, bool dataProtection)
{
    ReadOutcome outcome = readOutcome(service, account, dataProtection);
    if (outcome.kind != ReadOutcome::Kind::found)
        return std::nullopt;
    return std::move(outcome.bytes);
}

bool write(const QString &service, const QString &account, const QByteArray &data, bool dataProtection)
{
    return writeStatus(service, account, data, dataProtection) == 0;
}

qint32 writeStatus(const QString &service, const QString &account, const QByteArray &data, bool dataProtection)
{
    const qint32 status = items().write(service, account, data, dataProtection);
    if (status != 0) {
        qCCritical(Log::keychain, "write failed status=%d service=%s account=%s", status, qUtf8Printable(service),
                   qUtf8Printable(account));
    }
    return status;
}

void deleteItem(const QString &service, const std::optional<QString> &account, bool dataProtection)
{
    deleteItemStatus(service, account, dataProtection);
}

qint32 deleteItemStatus(const QString &service, const std::optional<QString> &account, bool dataProtection)
{
    const qint32 status = items().remove(service, account, dataProtection);
    // An item that was already gone counts as removed, so a delete can be repeated without an
    // error.
    if (status == 0 || status == KeychainStatus::itemNotFound)
        return 0;
    qCCritical(Log::keychain, "delete FAILED status=%d service=%s account=%s dataProtection=%s", status,
               qUtf8Printable(service), account ? qUtf8Printable(*account) : "<all>", flag(dataProtection));
    return status;
}

CurrentRead readCurrentCore(bool dataProtectionAvailable, const std::function<ReadOutcome(bool)> &read,
                            const std::function<bool(const QByteArray &)> &writeDataProtection,
                            const std::function<bool(const QByteArray &)> &writeLogin,
                            const std::function<void()> &deleteLogin)
{
    using Kind = ReadOutcome::Kind;
    // With one keychain in use there is nowhere to move an item, so nothing is written or deleted
    // on this path.
    if (!dataProtectionAvailable) {
        const ReadOutcome login = read(false);
        switch (login.kind) {
        case Kind::found:
            return {login.bytes, ReadSource::login, false};
        case Kind::notFound:
            return {std::nullopt, ReadSource::miss, false};
        case Kind::error:
            break;
        }
        return {std::nullopt, ReadSource::unavailable, false, login.status};
    }

    const ReadOutcome dp = read(true);
    if (dp.kind == Kind::found)
        return {dp.bytes, ReadSource::dataProtection, false};

    // Asked even when the data-protection read failed, so a value held by the login keychain can
    // still be served.
    const ReadOutcome login = read(false);
    if (login.kind == Kind::found) {
        if (dp.kind == Kind::error) // the data-protection keychain failed: move nothing
            return {login.bytes, ReadSource::loginFallback, false};
        // Heal: the login copy goes first, so a value never exists twice for long; only a failed
        // data-protection write puts it back.
        deleteLogin();
        // login.bytes holds the value in memory through the move and is returned whatever the
        // writes do. If this write succeeds, healed is true and the login copy stays gone; if it
        // fails, the value goes back to the login keychain and healed is false.
        const bool healed = writeDataProtection(login.bytes);
        if (!healed)
            writeLogin(login.bytes);
        return {login.bytes, ReadSource::loginFallback, healed};
    }
    // A miss needs a plain "not there" from both keychains. If either one failed, the item may
    // still exist, so the result is unavailable.
    if (dp.kind == Kind::notFound && login.kind == Kind::notFound)
        return {std::nullopt, ReadSource::miss, false};
    // The login failure wins when both failed. With data protection at -25308 and login notFound,
    // the status is -25308.
    return {std::nullopt, ReadSource::unavailable, false, login.kind == Kind::error ? login.status : dp.status};
}

CurrentState readCurrentState(const QString &service, const QString &account)
{
    // The lambdas capture by reference, which holds because readCurrentCore calls them before it
    // returns and keeps none of them.
    const CurrentRead result = readCurrentCore(
        dataProtectionAvailable(), [&](bool dp) { return readOutcome(service, account, dp); },
        [&](const QByteArray &data) { return write(service, account, data, true); },
        [&](const QByteArray &data) { return write(service, account, data, false); },
        [&] { deleteItem(service, account, false); });
    if (result.source == ReadSource::loginFallback) {
        qCWarning(Log::keychain, "read service=%s account=%s source=login-fallback healed=%s", qUtf8Printable(service),
                  qUtf8Printable(account), flag(result.healed));
    } else {
        qCWarning(Log::keychain, "read service=%s account=%s source=%s", qUtf8Printable(service),
                  qUtf8Printable(account), qUtf8Printable(rawValue(result.source)));
    }
    return {result.data, result.source, result.status};
}

std::optional<QByteArray> readCurrent(const QString &service, const QString &account)
{
    return readCurrentState(service, account).data;
}

bool writeCurrent(const QString &service, const QString &account, const QByteArray &data)
{
    return write(service, account, data, dataProtectionAvailable());
}

// Both removals run before a status is chosen, so a failure in the first does not spare the login
// copy. A login copy left behind would be moved back into the data-protection keychain by the next
// readCurrentState.
qint32 deleteCurrent(const QString &service, const std::optional<QString> &account)
{
    const qint32 dataProtection = dataProtectionAvailable() ? deleteItemStatus(service, account, true) : 0;
    const qint32 login = deleteItemStatus(service, account, false);
    return dataProtection != 0 ? dataProtection : login;
}

void migrateLoginItems(const QString &)
{
    // Listing a service's items is not possible through the Secret Service layer, and with no
    // data-protection keychain there is nowhere to move them: nothing to do.
}

} // namespace KeychainBackend

} // namespace quillstead
