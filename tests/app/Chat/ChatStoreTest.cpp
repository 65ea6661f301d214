/*
 * Exercises ChatStore against real files in a temporary environment and checks both what the store
 * returns and what lies on disk. The fixture supplies an isolated environment and one store. Tests
 * save through the store, then read back through a second store, or go round it by parsing,
 * damaging or replacing the JSON files directly. The chat key is reached through ChatCrypto, which
 * caches it, so a test that stands for a relaunch or a replaced key has to clear that cache before
 * the next read. Tests about failed writes and damaged files install a StorageHealth first and
 * then ask it what was reported.
 */
#include "app/Chat/ChatStore.h"
#include "app/Chat/AttachmentCache.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/ChatKeyFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillstead;

namespace {

// Times are offsets from one fixed UTC moment, so expected values don't depend on the clock or the
// local zone. The 125 ms are there so that a format which drops milliseconds fails the equality
// checks: at(1) is 08:00:01.125, not 08:00:01.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 2, 3), QTime(8, 0, 0, 125), Qt::UTC).addSecs(second);
}

// The body is built from the id, so a test can tell that a listed message carries its own text and
// not a neighbour's: "m1" always goes with "body of m1". The id and session are passed on
// unchecked, which lets the tests of refused names use this too.
ChatMessage message(const QString &id, int second, const QString &session = QStringLiteral("s1"))
{
    return ChatMessage(id, session, MessageRole::user, QStringLiteral("body of ") + id, MessageStatus::sent,
                       at(second));
}

// Only the update time varies, since that is what sessions are ordered by. The same arguments give
// an equal session, so tests rebuild the expected value instead of keeping the saved one.
ChatSession session(const QString &id, int updated)
{
    ChatSession s;
    s.id = id;
    s.title = QStringLiteral("Title ") + id;
    s.createdAt = at(0);
    s.updatedAt = at(updated);
    s.channel = ThreadChannel::slack;
    return s;
}

// Keeps the order of the list, so comparing the result checks the ordering as well as which
// messages are present.
QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out.append(m.id);
    return out;
}

// A file that can't be opened and an empty file both give an empty array. A test that compares
// contents before and after must therefore first make sure that the earlier read was not empty, or
// two failed reads would count as a match.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites in place and creates no folders, so the parent folder must exist. The ASSERT leaves
// only this helper: the calling test is marked as failed but goes on running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Paths are relative to the folder and sorted, because QDirIterator promises no order. Hidden
// files are included so that a leftover temporary file shows up in an exact comparison. Folders
// are not listed, so an empty folder left behind goes unnoticed.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

class ChatStoreTest : public ::testing::Test
{
protected:
    // The root is asked of the store on each call instead of being kept, because it depends on the
    // account bound at that moment. Calling this after AccountScope::bind gives a path in the new
    // account's folder.
    QString messagePath(const QString &id, const QString &sessionId = QStringLiteral("s1")) const
    {
        return store.root() + QStringLiteral("/messages/") + sessionId + QLatin1Char('/') + id
            + QStringLiteral(".json");
    }
    // Reads the stored JSON without the store, so the test sees the sealed fields as they are on
    // disk. A missing or unparsable file gives an empty object, in which every key lookup yields
    // an undefined value.
    QJsonObject envelope(const QString &id) const
    {
        return QJsonDocument::fromJson(readFile(messagePath(id))).object();
    }

    // Declared before the store so that it is built first and destroyed last: the store never
    // exists outside the test environment.
    test::ScopedChatEnvironment env;
    ChatStore store;
};

// Fills the optional fields too, with a different value in each, so that a field that is dropped
// or swapped with another breaks the equality. The body holds non-ASCII characters, which are lost
// if the text is not carried as Unicode through sealing and opening.
TEST_F(ChatStoreTest, EveryFieldSurvivesAFreshStoreWithAnEmptyKeyCache)
{
    WorkSummary summary;
    summary.steps = {{QStringLiteral("Searched mail"), WorkStepState::done}};
    summary.totalSteps = 3;
    summary.sources = {QStringLiteral("gmail")};
    summary.durationMs = 1200;
    DriveFileRef drive{QStringLiteral("f1"),
                       QStringLiteral("Plan.docx"),
                       QStringLiteral("application/msword"),
                       QStringLiteral("https://example.invalid/v"),
                       std::nullopt,
                       42,
                       true};
    const ChatMessage full(QStringLiteral("m1"), QStringLiteral("s1"), MessageRole::assistant,
                           QStringLiteral(u"Réponse ✓"), MessageStatus::sent, at(1), {"a1", "local-2"},
                           QList<DriveFileRef>{drive}, QStringLiteral("triage"), MessageKind::emailProposal,
                           QByteArray(R"({"subject":"hi"})"), at(2), QStringLiteral("cron"), QStringLiteral("Daily"),
                           QStringList{"t9"}, QStringLiteral("m0"), summary);
    store.saveMessage(full);
    const ChatSession thread = session(QStringLiteral("s1"), 4);
    store.saveSession(thread);

    // Without this the second store could open the message with the key still in memory, and the
    // test would say nothing about whether the key can be fetched again from the keychain.
    ChatCrypto::clearCachedKeys();
    ChatStore relaunched;
    EXPECT_EQ(relaunched.listMessages(QStringLiteral("s1")), QList<ChatMessage>{full});
    EXPECT_EQ(relaunched.listSessions(), QList<ChatSession>{thread});
}

