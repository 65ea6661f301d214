/*
 * Drives AttachmentStaging, which checks picked files and pasted bytes, uploads them through its
 * own service and keeps the finished ones for the next message. Most tests hold one upload inside
 * its token refresh, look at the counts and error text in that state, then release it and wait
 * until no upload is pending. Time therefore matters: some results are there when the call
 * returns, others only after the event loop has run. The two tests at the end need no backend and
 * check the tables for MIME types and error texts.
 */
#include "app/Chat/AttachmentStaging.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Services/Http/HttpClient.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedChatBackend.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/AttachmentRoutes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;
using namespace std::chrono_literals;
using devbackend::AttachmentScript;

namespace {

// Spelled out here and not taken from the code under test, so that a changed wording fails.
const QString noRoomText = QStringLiteral("Up to 5 files per message");
const QString tooLargeText = QStringLiteral("File exceeds 100 MB limit");
const QString executableText = QStringLiteral("Executable files aren't allowed");
const QString notRegularText = QStringLiteral("Couldn't read file: not a regular file");

// For two files left out this gives "Up to 5 files per message — 2 not added".
QString partialFitText(int dropped)
{
    return QStringLiteral("Up to 5 files per message — %1 not added").arg(dropped);
}

class AttachmentStagingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stand.started);
        // The picked files live beside the cache folder, not in it, so what a test writes cannot
        // be taken for a cached file.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("files")));
    }

    // The thread id is passed as a function that reads the fixture's member, so a test can switch
    // threads by assigning `threadId` while a staging object is alive. Objects made within one
    // test share the same cache folder.
    std::unique_ptr<AttachmentStaging> makeStaging()
    {
        return std::make_unique<AttachmentStaging>([this] { return threadId; },
                                                   AttachmentCache(dir.filePath(QStringLiteral("cache"))));
    }
    // Opening for writing truncates, so a name used again in a later row starts with fresh
    // content. The file is closed on return, before anyone reads it.
    QUrl file(const QString &name, const QByteArray &bytes = "content")
    {
        const QString path = dir.filePath(QStringLiteral("files/") + name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    // A file of that size whose bytes take no room on disk; none where the file system cannot.
    std::optional<QUrl> sparseFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(QStringLiteral("files/") + name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || !out.resize(size))
            return std::nullopt;
        return QUrl::fromLocalFile(path);
    }
    // The ASSERT leaves just this helper, so after a timeout the test still goes on to its own
    // checks.
    static void waitIdle(const AttachmentStaging &staging)
    {
        // Generous: one case uploads a file of the full size limit.
        ASSERT_TRUE(test::processEventsUntil([&] { return staging.pendingUploadCount() == 0; }, 60000));
        EXPECT_FALSE(staging.isUploadingAttachment());
    }
    // Starts all uploads first and then waits for them together. It must not be called while an
    // upload is held, since the wait would run into its timeout.
    void stage(AttachmentStaging &staging, int count)
    {
        for (int i = 0; i < count; ++i)
            staging.attachImage("staged", QStringLiteral("text/plain"), QStringLiteral("s%1.txt").arg(i));
        waitIdle(staging);
    }
    // `staged` attachments staged and, when asked, one more upload waiting until release().
    std::unique_ptr<AttachmentStaging> stagingWith(int staged, bool oneInFlight)
    {
        auto staging = makeStaging();
        stage(*staging, staged);
        if (oneInFlight) {
            // Set up only after the others are finished: the hold applies to the next token
            // refresh, which one of the `staged` uploads would otherwise take.
            holdNextUpload();
            staging->attachImage("held", QStringLiteral("text/plain"), std::nullopt);
        }
        return staging;
    }
    // The next upload waits in its token refresh until release().
    void holdNextUpload()
    {
        // A new Completion is needed for every hold, because the old one may already be complete
        // and would let the upload straight through.
        signIn.release = Completion<bool>();
        // Counted from the refreshes made so far: with refreshCalls at 3, the fourth call is the
        // one that waits.
        signIn.holdCall = signIn.refreshCalls + 1;
    }
    void release() { signIn.release.complete(true); }
    int requestsTo(const std::string &path) const
    {
        int count = 0;
        for (const auto &request : stand.backend.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    test::ScopedChatBackend stand;
    test::FakeSignInAccess signIn;
    test::TempDir dir;
    QString threadId = QStringLiteral("thread-a");
};

// Staged files and running uploads both take up room, and it is worked out once per call. With 3
// staged and 1 in flight, 5 - 4 = 1 place is left, so of three files one is taken and two are
// reported. With six files and an empty list, the first five are taken; "lib.so" uses up its place
// although it is refused, so four uploads start and "6.txt" stays out. The text about the dropped
// file remains and is not replaced by the one for the executable.
TEST_F(AttachmentStagingTest, RoomIsCountedOnceForTheWholeBatch)
{
    struct Row
    {
        const char *name;
        int staged;
        bool oneInFlight;
        QStringList files; // written to disk unless named "missing…"; ".so" is an executable type
        int taken;         // read, each counted (its chip showing) from the call on
        int started;
        std::optional<QString> error;
    };
    const Row rows[] = {
        {"threeStagedOneInFlightThreeFiles", 3, true, {"a.txt", "b.txt", "c.txt"}, 1, 1, partialFitText(2)},
        {"fiveStagedReadsNoFile", 5, false, {"missing.txt"}, 0, 0, noRoomText},
        {"fourStagedOneInFlight", 4, true, {"a.txt"}, 0, 0, noRoomText},
        {"sixFilesTheSecondRefused",
         0,
         false,
         {"1.txt", "lib.so", "3.txt", "4.txt", "5.txt", "6.txt"},
         5,
         4,
         partialFitText(1)},
        {"allFit", 2, false, {"a.txt", "b.md", "c.json"}, 3, 3, std::nullopt},
        {"emptyListOnlyClearsTheError", 1, false, {}, 0, 0, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto staging = stagingWith(row.staged, row.oneInFlight);
        // Whether refused for its type or for lack of room, this leaves an error text behind, so a
        // row that expects none proves that attach() cleared it.
        staging->attachImage("x", QStringLiteral("application/x-msdownload"), std::nullopt);
        ASSERT_TRUE(staging->attachmentError()) << "an earlier error to clear";
        QList<QUrl> urls;
        // Names starting with "missing" are not created. If such a file were read despite the full
        // message, the error would speak of reading and not of room.
        for (const QString &name : row.files)
            urls.append(name.startsWith(QLatin1String("missing")) ? QUrl::fromLocalFile(dir.filePath(name))
                                                                  : file(name));

        // Already 1 when an upload is held, hence the difference below.
        const int before = staging->pendingUploadCount();
        staging->attach(urls);
        // Checked before the event loop runs again, so no taken file can have finished or been
        // refused yet.
        EXPECT_EQ(staging->pendingUploadCount() - before, row.taken);
        EXPECT_EQ(staging->attachmentError(), row.error);

        release();
        waitIdle(*staging);
        // For the first row this is 3 staged + 1 released + 1 started = 5, exactly the limit.
        EXPECT_EQ(staging->stagedAttachments().size(), row.staged + (row.oneInFlight ? 1 : 0) + row.started);
        EXPECT_EQ(staging->attachmentError(), row.error) << "every upload succeeded";
    }
}

// Unlike files, bytes are judged inside the call: the error text and the count are right as soon
// as attachImage returns. The type is looked at before the size, as the row that breaks both rules
// shows.
TEST_F(AttachmentStagingTest, ImageBytesAreRefusedWhenTheMessageIsFull)
{
    struct Row
    {
        const char *name;
        int staged;
        bool oneInFlight;
        QString mime;
        qint64 size;
        std::optional<QString> error;
    };
    const Row rows[] = {
        {"fourStaged", 4, false, QStringLiteral("image/png"), 3, std::nullopt},
        {"fourStagedOneInFlight", 4, true, QStringLiteral("image/png"), 3, noRoomText},
        {"fiveStaged", 5, false, QStringLiteral("image/png"), 3, noRoomText},
        {"executable", 0, false, QStringLiteral("application/x-elf"), 3, executableText},
        {"typeBeforeSize", 0, false, QStringLiteral("application/x-elf"), AttachmentMime::maxBytes + 1, executableText},
        {"oneByteOver", 0, false, QStringLiteral("image/png"), AttachmentMime::maxBytes + 1, tooLargeText},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto staging = stagingWith(row.staged, row.oneInFlight);
        // The held upload is still waiting for its token and has asked for nothing yet, so its
        // request arrives after this and is the single one expected for a full message with an
        // upload in flight.
        stand.backend.clearRequests();
        const int before = staging->pendingUploadCount();
        staging->attachImage(QByteArray(row.size, 'p'), row.mime, QStringLiteral("p.png"));
        EXPECT_EQ(staging->attachmentError(), row.error);
        EXPECT_EQ(staging->pendingUploadCount() - before, row.error ? 0 : 1);
        release();
        waitIdle(*staging);
        if (row.error) {
            EXPECT_EQ(requestsTo("/chat/files/upload-url"), row.oneInFlight ? 1 : 0) << "no request for a refused file";
        }
    }
}

// Walks files through the checks that come between picking and uploading: readable, a regular
// file, an allowed type, and within the size limit. They run after attach() has returned, and a
// file that fails one must cause no request.
TEST_F(AttachmentStagingTest, EachFileIsCheckedBeforeItsUpload)
{
    struct Row
    {
        const char *name;
        // A function and not a finished URL, so that each file is created when its row is reached.
        // An empty result means the file system cannot provide it.
        std::function<std::optional<QUrl>()> make;
        std::optional<QString> error; // one ending in ": " is followed by the system's reason
        bool startsUpload;
    };
    const qint64 limit = AttachmentMime::maxBytes;
    test::NonRegularFiles nonRegular(dir.path());
    ASSERT_TRUE(nonRegular.made);
    // Makes a symbolic link inside the files folder, so that the name the user picks differs from
    // the file behind it.
    const auto link = [&](const QString &name, const QString &target) -> std::optional<QUrl> {
        const QString path = dir.filePath(QStringLiteral("files/") + name);
        if (!QFile::link(target, path))
            return std::nullopt;
        return QUrl::fromLocalFile(path);
    };
    // The huge file claims 64 << 30 bytes, which is 64 GiB, while taking hardly any disk space.
    // Both rows for an executable type and an oversized file must report the type or size from the
    // file's description alone, without loading the content.
    const Row rows[] = {
        {"missing", [&] { return std::optional(QUrl::fromLocalFile(dir.filePath(QStringLiteral("nothing.txt")))); },
         QStringLiteral("Couldn't read file: "), false},
        {"folder", [&] { return std::optional(QUrl::fromLocalFile(dir.filePath(QStringLiteral("files")))); },
         notRegularText, false},
        // What a link names is what is checked, and what is read.
        {"linkToAPipe", [&] { return link(QStringLiteral("pipe-link.txt"), nonRegular.fifo); }, notRegularText, false},
        {"linkToTheLimitFile",
         [&] {
             const std::optional<QUrl> target = sparseFile(QStringLiteral("target.bin"), limit);
             return target ? link(QStringLiteral("limit-link.bin"), target->toLocalFile()) : std::nullopt;
         },
         std::nullopt, true},
        {"executableType", [&] { return std::optional(file(QStringLiteral("lib.so"))); }, executableText, false},
        {"executableTypeBeforeSize", [&] { return sparseFile(QStringLiteral("big.so"), limit + 1); }, executableText,
         false},
        {"oneByteOver", [&] { return sparseFile(QStringLiteral("over.bin"), limit + 1); }, tooLargeText, false},
        // Read whole, this one would not fit in memory: its size is taken before it is read.
        {"farTooLargeIsNotRead", [&] { return sparseFile(QStringLiteral("huge.bin"), qint64(64) << 30); }, tooLargeText,
         false},
        {"exactlyTheLimit", [&] { return sparseFile(QStringLiteral("limit.bin"), limit); }, std::nullopt, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QUrl> url = row.make();
        // Counted as a failure and not skipped quietly, but the remaining rows still run.
        if (!url) {
            ADD_FAILURE() << "this file system cannot make the file";
            continue;
        }
        stand.backend.clearRequests();
        auto staging = makeStaging();
        // Opening a pipe for reading blocks until someone opens it for writing. Without this
        // guard, code that opened the pipe would hang the whole run instead of failing one row
        // after ten seconds.
        test::PipeRescue rescue(nonRegular.fifo, 10s);
        staging->attach({*url});
        EXPECT_FALSE(rescue.rescued()) << "the call waited on the pipe";
        EXPECT_EQ(staging->pendingUploadCount(), 1) << "counted while it is read";
        // Even the missing file shows no error yet, since the checks themselves are put off until
        // the event loop runs.
        EXPECT_EQ(staging->attachmentError(), std::nullopt) << "nothing is read before the call returns";
        // Rows that do upload are not waited for here, because that would send a file of the full
        // size limit.
        if (!row.startsUpload)
            waitIdle(*staging);
        // The system's reason differs between platforms, so just the fixed beginning is compared,
        // plus the fact that something follows it.
        if (row.error && row.error->endsWith(QLatin1String(": "))) {
            ASSERT_TRUE(staging->attachmentError());
            EXPECT_TRUE(staging->attachmentError()->startsWith(*row.error))
                << staging->attachmentError()->toStdString();
            EXPECT_GT(staging->attachmentError()->size(), row.error->size()) << "the reason follows";
        } else if (row.error) {
            EXPECT_EQ(staging->attachmentError(), row.error);
        } else {
            EXPECT_EQ(staging->attachmentError(), std::nullopt);
        }
        if (row.startsUpload) {
            // The whole file is offered; sending it is the service's business, so the upload is
            // dropped with its owner once it has asked for its URL.
            EXPECT_TRUE(test::processEventsUntil([&] { return requestsTo("/chat/files/upload-url") == 1; }));
            const QJsonObject issue
                = QJsonDocument::fromJson(QByteArray::fromStdString(stand.backend.requests().at(0).body)).object();
            EXPECT_EQ(issue.value(QStringLiteral("size_bytes")).toInteger(), limit);
            staging.reset();
            // The network manager is shared by the whole process and its replies are its children.
            // Waiting until none is left keeps a dying upload from putting a request into the next
            // row's log.
            EXPECT_TRUE(test::processEventsUntil(
                [] { return HttpClient::networkManager()->findChildren<QNetworkReply *>().isEmpty(); }));
        } else {
            EXPECT_TRUE(staging->stagedAttachments().isEmpty());
            EXPECT_TRUE(stand.backend.requests().empty());
        }
        // Ends the guard before the last look at it, which covers the read made by the event loop
        // as well as the call itself.
        rescue.done();
        EXPECT_FALSE(rescue.rescued()) << "the read waited on the pipe";
        // For a link this removes the link and not its target. For the folder and the missing file
        // it fails without effect.
        QFile::remove(url->toLocalFile());
    }
}

// Besides the result, this fixes the order of the signals: the error text must be in place before
// the uploading state goes off, so a listener that reacts to the end of the upload already finds
// the reason.
TEST_F(AttachmentStagingTest, ARefusedUploadShowsItsTextAndLeavesTheListAsItWas)
{
    const auto staging = makeStaging();
    stage(*staging, 1);
    const QList<ChatAttachment> before = staging->stagedAttachments();
    // Connected after the first upload is done, so the list holds the changes of the refused one
    // alone: on once, off once.
    QList<bool> uploading;
    QObject::connect(staging.get(), &AttachmentStaging::isUploadingAttachmentChanged, staging.get(),
                     [&] { uploading.append(staging->isUploadingAttachment()); });
    std::optional<bool> uploadingWhenTheErrorCame;
    QObject::connect(staging.get(), &AttachmentStaging::attachmentErrorChanged, staging.get(), [&] {
        // The signal also comes when a text is cleared, and that case is left out. The value stays
        // empty if no error was ever announced, which would fail the check below as well.
        if (staging->attachmentError())
            uploadingWhenTheErrorCame = staging->isUploadingAttachment();
    });

    devbackend::scriptAttachmentAnswers(stand.backend, {AttachmentScript::putTooLarge});
    staging->attachImage("too much", QStringLiteral("image/png"), QStringLiteral("p.png"));
    waitIdle(*staging);
    EXPECT_EQ(staging->attachmentError(), tooLargeText);
    EXPECT_EQ(staging->stagedAttachments(), before);
    EXPECT_EQ(uploading, (QList<bool>{true, false}));
    EXPECT_EQ(uploadingWhenTheErrorCame, true) << "the count goes down after the text is set";
}

// attach() reads the file only after it has returned, and the thread changes right behind the
// call. The session id can therefore only be right if it is taken inside the call and kept with
// the upload, not looked up when the request is sent.
TEST_F(AttachmentStagingTest, AnUploadBelongsToTheThreadOpenWhenItStarted)
{
    const auto staging = makeStaging();
    holdNextUpload();
    staging->attach({file(QStringLiteral("a.txt"))});
    threadId = QStringLiteral("thread-b");
    release();
    waitIdle(*staging);
    ASSERT_EQ(staging->stagedAttachments().size(), 1);
    const auto requests = stand.backend.requests();
    ASSERT_FALSE(requests.empty());
    // The first request is the one that asks for the upload URL, and it carries the session id.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests.front().body))
                  .object()
                  .value(QStringLiteral("session_id")),
              QStringLiteral("thread-a"));
    EXPECT_EQ(staging->stagedAttachments().at(0).filename, QStringLiteral("a.txt"));
    EXPECT_EQ(staging->stagedAttachments().at(0).mimeType, QStringLiteral("text/plain"));
}

// clear() does not wait for a running upload. When that one ends later, neither its attachment nor
// its error text may appear in the emptied list, but the pending count must still return to zero.
TEST_F(AttachmentStagingTest, ClearDropsTheListAndWhatAnEarlierUploadBrings)
{
    struct Row
    {
        const char *name;
        std::optional<AttachmentScript> script;
    };
    const Row rows[] = {{"uploadSucceeds", std::nullopt}, {"uploadFails", AttachmentScript::putForbiddenText}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto staging = makeStaging();
        stage(*staging, 2);
        staging->attachImage("x", QStringLiteral("application/x-elf"), std::nullopt);
        if (row.script)
            devbackend::scriptAttachmentAnswers(stand.backend, {*row.script});
        // Set after stage(), which needs its own uploads to run through.
        holdNextUpload();
        staging->attachImage("late", QStringLiteral("text/plain"), QStringLiteral("late.txt"));
        ASSERT_EQ(staging->pendingUploadCount(), 1);

        staging->clear();
        EXPECT_TRUE(staging->stagedAttachments().isEmpty());
        EXPECT_EQ(staging->attachmentError(), std::nullopt);
        release();
        waitIdle(*staging);
        EXPECT_TRUE(staging->stagedAttachments().isEmpty());
        EXPECT_EQ(staging->attachmentError(), std::nullopt);
        EXPECT_EQ(staging->pendingUploadCount(), 0);

        // In the failing row this upload succeeds too, as the scripted refusal was spent on the
        // late one. It also shows that the clear shuts out just the uploads started before it.
        stage(*staging, 1);
        EXPECT_EQ(staging->stagedAttachments().size(), 1) << "uploads after the clear are staged";
    }
}

// The four messages name five ids, of which three are distinct: file-1, file-2 and file-gone. Each
// must be asked for once, and the one the backend does not know must not spoil the others or fail
// the whole prefetch.
TEST_F(AttachmentStagingTest, HistoryPrefetchFetchesEachIdOnceAndAllSideBySide)
{
    // A separate cache folder: this service only puts file-1 and file-2 on the backend, and the
    // staging object under test must start without copies of them.
    AttachmentService source(AttachmentCache(dir.filePath(QStringLiteral("source"))));
    for (const char *text : {"first", "second"})
        test::succeed<std::exception>(
            source.upload(text, QStringLiteral("text/plain"), std::nullopt, QStringLiteral("t")));
    const auto message
        = [](QStringList ids) { return ChatMessage::user(QStringLiteral("t"), QStringLiteral("m"), ids); };
    const QList<ChatMessage> history{message({QStringLiteral("file-1"), QStringLiteral("file-2")}),
                                     message({QStringLiteral("file-2")}), message({}),
                                     message({QStringLiteral("file-gone"), QStringLiteral("file-1")})};

    const auto staging = makeStaging();
    stand.backend.clearRequests();
    test::waitForTask(staging->prefetchAttachmentsForHistory({message({}), message({})}));
    EXPECT_TRUE(stand.backend.requests().empty()) << "nothing to fetch costs no request";

    // The first fetch waits in its token refresh; the others go on meanwhile.
    holdNextUpload();
    bool done = false;
    QCoro::Task<void> running = test::markDone(staging->prefetchAttachmentsForHistory(history), done);
    // Would run into its timeout if the ids were fetched one after another, because file-1 is
    // first and is being held.
    EXPECT_TRUE(test::processEventsUntil([&] {
        return requestsTo("/chat/files/file-2/download-url") == 1
            && requestsTo("/chat/files/file-gone/download-url") == 1;
    }));
    EXPECT_EQ(requestsTo("/chat/files/file-1/download-url"), 0);
    // The whole prefetch is finished only when its slowest fetch is, so it must still be open
    // here.
    EXPECT_FALSE(done);
    release();
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
    // Already finished by now; waiting on it brings out an exception that the flag alone would
    // hide.
    test::waitForTask(std::move(running));

    EXPECT_EQ(requestsTo("/chat/files/file-1/download-url"), 1);
    EXPECT_EQ(requestsTo("/chat/files/file-2/download-url"), 1);
    EXPECT_EQ(requestsTo("/chat/files/file-gone/download-url"), 1);
    const AttachmentCache &cache = staging->attachments().cache();
    EXPECT_TRUE(QFile::exists(*cache.dataPath(QStringLiteral("file-1"))));
    EXPECT_TRUE(QFile::exists(*cache.dataPath(QStringLiteral("file-2"))));
    // An id the backend does not know leaves no file behind and no error for the caller.
    EXPECT_FALSE(QFile::exists(*cache.dataPath(QStringLiteral("file-gone"))));
}

// Staged attachments are looked up in memory first, then the sidecar on disk.
TEST_F(AttachmentStagingTest, AttachmentMetaPrefersTheStagedValuesAndNeverLeavesTheCache)
{
    const auto staging = makeStaging();
    stage(*staging, 1);
    const ChatAttachment staged = staging->stagedAttachments().at(0);
    const AttachmentCache &cache = staging->attachments().cache();
    // Without its sidecar, the staged attachment can be described just from the list in memory.
    ASSERT_TRUE(QFile::remove(*cache.metaPath(staged.id)));
    const ChatAttachmentMeta onDisk{QStringLiteral("text/csv"), 9, QStringLiteral("d.csv")};
    cache.writeMetaSidecar(QStringLiteral("cached-only"), onDisk);
    // A valid sidecar beside the cache folder, which a path-like id would reach.
    QFile outside(dir.filePath(QStringLiteral("escape.meta.json")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(R"({"mimeType":"text/plain","sizeBytes":1})");
    // Flushes the content. With an empty file, the path-like id would give nothing for the wrong
    // reason and the check would prove little.
    outside.close();

    struct Row
    {
        const char *name;
        QString id;
        std::optional<ChatAttachmentMeta> expected;
    };
    // "../escape" joined to the cache folder leads to the valid escape.meta.json written above, so
    // an empty answer shows that the id itself was refused.
    const Row rows[] = {
        {"stagedWithoutSidecar", staged.id, ChatAttachmentMeta{staged.mimeType, staged.sizeBytes, staged.filename}},
        {"sidecarOnly", QStringLiteral("cached-only"), onDisk},
        {"neither", QStringLiteral("file-none"), std::nullopt},
        {"pathLikeId", QStringLiteral("../escape"), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(staging->attachmentMeta(row.id), row.expected) << row.name;
}

// The type follows from the extension, without regard to case; the paths under /tmp need not
// exist. An unknown or missing extension becomes application/octet-stream, which is accepted:
// files are kept out by a list of refused types, not let in by a list of known ones.
TEST(AttachmentStagingRules, MimeTypeByExtension)
{
    const struct
    {
        const char *fileName;
        QString expected;
        bool accepted;
    } rows[] = {
        {"notes.MD", QStringLiteral("text/markdown"), true},
        {"a.markdown", QStringLiteral("text/markdown"), true},
        {"App.TSX", QStringLiteral("application/typescript"), true},
        {"b.ts", QStringLiteral("application/typescript"), true},
        {"IMG_1.HEIC", QStringLiteral("image/heic"), true},
        {"data.csv", QStringLiteral("text/csv"), true},
        {"x.json", QStringLiteral("application/json"), true},
        {"s.py", QStringLiteral("text/x-python"), true},
        {"k.swift", QStringLiteral("text/x-swift"), true},
        {"m.go", QStringLiteral("text/x-go"), true},
        {"r.rs", QStringLiteral("text/x-rust"), true},
        {"c.yml", QStringLiteral("text/x-yaml"), true},
        {"c.YAML", QStringLiteral("text/x-yaml"), true},
        {"c.toml", QStringLiteral("text/x-toml"), true},
        {"run.sh", QStringLiteral("text/x-shellscript"), true},
        {"photo.png", QStringLiteral("image/png"), true},
        {"doc.pdf", QStringLiteral("application/pdf"), true},
        {"odd.zzqqx", QStringLiteral("application/octet-stream"), true},
        {"noextension", QStringLiteral("application/octet-stream"), true},
        {"setup.exe", QStringLiteral("application/x-msdownload"), false},
        {"tool.jar", QStringLiteral("application/java-archive"), false},
        {"libx.so", QStringLiteral("application/x-sharedlib"), false},
        {"disk.dmg", QStringLiteral("application/x-apple-diskimage"), false},
    };
    for (const auto &row : rows) {
        const QString mime
            = AttachmentStaging::mimeType(QUrl::fromLocalFile(QStringLiteral("/tmp/") + QLatin1String(row.fileName)));
        EXPECT_EQ(mime, row.expected) << row.fileName;
        EXPECT_EQ(AttachmentMime::isAccepted(mime), row.accepted) << row.fileName;
    }
}

// One function words every failure, for downloads too. A status of 0 or -1 stands for no HTTP
// answer, so no number is shown, and 413 shares its text with the local size check.
TEST(AttachmentStagingRules, UploadErrorTexts)
{
    BackendFailure refused;
    refused.kind = FailureKind::transport;
    refused.message = QStringLiteral("Connection refused");
    const BackendFailure unconfigured{.kind = FailureKind::notConfigured,
                                      .message = QStringLiteral("CHAT_API_BASE_URL is not set")};
    using Kind = AttachmentError::Kind;
    // Exception pointers let one table hold errors of unrelated classes and keep the full type of
    // each; stored as std::exception values they would be cut down to the base class.
    const struct
    {
        const char *name;
        std::exception_ptr error;
        QString expected;
    } rows[] = {
        {"upload400", std::make_exception_ptr(AttachmentError::uploadFailed(400)),
         QStringLiteral("Server rejected upload (HTTP 400) — check file integrity")},
        {"upload413", std::make_exception_ptr(AttachmentError::uploadFailed(413)), tooLargeText},
        {"uploadNoAnswer", std::make_exception_ptr(AttachmentError::uploadFailed(-1)),
         QStringLiteral("Upload failed — check your connection")},
        {"uploadZero", std::make_exception_ptr(AttachmentError::uploadFailed(0)),
         QStringLiteral("Upload failed — check your connection")},
        {"upload500", std::make_exception_ptr(AttachmentError::uploadFailed(500)),
         QStringLiteral("Upload failed (HTTP 500)")},
        {"downloadZero", std::make_exception_ptr(AttachmentError::downloadFailed(0)),
         QStringLiteral("Download failed")},
        {"downloadNoAnswer", std::make_exception_ptr(AttachmentError::downloadFailed(-1)),
         QStringLiteral("Download failed")},
        {"download404", std::make_exception_ptr(AttachmentError::downloadFailed(404)),
         QStringLiteral("Download failed (HTTP 404)")},
        {"notSignedIn", std::make_exception_ptr(AttachmentError(Kind::notSignedIn)),
         QStringLiteral("Sign in to upload attachments")},
        {"tooLarge", std::make_exception_ptr(AttachmentError(Kind::tooLarge)), tooLargeText},
        {"unsupportedType", std::make_exception_ptr(AttachmentError(Kind::unsupportedType)), executableText},
        {"finalizeFailed", std::make_exception_ptr(AttachmentError(Kind::finalizeFailed)),
         QStringLiteral("Server couldn't finalize upload")},
        {"decode", std::make_exception_ptr(AttachmentError(Kind::decode)),
         QStringLiteral("Server returned an unexpected response")},
        {"decoder",
         std::make_exception_ptr(
             DecodingError(DecodingError::Kind::KeyNotFound, QString(), QStringLiteral("No value for key \"ok\""))),
         QStringLiteral("Upload failed: No value for key \"ok\"")},
        // A backend call's failure reads as why and what to do, never the transport's or the setting's own words.
        {"transport", std::make_exception_ptr(BackendError(refused)),
         QStringLiteral("Upload failed. Couldn't reach the server — check your connection and try again.")},
        {"notConfigured", std::make_exception_ptr(BackendError(unconfigured)),
         QStringLiteral("Upload failed. Ondi isn't set up to reach its server yet — finish setup, then try again.")},
        {"other", std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("Upload failed: disk full")},
    };
    for (const auto &row : rows) {
        // Caught as the base class on purpose: describeUploadError gets a std::exception reference
        // and has to find out by itself which error is behind it. A type it does not know falls
        // back to "Upload failed: " and the error's own message, as for "disk full".
        try {
            std::rethrow_exception(row.error);
        } catch (const std::exception &error) {
            EXPECT_EQ(AttachmentStaging::describeUploadError(error), row.expected) << row.name;
        }
    }
}

} // namespace
