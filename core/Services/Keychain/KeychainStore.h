#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace quillstead {

// Names the token services and reads the audience of an identity token.
namespace KeychainScope {

inline const QString legacyService = QStringLiteral("com.quillstead.tokens");

// "com.quillstead.tokens." + the client identifier, unchanged; the legacy service for an empty one.
QString service(const QString &clientId);
// The "aud" claim (a string, or the first element of an array of strings); signature, expiry and
// other claims are not looked at.
std::optional<QString> jwtAudience(const QString &token);
// Whether tokens of the legacy slot were issued for this client.
bool shouldAdoptLegacy(const std::optional<QString> &legacyIdToken, const QString &clientId);

} // namespace KeychainScope

// The token store's cache. `generation` counts changes so callers can memoise values derived from
// the tokens; loading a value from the keychain (populate) is not a change.
struct KeychainValueCache
{
    quint64 generation = 0;
    QHash<QString, QString> values;

    std::optional<QString> value(const QString &key) const;
    void populate(const QString &value, const QString &key);
    void set(const QString &value, const QString &key);
    void remove(const QString &key);
    void removeAll();
    bool operator==(const KeychainValueCache &) const = default;
};

// The keychain gateway of the sign-in tokens: string values under string keys, as items of one
// service scoped by the sign-in client, so builds of different environments never read each other's
// tokens. Every operation is synchronous and serialised (a saved value is visible to the next read
// from any thread); reads are answered from memory after the first keychain read of a key. Once per
// process, before its first keychain access, it migrates older storage (the legacy clear-text file
// and the unscoped legacy slot).
class KeychainStore
{
public:
    struct ReadState
    {
        enum class Kind { found, notFound, unavailable };
        Kind kind = Kind::notFound;
        QString value; // found

        static ReadState found(QString value) { return {Kind::found, std::move(value)}; }
        static ReadState notFound() { return {}; }
        static ReadState unavailable() { return {Kind::unavailable, {}}; }
        bool operator==(const ReadState &) const = default;
    };

    // clientId is used unchanged (no trimming, no placeholder test).
    KeychainStore(QString clientId, QString legacyFilePath);
    KeychainStore(const KeychainStore &) = delete;
    KeychainStore &operator=(const KeychainStore &) = delete;

    // The store of this process: COGNITO_CLIENT_ID as configured, the legacy file in Application Support.
    // Unless a test installed its own through SharedInstance<KeychainStore>.
    static KeychainStore &shared();
    static KeychainStore *makeDefault();
    // Where the legacy token file lives: "tokens.json" in the given Application Support folder, or in
    // "Quillstead" under the home folder when that folder could not be obtained (empty).
    static QString legacyFileLocation(const QString &applicationSupport);

    // The value when readState() finds one. Cannot tell a missing value from a keychain failure.
    std::optional<QString> read(const QString &key);
    ReadState readState(const QString &key);
    // A failure is only logged; a value cached earlier stays the one reads return.
    void save(const QString &value, const QString &key);
    void deleteItem(const QString &key);
    // Removes every item of the scoped service and the legacy file; no migration runs afterwards.
    void deleteAll();
    quint64 generation();

    const QString &clientId() const { return m_clientId; }
    const QString &service() const { return m_service; }
    const QString &legacyFilePath() const { return m_legacyFilePath; }

private:
    void migrateIfNeeded();
    void importLegacyFile();
    void adoptLegacyServiceIfNeeded();

    const QString m_clientId;
    const QString m_service;
    const QString m_legacyFilePath;
    std::mutex m_queue; // the serial queue: every public body runs under it
    bool m_didMigrate = false;
    KeychainValueCache m_values;
};

} // namespace quillstead