TEST_F(ChatStoreTest, TheEnvelopeSealsWhatWasSaidAndLeavesOutWhatIsAbsent)
{
    ChatMessage plain = message(QStringLiteral("m1"), 0);
    // The optional is set but holds an empty list, which is not the same as no list. On disk the
    // two are alike, as the key is left out, so what is read back differs from what was saved in
    // this one field.
    plain.mirrorThreadIds = QStringList();
    store.saveMessage(plain);
    const QJsonObject stored = envelope(QStringLiteral("m1"));
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The comparison is
    // exact: a new key written for a plain message, even with a null value, fails here.
    EXPECT_EQ(QStringList(stored.keys()),
              (QStringList{"bodyCiphertext", "createdAt", "id", "role", "sessionId", "status"}));
    EXPECT_EQ(stored.value("createdAt").toString(), QStringLiteral("2026-02-03T08:00:00.125Z"));
    EXPECT_FALSE(readFile(messagePath(QStringLiteral("m1"))).contains("body of"));

    // Any standard implementation opens a stored body with the raw key.
    const QByteArray sealed = QByteArray::fromBase64(stored.value("bodyCiphertext").toString().toLatin1());
    EXPECT_EQ(ChatCrypto::open(sealed, *env.storedKey()), QByteArray("body of m1"));

    const ChatMessage back = store.listMessages(QStringLiteral("s1")).value(0);
    EXPECT_TRUE(back.attachmentIds.isEmpty());
    EXPECT_FALSE(back.mirrorThreadIds.has_value()) << "an empty list reads back as none";

    ChatMessage kinded = message(QStringLiteral("m2"), 1);
    kinded.kind = MessageKind::draft;
    kinded.payload = QByteArray("{}");
    store.saveMessage(kinded);
    EXPECT_EQ(envelope(QStringLiteral("m2")).value("kind").toString(), QStringLiteral("draft"));
    EXPECT_TRUE(envelope(QStringLiteral("m2")).contains("payloadCiphertext"));

    // The same message with the same body is sealed a second time, so equal ciphertexts could only
    // come from a reused nonce.
    store.saveMessage(plain);
    EXPECT_NE(envelope(QStringLiteral("m1")).value("bodyCiphertext"), stored.value("bodyCiphertext"))
        << "a fresh nonce on every save";
}

TEST_F(ChatStoreTest, AFileWithoutTheLaterKeysStillReads)
{
    // Taken from ChatCrypto and not made up here, since the store must later open this hand-made
    // body with the same key.
    const QByteArray key = ChatCrypto::masterKey();
    // Nothing has been saved in this test yet, so the thread's folder does not exist and writeFile
    // would fail without this.
    QDir().mkpath(QFileInfo(messagePath(QStringLiteral("old"))).path());
    // Holds only the six basic keys and one that the store does not know. Reading must neither
    // demand the optional keys nor refuse the unknown one. The date has no milliseconds, so that
    // form has to parse as well.
    const QJsonObject old{
        {"id", "old"},         {"sessionId", "s1"},
        {"role", "assistant"}, {"bodyCiphertext", QString::fromLatin1(ChatCrypto::seal("from before", key).toBase64())},
        {"status", "sent"},    {"createdAt", "2025-01-01T00:00:00Z"},
        {"someFutureKey", 1}};
    writeFile(messagePath(QStringLiteral("old")), QJsonDocument(old).toJson());
    const QList<ChatMessage> listed = store.listMessages(QStringLiteral("s1"));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].body, QStringLiteral("from before"));
    EXPECT_FALSE(listed[0].driveFiles || listed[0].usedSkill || listed[0].source || listed[0].cronJobName
                 || listed[0].resolvesMessageId);
}

