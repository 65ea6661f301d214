#include "core/Chat/Store/ChatCrypto.h"

#include "core/Chat/Store/AeadModule.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/SecureRandom.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/TimingHook.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace quillstead {

namespace {

// Without the cipher nothing may be sealed, and a text that does not open must not pass for a damaged
// one: the program stops, as it would if libsodium were missing at its start.
const AeadModule &cipher()
{
    const AeadModule *module = AeadModule::get();
    if (!module)
        qFatal("the chat cipher (libsodium, in the sodium module) could not be loaded or initialised");
    return *module;
}

void fillRandom(void *buffer, qsizetype size)
{
    if (!fillSecureRandom(buffer, size))
        qFatal("no secure random bytes: nothing may be keyed or sealed");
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
    // Once the application hands keychain work to the token store's thread, its condition says whether
    // the keyring answers: one that is locked, missing, refusing or silent, or not yet known to answer,
    // is not asked here, where the caller would wait on it. A later call asks again.
    if (const KeychainStore &tokens = KeychainStore::shared();
        tokens.isLoading() && (!tokens.isSettled() || tokens.condition() != KeychainCondition::kept)) {
        qCWarning(Log::keychain, "chat key: the keyring is %s — chat history is kept in memory only",
                  qUtf8Printable(rawValue(tokens.condition())));
        throw CryptoError(CryptoError::Kind::unavailable);
    }
    if (!KeychainBackend::persists()) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            qCWarning(Log::keychain,
                      "chat key: the keychain keeps items for this run only — chat history is not "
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

    QByteArray key(keyBytes, Qt::Uninitialized);
    fillRandom(key.data(), key.size());
    storeKey(keyName, key);
    return key;
}

QByteArray ChatCrypto::seal(const QByteArray &plaintext, const QByteArray &key)
{
    if (key.size() != keyBytes)
        throw CryptoError(CryptoError::Kind::sealFailed);
    const AeadModule &aead = cipher();
    QByteArray sealed(nonceBytes + plaintext.size() + tagBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    fillRandom(out, nonceBytes);
    aead.seal(out + nonceBytes, reinterpret_cast<const unsigned char *>(plaintext.constData()),
              quint64(plaintext.size()), out, reinterpret_cast<const unsigned char *>(key.constData()));
    return sealed;
}

std::optional<QByteArray> ChatCrypto::open(const QByteArray &sealed, const QByteArray &key)
{
    if (sealed.size() < sealOverhead || key.size() != keyBytes)
        return std::nullopt;
    const AeadModule &aead = cipher();
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - sealOverhead, Qt::Uninitialized);
    if (!aead.open(reinterpret_cast<unsigned char *>(plain.data()), in + nonceBytes,
                   quint64(sealed.size() - nonceBytes), in, reinterpret_cast<const unsigned char *>(key.constData())))
        return std::nullopt;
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
