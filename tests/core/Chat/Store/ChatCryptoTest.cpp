/*
 * Checks where the chat master key comes from and how messages are sealed with it. Key tests run
 * against a test environment with a replaceable keychain and support folder: they place keys or
 * old key files, call masterKey, then look at the stored item, the files and the read and write
 * counts. The account bound in AccountScope decides which item and file are used. clearCachedKeys
 * makes the next call go back to the keychain, as after a relaunch. The sealing tests need no
 * environment, since the key is passed in.
 */
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Diagnostics/TimingHook.h"
#include "tests/support/ChatKeyFixtures.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sodium.h>

using namespace quillstead;
using Kind = ChatCrypto::CryptoError::Kind;

namespace {

// Keys made of one repeated character are easy to tell apart and cannot be confused with a random
// one. Other sizes serve the wrong-length cases.
QByteArray bytesOf(char fill, qsizetype size = ChatCrypto::keyBytes)
{
    return QByteArray(size, fill);
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. The file is closed
// when it goes out of scope, so its bytes are written before the caller asks for the key.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Turns a thrown CryptoError into its kind, and gives nullopt when the call succeeds. Exceptions
// of other types pass through and fail the test.
std::optional<Kind> failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ChatCrypto::CryptoError &error) {
        return error.kind();
    }
    return std::nullopt;
}

class ChatCryptoKey : public ::testing::Test
{
protected:
    test::ScopedChatEnvironment env;
};

TEST_F(ChatCryptoKey, FirstUseMakesAndStoresAKeyThenServesItFromMemory)
{
    const QByteArray key = ChatCrypto::masterKey();
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(env.storedKey(), key);
    // Counted after the first call, so the check below covers just the second one: it must reach
    // neither the keychain's read nor its write.
    const int reads = env.keychain.readCount();
    const int writes = env.keychain.writeCount();
    EXPECT_EQ(ChatCrypto::masterKey(), key);
    EXPECT_EQ(env.keychain.readCount(), reads);
    EXPECT_EQ(env.keychain.writeCount(), writes);

    ChatCrypto::clearCachedKeys(); // a relaunch, or sign-out and back in: the stored key again
    EXPECT_EQ(ChatCrypto::masterKey(), key);
}

