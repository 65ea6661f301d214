#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

// The "keychain" log of the token store and the keychain layer.
namespace KeychainStatus {
inline constexpr qint32 itemNotFound = -25300;
// Reported by the layer itself when a successful read returned no bytes.
inline constexpr qint32 internalError = -67671;
// The ways a keyring fails that the person is told apart (KeychainCondition): locked and nobody
// unlocked it; no collection to keep items in; no answer within the time limit.
inline constexpr qint32 locked = -25308;
inline constexpr qint32 noKeyring = -25294;
inline constexpr qint32 notAnswering = -25297;
} // namespace KeychainStatus

// The result of one item read in one keychain.
struct ReadOutcome
{
    enum class Kind { found, error, notFound };
    Kind kind = Kind::notFound;
    QByteArray bytes;  // found
    qint32 status = 0; // error; never itemNotFound

    static ReadOutcome found(QByteArray bytes) { return {Kind::found, std::move(bytes), 0}; }
    static ReadOutcome error(qint32 status) { return {Kind::error, {}, status}; }
    static ReadOutcome notFound() { return {}; }
    bool operator==(const ReadOutcome &) const = default;
};

// Where a current read found its value; the raw values appear in logs.
enum class ReadSource { dataProtection, loginFallback, login, miss, unavailable };

template <>
struct WireEnumTraits<ReadSource>
{
    static constexpr std::string_view typeName = "ReadSource";
    static constexpr std::array cases{
        std::pair{ReadSource::dataProtection, std::string_view("data-protection")},
        std::pair{ReadSource::loginFallback, std::string_view("login-fallback")},
        std::pair{ReadSource::login, std::string_view("login")},
        std::pair{ReadSource::miss, std::string_view("miss")},
        std::pair{ReadSource::unavailable, std::string_view("unavailable")},
    };
};

// The platform's secret storage as the keychain layer sees it: generic items named by a service and
// an account, in two keychains (the data-protection one, selected by the flag, and the login one).
// The Linux implementation (platform/Keychain) has only the second, over the Secret Service; the
// in-memory one serves tests and runs without a Secret Service. Implementations are thread-safe.
class KeychainItems
{
public:
    virtual ~KeychainItems() = default;

    // itemNotFound becomes notFound; other failures error(status).
    virtual ReadOutcome readOutcome(const QString &service, const QString &account, bool dataProtection) = 0;
    // Updates the item in place or adds it; 0 on success, else the failure's status.
    virtual qint32 write(const QString &service, const QString &account, const QByteArray &data, bool dataProtection)
        = 0;
    // Without an account every item of the service goes. 0 on success, itemNotFound when there was
    // nothing to remove, else the failure's status.
    virtual qint32 remove(const QString &service, const std::optional<QString> &account, bool dataProtection) = 0;
    // Whether the data-protection keychain can be written; fixed for the life of the process.
    virtual bool dataProtectionAvailable() = 0;
    // Whether what is written now can be read by a later run. Keys that seal files must not be made
    // in a keychain that forgets them when the process ends.
    virtual bool persists() = 0;
};

// An item layer with nothing behind it: every operation fails honestly. Installed until the
// application installs the platform's layer, so tokens never land anywhere by accident.
class UnavailableKeychainItems final : public KeychainItems
{
public:
    static constexpr qint32 status = -25291; // "no keychain available"
    ReadOutcome readOutcome(const QString &, const QString &, bool) override { return ReadOutcome::error(status); }
    qint32 write(const QString &, const QString &, const QByteArray &, bool) override { return status; }
    qint32 remove(const QString &, const std::optional<QString> &, bool) override { return status; }
    bool dataProtectionAvailable() override { return false; }
    bool persists() override { return false; }
};

// The keychain layer over the installed item layer: every function is synchronous, never throws and
// logs its failures under "keychain". Used by the token store and the chat key store.
namespace KeychainBackend {

// The installed item layer; the application installs the platform's at start, tests their own.
KeychainItems &items();
// nullptr restores the unavailable layer. Not owned.
void setItems(KeychainItems *items);

bool dataProtectionAvailable();
bool persists();

ReadOutcome readOutcome(const QString &service, const QString &account, bool dataProtection);
std::optional<QByteArray> read(const QString &service, const QString &account, bool dataProtection);
bool write(const QString &service, const QString &account, const QByteArray &data, bool dataProtection);
// As write(), with the failure's status (0 on success).
qint32 writeStatus(const QString &service, const QString &account, const QByteArray &data, bool dataProtection);
void deleteItem(const QString &service, const std::optional<QString> &account, bool dataProtection);
// As deleteItem(), with the failure's status (0 also when there was nothing to remove).
qint32 deleteItemStatus(const QString &service, const std::optional<QString> &account, bool dataProtection);

struct CurrentRead
{
    std::optional<QByteArray> data;
    ReadSource source = ReadSource::miss;
    bool healed = false;
    qint32 status = 0; // unavailable: the failure's status
    bool operator==(const CurrentRead &) const = default;
};

// The read decision, pure: it reaches the keychains only through the operations it is given.
// With data protection in use, an item found only in the login keychain is moved over (healed):
// login delete first, data-protection write second, and a login write again only when that fails.
CurrentRead readCurrentCore(bool dataProtectionAvailable, const std::function<ReadOutcome(bool dataProtection)> &read,
                            const std::function<bool(const QByteArray &)> &writeDataProtection,
                            const std::function<bool(const QByteArray &)> &writeLogin,
                            const std::function<void()> &deleteLogin);

struct CurrentState
{
    std::optional<QByteArray> data;
    ReadSource source = ReadSource::miss;
    qint32 status = 0; // unavailable: the failure's status
};

// The current value wherever it lives; one log line per read, a miss included.
CurrentState readCurrentState(const QString &service, const QString &account);
std::optional<QByteArray> readCurrent(const QString &service, const QString &account);
// Writes the keychain in use only.
bool writeCurrent(const QString &service, const QString &account, const QByteArray &data);
// Removes from both keychains (without an account: every item of the service); the status of the
// first removal that failed, else 0.
qint32 deleteCurrent(const QString &service, const std::optional<QString> &account);
// Moves a service's remaining login items into the data-protection keychain. Without a
// data-protection keychain (always so on Linux) there is nothing to move and it returns at once.
void migrateLoginItems(const QString &service);

} // namespace KeychainBackend

} // namespace quillstead
