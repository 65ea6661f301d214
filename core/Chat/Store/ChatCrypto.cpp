#include "core/Chat/Store/ChatCrypto.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/TimingHook.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Coding/Utf8.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <atomic>

namespace quillstead {

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        qFatal("libsodium could not be initialised"); // no randomness: nothing may be sealed
}

const char *kindText(ChatCrypto::CryptoError::Kind kind)
{
    using Kind = ChatCrypto::CryptoError::Kind;
    switch (kind) {
    case Kind::ioFailed:
        return "the chat key could not be stored in the keychain";
    case Kind::readFailed:
        return "the keychain could not be read";
    case Kind::unavailable:
        return "no keychain keeps the chat key beyond this run";
    case Kind::sealFailed:
        return "the chat key has the wrong length";
    case Kind::openFailed:
        return "a sealed text is not UTF-8";
    }
    return "chat crypto error";
}

// 32 bytes, or none when the file is missing, unreadable or of another length.
std::optional<QByteArray> readLegacyKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(ChatCrypto::keyBytes + 1);
    if (bytes.size() != ChatCrypto::keyBytes)
        return std::nullopt;
    return bytes;
}

void storeKey(const QString &keyName, const QByteArray &key)
{
    if (!KeychainBackend::writeCurrent(ChatCrypto::keychainService, keyName, key))
        throw ChatCrypto::CryptoError(ChatCrypto::CryptoError::Kind::ioFailed);
}

} // namespace

ChatCrypto::CryptoError::CryptoError(Kind kind)
    : std::runtime_error(kindText(kind))
    , m_kind(kind)
{
}

QHash<QString, QByteArray> &ChatCrypto::cachedKeys()
{
    static QHash<QString, QByteArray> keys;
    return keys;
}

std::mutex &ChatCrypto::cacheLock()
{
    static std::mutex lock;
    return lock;
}

QSet<QString> &ChatCrypto::migratedServices()
{
    static QSet<QString> services;
    return services;
}

void ChatCrypto::clearCachedKeys()
{
    std::lock_guard lock(cacheLock());
    cachedKeys() = QHash<QString, QByteArray>();
}

QByteArray ChatCrypto::masterKey()
{
    return TimingHook::measure("ChatCrypto.masterKey", 2, [] {
        const QString keyName = keyNamePrefix + AccountScope::pathSegment();
        {
            std::lock_guard lock(cacheLock());
            if (const auto hit = cachedKeys().constFind(keyName); hit != cachedKeys().constEnd())
                return *hit;
        }
        // Loaded without the lock: keychain and file work may be slow.
        QByteArray key = loadMasterKey(keyName);
        std::lock_guard lock(cacheLock());
        cachedKeys().insert(keyName, key);
        return key;
    });
}

QByteArray ChatCrypto::loadMasterKey(const QString &keyName)
{
    if (!KeychainBackend::persists()) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            qCWarning(Log::keychain, "chat key: the keychain keeps items for this run only — chat history is not "
                                  "stored on this machine until a Secret Service is available");
        }
        throw CryptoError(CryptoError::Kind::unavailable);
    }

    bool firstLoad = false;
    {
        std::lock_guard lock(cacheLock());
        if (!migratedServices().contains(keychainService)) {
            migratedServices().insert(keychainService);
            firstLoad = true;
        }
    }
    if (firstLoad)
        KeychainBackend::migrateLoginItems(keychainService);

    const KeychainBackend::CurrentState stored = KeychainBackend::readCurrentState(keychainService, keyName);
    if (stored.data && stored.data->size() == keyBytes)
        return *stored.data;
    if (stored.source == ReadSource::unavailable)
        throw CryptoError(CryptoError::Kind::readFailed); // never replace a key that may still be there

    // A value of another length counts as no key and is replaced below.
    const QDir keyDir(AppPaths::ensure(AppPaths::applicationSupport()));
    const QString ownFile = keyDir.filePath(keyName);
    if (const auto legacy = readLegacyKeyFile(ownFile)) {
        storeKey(keyName, *legacy);
        QFile::remove(ownFile);
        return *legacy;
    }
    // The shared file goes to the first account that finds no key of its own, and only to it.
    if (AccountScope::currentId()) {
        const QString sharedFile = keyDir.filePath(sharedLegacyFileName);
        if (const auto legacy = readLegacyKeyFile(sharedFile)) {
            storeKey(keyName, *legacy);
            QFile::remove(sharedFile);
            return *legacy;
        }
    }

    ensureSodium();
    QByteArray key(keyBytes, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    storeKey(keyName, key);
    return key;
}

QByteArray ChatCrypto::seal(const QByteArray &plaintext, const QByteArray &key)
{
    if (key.size() != keyBytes)
        throw CryptoError(CryptoError::Kind::sealFailed);
    ensureSodium();
    QByteArray sealed(nonceBytes + plaintext.size() + tagBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(out, nonceBytes);
    unsigned long long written = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(out + nonceBytes, &written,
                                              reinterpret_cast<const unsigned char *>(plaintext.constData()),
                                              (unsigned long long)plaintext.size(), nullptr, 0, nullptr, out,
                                              reinterpret_cast<const unsigned char *>(key.constData()));
    return sealed;
}

std::optional<QByteArray> ChatCrypto::open(const QByteArray &sealed, const QByteArray &key)
{
    if (sealed.size() < sealOverhead || key.size() != keyBytes)
        return std::nullopt;
    ensureSodium();
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - sealOverhead, Qt::Uninitialized);
    unsigned long long written = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()), &written, nullptr,
                                                  in + nonceBytes, (unsigned long long)(sealed.size() - nonceBytes),
                                                  nullptr, 0, in,
                                                  reinterpret_cast<const unsigned char *>(key.constData()))
        != 0) {
        return std::nullopt;
    }
    return plain;
}

std::optional<QString> ChatCrypto::openText(const QByteArray &sealed, const QByteArray &key)
{
    const auto plain = open(sealed, key);
    if (!plain)
        return std::nullopt;
    auto text = decodeUtf8Strict(*plain);
    if (!text)
        throw CryptoError(CryptoError::Kind::openFailed);
    return text;
}

} // namespace quillstead