TEST_F(ChatStoreTest, FoldersAndFilesAreTheOwnersOnlyUnderTheUnscopedSegment)
{
    store.saveSession(session(QStringLiteral("s1"), 0));
    store.saveMessage(message(QStringLiteral("m1"), 0));
    const QString root = env.supportPath(QStringLiteral("chat/_unscoped"));
    EXPECT_EQ(store.root(), root);
    EXPECT_EQ(filesUnder(root), (QStringList{"messages/s1/m1.json", "sessions/s1.json"}));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // QFile::permissions also reports the current user's own rights as separate flags. The mask
    // keeps just the owner, group and other bits, without which the equality checks would fail
    // even for correct permissions.
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    // A folder also needs the execute bit for its owner to enter it, so the expected mode is 0700
    // here and 0600 for the files.
    EXPECT_EQ(QFile::permissions(root) & mask, owner | QFileDevice::ExeOwner);
    EXPECT_EQ(QFile::permissions(messagePath(QStringLiteral("m1"))) & mask, owner);
    EXPECT_EQ(QFile::permissions(root + QStringLiteral("/sessions/s1.json")) & mask, owner);

    // The store made before the switch is used on purpose: it must follow the bound account at
    // each call and not hold on to the folder it started with.
    AccountScope::bind(QStringLiteral("acct"));
    EXPECT_TRUE(store.listSessions().isEmpty()) << "another account, another folder";
    EXPECT_TRUE(store.listMessages(QStringLiteral("s1")).isEmpty());
}

// The process's umask for the scope.
class ScopedUmask
{
public:
    // umask sets the new mask and returns the old one, so a single call does both. The mask
    // belongs to the whole process, so files and folders made on other threads during the scope
    // are affected too.
    explicit ScopedUmask(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_before); }

private:
    mode_t m_before;
};

// The permission bits of every folder under `root` (not `root` itself) that is not owner-only, by
// path relative to `root`.
QStringList foldersNotOwnerOnly(const QString &root)
{
    QStringList open;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Zeroed so that a failed stat is listed with mode 0 and not with whatever was in memory.
        struct stat info
        {
        };
        // The mask drops the file type bits that st_mode also carries. A folder of mode 0755 is
        // reported as its path followed by "755", since the last argument of arg() prints in
        // octal. A folder that can't be examined is reported as well, so it can't pass unnoticed.
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || (info.st_mode & 0777) != 0700)
            open.append(QDir(root).relativeFilePath(path) + QStringLiteral(" %1").arg(info.st_mode & 0777, 0, 8));
    }
    return open;
}

TEST_F(ChatStoreTest, EveryFolderTheStoreAndTheCacheMakeIsTheOwnersOnlyFromItsCreation)
{
    // Nothing held back by the umask: a folder made open and narrowed afterwards stays 0777 when
    // it is never narrowed, and would have been readable by others until it was.
    const ScopedUmask openByDefault(0);
    struct Row
    {
        const char *name;
        std::function<void()> make;
    };
    // The rows share one environment and run in order, so each check covers the folders of the
    // earlier rows too. The account bound in the third row stays bound for the rows after it.
    const std::vector<Row> rows{
        {"a thread", [&] { store.saveSession(session(QStringLiteral("s1"), 0)); }},
        {"messages of two threads",
         [&] {
             store.saveMessage(message(QStringLiteral("m1"), 0));
             store.saveMessage(message(QStringLiteral("m2"), 0, QStringLiteral("s2")));
         }},
        {"a second account",
         [&] {
             AccountScope::bind(QStringLiteral("acct"));
             store.saveMessage(message(QStringLiteral("m3"), 0));
         }},
        {"the attachment cache", [] { AttachmentCache cache(AttachmentCache::defaultCacheDir()); }},
        {"an attachment cache in new nested folders",
         [&] { AttachmentCache cache(env.paths.dir.filePath(QStringLiteral("elsewhere/deeper/cache"))); }},
    };
    // The whole temporary directory is searched, not just the store's root, so the parents made on
    // the way count as well: in the last row "elsewhere" and "elsewhere/deeper" must be 0700 just
    // like "cache".
    for (const Row &row : rows) {
        row.make();
        EXPECT_EQ(foldersNotOwnerOnly(env.paths.dir.path()), QStringList()) << row.name;
    }
}