// Where the key comes from, given what the keychain and the legacy files hold.
TEST(ChatCryptoKeySources, DependOnTheItemAndTheLegacyFiles)
{
    // What the keychain and the two files hold before the call, and what must be left after it.
    // Fields without a value mean that the item or file does not exist.
    struct Row
    {
        const char *name;
        std::optional<QByteArray> item;
        std::optional<QByteArray> ownFile;    // "chat-key-<segment>"
        std::optional<QByteArray> sharedFile; // "chat-key"
        bool accountBound;
        std::optional<QByteArray> expected; // none: a new random key
        bool ownFileRemains;
        bool sharedFileRemains;
    };
    const QByteArray a = bytesOf('a'), b = bytesOf('b'), c = bytesOf('c');
    // The sources are tried in order: the stored item, the account's own file, then the shared
    // file if an account is bound. A key of the wrong length is passed over, and a file is removed
    // only when its key was taken: with both files present, the shared one stays.
    const std::vector<Row> rows = {
        {"stored item wins", a, b, c, true, a, true, true},
        {"31-byte item is replaced by a new key", bytesOf('a', 31), {}, {}, false, {}, false, false},
        {"31-byte item gives way to the own file", bytesOf('a', 31), b, {}, false, b, false, false},
        {"own file imported and removed", {}, b, {}, false, b, false, false},
        {"33-byte own file ignored and kept", {}, bytesOf('b', 33), {}, false, {}, true, false},
        {"shared file adopted by a bound account and removed", {}, {}, c, true, c, false, false},
        {"shared file not consulted without an account", {}, {}, c, false, {}, false, true},
        {"own file before the shared one", {}, b, c, true, b, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::ScopedChatEnvironment local;
        if (row.accountBound)
            AccountScope::bind(QStringLiteral("acct-1"));
        // Read after the bind, because it names both the keychain item and the own file; taken
        // earlier, it would point to the unscoped ones.
        const QString segment = AccountScope::pathSegment();
        const QString ownPath = local.supportPath(ChatCrypto::keyNamePrefix + segment);
        const QString sharedPath = local.supportPath(ChatCrypto::sharedLegacyFileName);
        if (row.item)
            local.putKey(*row.item, segment);
        if (row.ownFile)
            writeFile(ownPath, *row.ownFile);
        if (row.sharedFile)
            writeFile(sharedPath, *row.sharedFile);

        const QByteArray key = ChatCrypto::masterKey();
        EXPECT_EQ(key.size(), 32);
        if (row.expected) {
            EXPECT_EQ(key, *row.expected);
        } else {
            EXPECT_NE(key, row.item.value_or(QByteArray()).left(32));
            // A random key has no expected value, so it is enough that it is not the shared file's
            // content. This is what proves that the row without an account left that file alone.
            EXPECT_NE(key, c);
        }
        // Whatever the source, the key in use must be the stored one, or messages sealed now could
        // not be opened after a relaunch.
        EXPECT_EQ(local.storedKey(segment), key);
        EXPECT_EQ(QFile::exists(ownPath), row.ownFileRemains);
        EXPECT_EQ(QFile::exists(sharedPath), row.sharedFileRemains);
    }
}

// Adopting the shared file also removes it, so the second account finds nothing to adopt and gets
// a new key. Otherwise two accounts could open each other's messages.
TEST_F(ChatCryptoKey, TheSharedLegacyKeyGoesToOneAccountOnly)
{
    const QByteArray legacy = bytesOf('L');
    writeFile(env.supportPath(ChatCrypto::sharedLegacyFileName), legacy);
    AccountScope::bind(QStringLiteral("first"));
    EXPECT_EQ(ChatCrypto::masterKey(), legacy);

    ChatCrypto::clearCachedKeys();
    AccountScope::bind(QStringLiteral("second"));
    const QByteArray second = ChatCrypto::masterKey();
    EXPECT_NE(second, legacy);
    EXPECT_EQ(env.storedKey(QStringLiteral("first")), legacy) << "the first account keeps its key";
    EXPECT_EQ(env.storedKey(QStringLiteral("second")), second);
}

TEST_F(ChatCryptoKey, EachAccountHasItsOwnKeyAndSignOutKeepsThem)
{
    AccountScope::bind(QStringLiteral("a"));
    const QByteArray first = ChatCrypto::masterKey();
    ChatCrypto::clearCachedKeys();
    // With no account bound, the key is kept under the segment "_unscoped".
    AccountScope::clear();
    const QByteArray unscoped = ChatCrypto::masterKey();
    EXPECT_TRUE(env.storedKey(QStringLiteral("_unscoped")).has_value());
    // The cache is not cleared here on purpose: the unscoped key is still in memory and must not
    // be handed to the account bound next.
    AccountScope::bind(QStringLiteral("b"));
    const QByteArray second = ChatCrypto::masterKey();
    EXPECT_NE(first, second);
    EXPECT_NE(unscoped, second);
    EXPECT_EQ(env.storedKey(QStringLiteral("a")), first);
}

// A read that fails may hide a stored key: replacing it would lose every sealed message.
TEST_F(ChatCryptoKey, AFailedReadIsAnErrorAndNeverReplacesTheStoredKey)
{
    const QByteArray stored = bytesOf('s');
    env.putKey(stored);
    env.keychain.setReadFailure(false, -1);
    EXPECT_EQ(failureOf([] { ChatCrypto::masterKey(); }), Kind::readFailed);
    // No write may be tried at all. A new key written over the stored one could not be undone.
    EXPECT_EQ(env.keychain.writeCount(), 0);
    EXPECT_EQ(env.storedKey(), stored);

    env.keychain.setReadFailure(false, 0);
    EXPECT_EQ(ChatCrypto::masterKey(), stored) << "nothing was cached by the failure";
}

TEST_F(ChatCryptoKey, ARefusedWriteFailsAndALaterCallSucceeds)
{
    // The import has two steps, store the key and then delete the file. The refused write stops it
    // between them, so the file is still the source for the second call.
    const QString ownPath = env.supportPath(ChatCrypto::keyNamePrefix + QStringLiteral("_unscoped"));
    writeFile(ownPath, bytesOf('o'));
    env.keychain.setWriteFailure(false, -5);
    EXPECT_EQ(failureOf([] { ChatCrypto::masterKey(); }), Kind::ioFailed);
    EXPECT_TRUE(QFile::exists(ownPath)) << "the legacy file stays until the keychain holds its key";

    env.keychain.setWriteFailure(false, 0);
    EXPECT_EQ(ChatCrypto::masterKey(), bytesOf('o'));
    EXPECT_FALSE(QFile::exists(ownPath));
}

// A key that vanishes with the process would leave its messages unreadable, so the call fails as
// unavailable before writing anything.
TEST(ChatCryptoRunOnlyKeychain, NoKeyIsMadeInAKeychainThatForgetsIt)
{
    test::ScopedChatEnvironment env;
    env.keychain.setPersists(false);
    EXPECT_EQ(failureOf([] { ChatCrypto::masterKey(); }), Kind::unavailable);
    EXPECT_EQ(env.keychain.writeCount(), 0);
    EXPECT_FALSE(env.storedKey().has_value());
}

TEST(ChatCryptoTiming, EveryPathIsReportedUnderItsSite)
{
    // Static because the sink lambda captures nothing and can still reach it. It outlives the
    // test, hence the clear for repeated runs.
    static QStringList reports;
    reports.clear();
    TimingHook::setSink([](QLatin1String site, double elapsedMs, double budgetMs) {
        EXPECT_GE(elapsedMs, 0.0);
        reports.append(QStringLiteral("%1/%2").arg(site).arg(budgetMs));
    });
    {
        // Three calls take three paths: a new key, the cached key, and a failure. The cache is
        // cleared before the last one, or it would be answered from memory and never throw.
        test::ScopedChatEnvironment env;
        ChatCrypto::masterKey();
        ChatCrypto::masterKey();
        env.keychain.setPersists(false);
        ChatCrypto::clearCachedKeys();
        EXPECT_THROW(ChatCrypto::masterKey(), ChatCrypto::CryptoError);
    }
    // Detaches the sink, so that later tests do not append to the list.
    TimingHook::setSink(nullptr);
    // A call that throws is timed as well, which makes three equal reports; the "2" is the budget
    // in milliseconds.
    EXPECT_EQ(reports, QStringList(3, QStringLiteral("ChatCrypto.masterKey/2")));
}

// Fixes the stored layout without using ChatCrypto::open: a 12-byte nonce, the ciphertext, then a
// 16-byte tag. A change made to seal and open alike would still pass a round trip but fail here,
// and messages already stored would no longer open.
TEST(ChatSeal, CombinedFormOpensWithOnePlainLibsodiumCall)
{
    const QByteArray key = bytesOf('k');
    const QByteArray plain = "what was said";
    const QByteArray sealed = ChatCrypto::seal(plain, key);
    // 12 bytes of nonce and 16 of tag: the 13 bytes of text become 41.
    ASSERT_EQ(sealed.size(), plain.size() + 28);

    QByteArray opened(plain.size(), '\0');
    unsigned long long length = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The nonce is read from the start of the buffer and the ciphertext with its tag from byte 12.
    // There is no associated data, and 0 means that the tag matched.
    ASSERT_EQ(crypto_aead_chacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(opened.data()), &length,
                                                        nullptr, in + 12, sealed.size() - 12, nullptr, 0, in,
                                                        reinterpret_cast<const unsigned char *>(key.constData())),
              0);
    EXPECT_EQ(opened, plain);
}

