#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace quillstead {

// Sealing of the local chat store, with each account's chat master key. The keys read from the
// keychain are kept in memory per account, guarded by cacheLock(); signing out empties the cache
// (the keys stay in the keychain).
//
// The seal is ChaCha20-Poly1305 (IETF, 12-byte nonce) without associated data, stored as
// nonce ‖ ciphertext ‖ tag, so a sealed value is 28 bytes longer than its plaintext and any
// standard implementation opens it with the 32 raw key bytes.
class ChatCrypto
{
public:
    static inline const QString keychainService = QStringLiteral("com.quillstead.chat-key");
    static inline const QString keyNamePrefix = QStringLiteral("chat-key-");
    // The single key file of installations from before keys were kept per account.
    static inline const QString sharedLegacyFileName = QStringLiteral("chat-key");
    static constexpr qsizetype keyBytes = 32;
    static constexpr qsizetype nonceBytes = 12;
    static constexpr qsizetype tagBytes = 16;
    static constexpr qsizetype sealOverhead = nonceBytes + tagBytes;

    class CryptoError : public std::runtime_error
    {
    public:
        enum class Kind {
            ioFailed,    // the keychain refused to store a key
            readFailed,  // the keychain could not be read: a stored key may exist, so none is made
            unavailable, // the keychain forgets its items when the process ends: no key this run
            sealFailed,  // a key of the wrong length
            openFailed,  // a sealed text opened, but its bytes are not UTF-8
        };
        explicit CryptoError(Kind kind);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // Account identifier -> chat master key. Touch only while holding cacheLock().
    static QHash<QString, QByteArray> &cachedKeys();
    static std::mutex &cacheLock();

    // Replaces the cache with an empty one under the lock.
    static void clearCachedKeys();

    // The 32-byte key of the account bound now, from the cache, the keychain, a legacy key file
    // (adopted into the keychain, then removed) or made new when the keychain has no item. Throws
    // CryptoError. Timed as "ChatCrypto.masterKey" (2 ms budget) through TimingHook.
    static QByteArray masterKey();

    // A fresh random nonce for every call. Throws sealFailed for a key that is not 32 bytes.
    static QByteArray seal(const QByteArray &plaintext, const QByteArray &key);
    // None when the value is shorter than 28 bytes or does not authenticate under the key.
    static std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &key);
    // open() then strict UTF-8. None when it does not open; throws openFailed when it opens to
    // bytes that are not UTF-8.
    static std::optional<QString> openText(const QByteArray &sealed, const QByteArray &key);

private:
    static QByteArray loadMasterKey(const QString &keyName);
    // Services whose login items were moved this process; touch only under cacheLock().
    static QSet<QString> &migratedServices();
};

} // namespace quillstead