TEST_F(ChatStoreTest, FoldersAnEarlierVersionLeftOpenAreNarrowedWhenUsed)
{
    const QString account = env.supportPath(QStringLiteral("chat/_unscoped"));
    for (const QString &folder : {QStringLiteral("/sessions"), QStringLiteral("/messages/s1")}) {
        ASSERT_TRUE(QDir().mkpath(account + folder));
    }
    const QString cache = AttachmentCache::defaultCacheDir();
    ASSERT_TRUE(QDir().mkpath(cache));
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The mode is set on each level explicitly, as what mkpath gives depends on the umask. Parents
    // are listed along with the leaves, because narrowing only the last folder of a path would
    // leave the ones above it open.
    for (const QString &folder : {env.supportPath(QString()), env.supportPath(QStringLiteral("chat")), account,
                                  account + QStringLiteral("/sessions"), account + QStringLiteral("/messages"),
                                  account + QStringLiteral("/messages/s1"), cache}) {
        ASSERT_TRUE(QFile::setPermissions(folder, open));
    }

    // These three uses between them reach each folder opened above: the session's, the message's
    // with its parents, and the cache's. Leaving one out would leave its folder at 0755.
    store.saveSession(session(QStringLiteral("s1"), 0));
    store.saveMessage(message(QStringLiteral("m1"), 0));
    AttachmentCache used(cache);
    // The application's own support folder holds only its files: it is narrowed as well.
    EXPECT_EQ(foldersNotOwnerOnly(env.paths.dir.path()), QStringList());
}

TEST_F(ChatStoreTest, WhatIsSavedLaterIsWhatEveryStoreReadsAndRemoves)
{
    ChatMessage first = message(QStringLiteral("m1"), 0);
    // The same id is queued twice with different bodies. The later one must win, whether the two
    // writes are merged or carried out one after the other.
    store.saveMessageLater(first);
    first.body = QStringLiteral("changed");
    store.saveMessageLater(first);
    store.saveMessageLater(message(QStringLiteral("m2"), 1));
    store.saveSessionLater(session(QStringLiteral("s1"), 2));

    // A separate store that queued nothing itself. It must still see the writes queued through the
    // first one, so pending writes can't be private to the instance that received them.
    const ChatStore other;
    EXPECT_EQ(other.listMessages(QStringLiteral("s1")), (QList<ChatMessage>{first, message(QStringLiteral("m2"), 1)}));
    EXPECT_EQ(other.listSessions(), QList<ChatSession>{session(QStringLiteral("s1"), 2)});

    // A removal never races a write still on its way.
    store.saveMessageLater(message(QStringLiteral("m3"), 3));
    // The removal goes through the other store while the write may still be queued. If it only
    // deleted the file, the write could land afterwards and bring the message back. The same is
    // then tried with a whole session.
    other.deleteMessage(QStringLiteral("s1"), QStringLiteral("m3"));
    store.saveMessageLater(message(QStringLiteral("m4"), 4, QStringLiteral("s2")));
    other.deleteSession(QStringLiteral("s2"));
    EXPECT_EQ(filesUnder(store.root()),
              (QStringList{"messages/s1/m1.json", "messages/s1/m2.json", "sessions/s1.json"}));
}

// A disk that fills while the thread is written: the files that were there keep their bytes, nothing
// empty takes their place, and what was shown as saved reaches the disk on the next try, except what
// was removed meanwhile.
TEST_F(ChatStoreTest, WritesOnAFullDiskKeepTheOldFilesAndLandWhenThereIsRoom)
{
    StorageHealth health;
    // Installed before any write can fail, since the failures are counted on this object and
    // retried from it.
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    const ChatSession before = session(QStringLiteral("s1"), 1);
    store.saveSession(before);
    store.saveMessage(message(QStringLiteral("m1"), 1));
    const QByteArray recordBefore = readFile(store.root() + QStringLiteral("/sessions/s1.json"));
    // readFile gives an empty array on failure, so without this check the later comparison could
    // succeed on two failed reads.
    ASSERT_FALSE(recordBefore.isEmpty());
    {
        // Files can't grow past 40 bytes until the end of this block. The queued writes run later
        // than the calls that queue them, so the listing that waits for them must stay inside:
        // once the limit is lifted they could succeed and nothing would be left to retry.
        const test::ScopedFileSizeLimit full(40);
        store.saveSessionLater(session(QStringLiteral("s1"), 2));
        store.saveMessageLater(message(QStringLiteral("m2"), 2));
        store.saveMessageLater(message(QStringLiteral("m3"), 3));
        EXPECT_EQ(store.listMessages(QStringLiteral("s1")).size(), 1); // waits for the writes, which failed
    }
    EXPECT_EQ(readFile(store.root() + QStringLiteral("/sessions/s1.json")), recordBefore);
    for (const QString &file : filesUnder(store.root()))
        EXPECT_FALSE(readFile(store.root() + QLatin1Char('/') + file).isEmpty()) << file.toStdString();
    // One for the session and one for each of m2 and m3. The saves made before the limit succeeded
    // and don't count.
    EXPECT_EQ(health.pendingCount(), 3);
    ASSERT_TRUE(health.worstFailure());

    // The message exists only as a write waiting to be retried. Deleting it must cancel that write
    // too, or the retry below would bring back something already removed.
    store.deleteMessage(QStringLiteral("s1"), QStringLiteral("m3"));
    health.retryPending();
    EXPECT_EQ(health.pendingCount(), 0);
    ChatCrypto::clearCachedKeys();
    const ChatStore relaunched;
    EXPECT_EQ(idsOf(relaunched.listMessages(QStringLiteral("s1"))), (QStringList{"m1", "m2"}));
    // The record on disk held update time 1 through the failure; 2 shows that the retry wrote the
    // newer session and not just any.
    EXPECT_EQ(relaunched.listSessions(), QList<ChatSession>{session(QStringLiteral("s1"), 2)});
}