TEST(ChatSeal, LengthsNoncesAndTampering)
{
    const QByteArray key = bytesOf('k');
    const QByteArray empty = ChatCrypto::seal({}, key);
    EXPECT_EQ(empty.size(), 28);
    // An empty text opens to an empty array, not to nullopt, so callers can tell it from a
    // failure.
    EXPECT_EQ(ChatCrypto::open(empty, key), QByteArray());
    // One byte short of nonce plus tag, so there is nothing that could be opened.
    EXPECT_FALSE(ChatCrypto::open(empty.left(27), key));

    const QByteArray first = ChatCrypto::seal("body", key);
    const QByteArray second = ChatCrypto::seal("body", key);
    EXPECT_NE(first, second) << "a fresh nonce per seal";
    EXPECT_EQ(ChatCrypto::open(second, key), QByteArray("body"));
    EXPECT_FALSE(ChatCrypto::open(first, bytesOf('x')));
    // "body" seals to 32 bytes, so one bit is flipped in turn in the nonce, the 4 ciphertext bytes
    // and the tag. Each change must be noticed.
    for (qsizetype i = 0; i < first.size(); ++i) {
        QByteArray altered = first;
        altered[i] = char(altered[i] ^ 0x01);
        EXPECT_FALSE(ChatCrypto::open(altered, key)) << "byte " << i;
    }
    EXPECT_THROW(ChatCrypto::seal("x", bytesOf('k', 31)), ChatCrypto::CryptoError);
}

// Two failures are kept apart: bytes that do not authenticate give nullopt, while a genuine seal
// whose text is not UTF-8 throws openFailed. "\xC3" starts a two-byte character that never ends,
// and the 40 'z' bytes are long enough but carry no valid tag.
TEST(ChatSeal, TextThatOpensToInvalidUtf8IsAnOpenFailure)
{
    const QByteArray key = bytesOf('k');
    EXPECT_EQ(ChatCrypto::openText(ChatCrypto::seal("h\xC3\xA9llo", key), key), QStringLiteral(u"héllo"));
    EXPECT_EQ(failureOf([&] { ChatCrypto::openText(ChatCrypto::seal("\xC3", key), key); }), Kind::openFailed);
    EXPECT_FALSE(ChatCrypto::openText(QByteArray(40, 'z'), key));
}

} // namespace