// Sessions come with the latest update first, messages with the earliest creation first. Both are
// saved in another order, so returning them as they were saved would fail. With updates at 1, 9
// and 5 the sessions must come out as new, mid, old.
TEST_F(ChatStoreTest, OrderingOfSessionsAndMessages)
{
    store.saveSession(session(QStringLiteral("old"), 1));
    store.saveSession(session(QStringLiteral("new"), 9));
    store.saveSession(session(QStringLiteral("mid"), 5));
    EXPECT_EQ(store.listSessions().value(0).id, QStringLiteral("new"));
    EXPECT_EQ(store.listSessions().value(2).id, QStringLiteral("old"));

    store.saveMessage(message(QStringLiteral("c"), 3));
    store.saveMessage(message(QStringLiteral("a"), 1));
    store.saveMessage(message(QStringLiteral("b"), 2));
    EXPECT_EQ(idsOf(store.listMessages(QStringLiteral("s1"))), (QStringList{"a", "b", "c"}));
}

// One damaged file among good ones: it is skipped and stays on disk; the rest of the thread is intact.
TEST_F(ChatStoreTest, DamagedFilesAreSkippedAndTheRestOfTheThreadIsIntact)
{
    const QByteArray otherKey(32, 'o');
    // Only turns bytes into the base64 text that the envelope holds. It encrypts nothing: rows
    // that need a sealed value call ChatCrypto::seal first.
    const auto reseal = [](QByteArray sealed) { return QString::fromLatin1(sealed.toBase64()); };
    struct Row
    {
        const char *name;
        std::function<void(const QString &path, QJsonObject envelope)> damage;
        // False unless a row sets it, as the last one does. A damaged body hides the message,
        // while a damaged payload costs only the payload.
        bool listedWithoutPayload = false;
    };
    const std::vector<Row> rows = {
        {"invalid JSON", [](const QString &p, QJsonObject) { writeFile(p, "{not json"); }},
        {"truncated", [](const QString &p, QJsonObject) { writeFile(p, readFile(p).left(readFile(p).size() / 2)); }},
        {"empty file", [](const QString &p, QJsonObject) { writeFile(p, ""); }},
        {"unknown role",
         [](const QString &p, QJsonObject e) {
             e["role"] = "robot";
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"unknown status",
         [](const QString &p, QJsonObject e) {
             e["status"] = "lost";
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"unknown kind",
         [](const QString &p, QJsonObject e) {
             e["kind"] = "hologram";
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"bad date",
         [](const QString &p, QJsonObject e) {
             e["createdAt"] = "yesterday";
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"missing body",
         [](const QString &p, QJsonObject e) {
             e.remove("bodyCiphertext");
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"body shorter than 28 bytes",
         [&](const QString &p, QJsonObject e) {
             // One byte under the length named by the row, and still valid base64, so it is the
             // length that gets it refused and not the decoding.
             e["bodyCiphertext"] = reseal(QByteArray(27, 'x'));
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"body sealed under another key",
         [&](const QString &p, QJsonObject e) {
             // Well formed in every respect except the key, so only the authenticated opening can
             // tell it from a good body.
             e["bodyCiphertext"] = reseal(ChatCrypto::seal("x", otherKey));
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"body altered",
         [&](const QString &p, QJsonObject e) {
             QByteArray sealed = QByteArray::fromBase64(e["bodyCiphertext"].toString().toLatin1());
             // XOR flips one bit and so is sure to change the byte, where writing a fixed value
             // might match what was there. The index is in range, because a sealed body has at
             // least 28 bytes.
             sealed[20] = char(sealed[20] ^ 0x40);
             e["bodyCiphertext"] = reseal(sealed);
             writeFile(p, QJsonDocument(e).toJson());
         }},
        {"payload altered",
         [&](const QString &p, QJsonObject e) {
             QByteArray sealed = QByteArray::fromBase64(e["payloadCiphertext"].toString().toLatin1());
             sealed[13] = char(sealed[13] ^ 0x01);
             e["payloadCiphertext"] = reseal(sealed);
             writeFile(p, QJsonDocument(e).toJson());
         },
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh environment for each row, so that no damaged file or key carries over to the
        // next one.
        test::ScopedChatEnvironment local;
        ChatStore fresh;
        for (int i = 0; i < 3; ++i) {
            ChatMessage m = message(QStringLiteral("m%1").arg(i), i);
            // All three messages get a payload so that the last row has a payloadCiphertext to
            // alter, and so that the undamaged neighbours are checked with one as well.
            m.kind = MessageKind::draft;
            m.payload = QByteArray(R"({"to":"x"})");
            fresh.saveMessage(m);
        }
        const QString path = fresh.root() + QStringLiteral("/messages/s1/m1.json");
        // The envelope is parsed before the damage is done, so a row gets the intact object and
        // changes a single field of it.
        row.damage(path, QJsonDocument::fromJson(readFile(path)).object());
        // Taken after the damage and before the listing, to show that reading neither repairs,
        // moves nor deletes the file.
        const QByteArray damaged = readFile(path);

        const QList<ChatMessage> listed = fresh.listMessages(QStringLiteral("s1"));
        if (row.listedWithoutPayload) {
            ASSERT_EQ(idsOf(listed), (QStringList{"m0", "m1", "m2"}));
            EXPECT_FALSE(listed[1].payload.has_value());
            EXPECT_EQ(listed[1].body, QStringLiteral("body of m1"));
        } else {
            EXPECT_EQ(idsOf(listed), (QStringList{"m0", "m2"}));
        }
        for (const ChatMessage &m : listed)
            EXPECT_EQ(m.body, QStringLiteral("body of ") + m.id);
        EXPECT_EQ(readFile(path), damaged) << "left on disk as it was";
    }
}

TEST_F(ChatStoreTest, OnlyJsonEntriesAreRead)
{
    store.saveSession(session(QStringLiteral("s1"), 0));
    store.saveMessage(message(QStringLiteral("m1"), 0));
    const QString messages = store.root() + QStringLiteral("/messages/s1/");
    // A copy of a good file under names that are not "<id>.json": an interrupted write's leftover
    // and other strays.
    for (const char *name : {"m1.json.Ab12Cd", "m1.json~", "m1.JSON", "m1.txt"})
        QFile::copy(messages + "m1.json", messages + name);
    // Valid JSON, but an array where a record has to be an object, so parsing alone does not catch
    // it.
    writeFile(store.root() + QStringLiteral("/sessions/broken.json"), "[]");
    QFile::copy(store.root() + "/sessions/s1.json", store.root() + "/sessions/s1.json.tmp");

    EXPECT_EQ(idsOf(store.listMessages(QStringLiteral("s1"))), QStringList{"m1"});
    EXPECT_EQ(store.listSessions().size(), 1);
    // filter() matches part of a name, so the file counts whether it keeps its name or has
    // something added to it. Exactly one match means that it was neither deleted nor duplicated.
    EXPECT_EQ(filesUnder(store.root() + QStringLiteral("/sessions")).filter(QStringLiteral("broken.json")).size(), 1)
        << "the record that does not decode is kept aside, not left to be written over";
}

// A thread's record that does not decode: the thread is made again (the standing ones at once) and its
// record written anew, so the damaged bytes go aside first and the person is told. Its messages are
// files of their own and stay where they are.
TEST_F(ChatStoreTest, AThreadRecordThatDoesNotDecodeGoesAsideBeforeItIsWrittenAgain)
{
    struct Row
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
    };
    const std::vector<Row> rows = {
        {"cut short", [](const QByteArray &good) { return good.left(good.size() / 2); }},
        {"zero-filled", [](const QByteArray &good) { return QByteArray(good.size(), '\0'); }},
        {"garbled", [](const QByteArray &good) { return QByteArray(good).replace('"', '~'); }},
    };
    // These ids belong to the standing threads, which are the ones soonest written over, so each
    // kind of damage is tried on both.
    for (const QString &thread : {ChatSession::assistantId, ChatSession::catchupId}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(qPrintable(thread + QStringLiteral(": ") + QLatin1String(row.name)));
            test::ScopedChatEnvironment local;
            StorageHealth health;
            SharedInstance<StorageHealth>::ScopedOverride installed(&health);
            ChatStore fresh;
            fresh.saveSession(session(thread, 1));
            fresh.saveSession(session(QStringLiteral("other"), 2));
            fresh.saveMessage(message(QStringLiteral("m1"), 1, thread));
            const QString path = fresh.root() + QStringLiteral("/sessions/") + thread + QStringLiteral(".json");
            const QByteArray damaged = row.damage(readFile(path));
            writeFile(path, damaged);

            // Listing is the step that finds the damage and moves the file, so the checks on the
            // path and on the report below depend on this call coming first.
            EXPECT_EQ(fresh.listSessions(), QList<ChatSession>{session(QStringLiteral("other"), 2)});
            EXPECT_FALSE(QFile::exists(path)) << "nothing is left to be written over";
            const QList<DamagedFile> told = health.damagedFiles();
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.first().path, path);
            ASSERT_FALSE(told.first().movedTo.isEmpty());
            // The bytes are compared with the damaged ones and not the original: the file is moved
            // as it was, with no attempt to mend it.
            EXPECT_EQ(readFile(told.first().movedTo), damaged);
            EXPECT_EQ(idsOf(fresh.listMessages(thread)), QStringList{"m1"});
        }
    }
}

// The keyring's chat key replaced (another key, or bytes that are not a key at all and so are
// replaced by a new one): the history kept here opens with neither. It goes aside whole, records and
// messages together, before anything is written among it under the new key; the person is told.
TEST_F(ChatStoreTest, AKeyThatOpensNoStoredMessageSetsTheHistoryAsideWhole)
{
    struct Row
    {
        const char *name;
        QByteArray keyringHolds; // in place of the key the history was sealed with
    };
    const Row rows[] = {
        {"another key", QByteArray(32, 'k')},
        {"garbage of another length", QByteArray(57, 'g')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::ScopedChatEnvironment local;
        StorageHealth health;
        SharedInstance<StorageHealth>::ScopedOverride installed(&health);
        ChatStore fresh;
        fresh.saveSession(session(QStringLiteral("s1"), 1));
        fresh.saveMessage(message(QStringLiteral("m1"), 1));
        fresh.saveMessage(message(QStringLiteral("m2"), 2, QStringLiteral("s2")));
        const QString root = fresh.root();
        // Keyed by path relative to the root, so the same keys can be looked up under the folder
        // the history is moved to. This checks that the layout is kept along with the contents.
        QHash<QString, QByteArray> before;
        for (const QString &file : filesUnder(root))
            before.insert(file, readFile(root + QLatin1Char('/') + file));
        EXPECT_FALSE(fresh.setAsideHistoryTheKeyDoesNotOpen()) << "the key it was sealed with opens it";
        EXPECT_TRUE(health.damagedFiles().isEmpty());

        // The order matters: the keychain's entry is replaced first and the cache cleared after.
        // With the old key still cached, the history would open and nothing would be set aside.
        local.putKey(row.keyringHolds);
        ChatCrypto::clearCachedKeys();
        EXPECT_TRUE(fresh.setAsideHistoryTheKeyDoesNotOpen());
        const QList<DamagedFile> told = health.damagedFiles();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first().reason, UnreadableFile::Reason::notOpenedWithKey);
        const QString aside = told.first().movedTo;
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(filesUnder(fresh.root()).isEmpty());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(readFile(aside + QLatin1Char('/') + it.key()), it.value()) << qPrintable(it.key());

        // The second call must change nothing, or calling it again would set aside an empty
        // history and report it once more.
        EXPECT_FALSE(fresh.setAsideHistoryTheKeyDoesNotOpen()) << "nothing sealed is left to refuse the key";
        // Goes into s1, which held m1 before. Listing m3 alone shows that the new history starts
        // empty and that the key now in use both seals and opens.
        fresh.saveMessage(message(QStringLiteral("m3"), 3));
        EXPECT_EQ(idsOf(fresh.listMessages(QStringLiteral("s1"))), QStringList{"m3"});
        EXPECT_EQ(health.damagedFiles().size(), 1);
    }
}

// One message that opens is enough: damaged files, or one sealed under another key, say nothing of the
// key beside it.
TEST_F(ChatStoreTest, AHistoryOfWhichOneMessageOpensStaysWhereItIs)
{
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    // Three threads hold one message each: unparsable in "a", sealed under another key in "b",
    // good in "c". A check that judged by one thread, or gave up at the first failure, could set
    // the good message aside with the others.
    store.saveMessage(message(QStringLiteral("m1"), 1, QStringLiteral("a")));
    writeFile(messagePath(QStringLiteral("m1"), QStringLiteral("a")), "{not json");
    store.saveMessage(message(QStringLiteral("m2"), 2, QStringLiteral("b")));
    const QString foreign = messagePath(QStringLiteral("m2"), QStringLiteral("b"));
    QJsonObject sealedElsewhere = QJsonDocument::fromJson(readFile(foreign)).object();
    sealedElsewhere["bodyCiphertext"] = QString::fromLatin1(ChatCrypto::seal("x", QByteArray(32, 'o')).toBase64());
    writeFile(foreign, QJsonDocument(sealedElsewhere).toJson());
    store.saveMessage(message(QStringLiteral("m3"), 3, QStringLiteral("c")));

    EXPECT_FALSE(store.setAsideHistoryTheKeyDoesNotOpen());
    EXPECT_TRUE(health.damagedFiles().isEmpty());
    EXPECT_EQ(idsOf(store.listMessages(QStringLiteral("c"))), QStringList{"m3"});
}

TEST_F(ChatStoreTest, AThreadWithoutMessagesNeverTouchesTheKeychain)
{
    // The key is needed only once there is a sealed body to open. Asking for it earlier would show
    // in the counts below, as a read or as the write of a newly made key.
    EXPECT_TRUE(store.listMessages(QStringLiteral("never")).isEmpty());
    EXPECT_EQ(env.keychain.readCount(), 0);
    EXPECT_EQ(env.keychain.writeCount(), 0);
}

TEST_F(ChatStoreTest, WithoutAKeyNothingIsStoredOrListed)
{
    // Saved while a key is available, so that the later empty listing means the message can't be
    // opened and not that there never was one.
    store.saveMessage(message(QStringLiteral("m1"), 0));
    ChatCrypto::clearCachedKeys();
    // Takes effect only because the cached key was cleared just before; otherwise the save that
    // follows would still find a key in memory.
    env.keychain.setPersists(false);
    store.saveMessage(message(QStringLiteral("m2"), 1));
    EXPECT_FALSE(QFile::exists(messagePath(QStringLiteral("m2"))));
    EXPECT_TRUE(store.listMessages(QStringLiteral("s1")).isEmpty());
    // The same failure shows in two ways: saveMessage returns quietly and stores nothing, while
    // saveMessageUnmeasured throws. Code that has to know whether a save worked can't rely on the
    // former.
    EXPECT_THROW(store.saveMessageUnmeasured(message(QStringLiteral("m3"), 2)), ChatCrypto::CryptoError);
}

TEST_F(ChatStoreTest, IdsThatAreNotPlainFileNamesAreRefused)
{
    // The last id has a NUL inside, which QStringLiteral keeps because it takes the literal's full
    // length. Passed to the system as a C string it would end at "nul" and name a different file.
    for (const QString &bad : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"), QString(),
                               QStringLiteral("../../escape"), QStringLiteral("nul\0x")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(store.saveSession(session(bad, 0)), ChatStore::StoreError);
        EXPECT_THROW(store.saveMessageUnmeasured(message(QStringLiteral("m"), 0, bad)), ChatStore::StoreError);
        EXPECT_THROW(store.saveMessageUnmeasured(message(bad, 0)), ChatStore::StoreError);
        // saveMessage, the deletions and the listing must take the same names without throwing,
        // and must touch nothing. An id of ".." that got through deleteSession could remove
        // folders above the messages.
        store.saveMessage(message(bad, 0, bad));
        store.deleteSession(bad);
        store.deleteMessage(QStringLiteral("s1"), bad);
        EXPECT_TRUE(store.listMessages(bad).isEmpty());
    }
    EXPECT_EQ(filesUnder(env.paths.dir.path()), QStringList()) << "nothing written anywhere";
}

TEST_F(ChatStoreTest, DeletingASessionTakesItsMessagesAndMissingThingsAreFine)
{
    store.saveSession(session(QStringLiteral("s1"), 0));
    store.saveSession(session(QStringLiteral("s2"), 0));
    store.saveMessage(message(QStringLiteral("m1"), 0));
    store.saveMessage(message(QStringLiteral("m2"), 0));
    store.saveMessage(message(QStringLiteral("x"), 0, QStringLiteral("s2")));

    store.deleteMessage(QStringLiteral("s1"), QStringLiteral("m2"));
    EXPECT_EQ(idsOf(store.listMessages(QStringLiteral("s1"))), QStringList{"m1"});
    store.deleteSession(QStringLiteral("s1"));
    // Deleting what does not exist is no error, so callers need not check first. Neither call may
    // disturb s2, which the exact file list below confirms.
    store.deleteSession(QStringLiteral("absent"));
    store.deleteMessage(QStringLiteral("absent"), QStringLiteral("m1"));
    EXPECT_EQ(filesUnder(store.root()), (QStringList{"messages/s2/x.json", "sessions/s2.json"}));
}

TEST_F(ChatStoreTest, SavingAgainReplacesTheFile)
{
    ChatMessage m = message(QStringLiteral("m1"), 0);
    store.saveMessage(m);
    // Changes one sealed field and one stored in the clear, so both parts of the envelope have to
    // be rewritten. The list must hold a single entry, since the id names the file.
    m.body = QStringLiteral("edited");
    m.status = MessageStatus::failed;
    store.saveMessage(m);
    EXPECT_EQ(store.listMessages(QStringLiteral("s1")), QList<ChatMessage>{m});
}

} // namespace
