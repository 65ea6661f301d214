#include "app/Chat/AssistantAttachmentExtractor.h"
#include "app/Chat/AttachmentCache.h"
#include "core/Chat/Model/LocalAttachmentID.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QString block(const QString &attributes, const QByteArray &data)
{
    return QStringLiteral("<attachment %1>%2</attachment>").arg(attributes, QString::fromLatin1(data.toBase64()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AssistantAttachmentExtractorTest : public ::testing::Test
{
protected:
    QStringList cachedFiles() const
    {
        QStringList names = QDir(cache.cacheDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return names;
    }

    test::TempDir dir;
    AttachmentCache cache{dir.filePath(QStringLiteral("attachments"))};
};

TEST_F(AssistantAttachmentExtractorTest, EachBlockBecomesACachedFileUnderANewLocalId)
{
    const QString reply = QStringLiteral("Here you go.\n\n") + block(R"(filename="a.md" mime="text/markdown")", "# A")
        + QStringLiteral("\n\n\n\nand\n") + block({}, "raw bytes");
    const auto result = AssistantAttachmentExtractor::extract(reply, cache);
    EXPECT_EQ(result.cleanedBody, QStringLiteral("Here you go.\n\nand"));
    ASSERT_EQ(result.attachmentIds.size(), 2);
    for (const QString &id : result.attachmentIds)
        EXPECT_TRUE(LocalAttachmentID::isLocal(id)) << id.toStdString();
    EXPECT_EQ(readFile(*cache.dataPath(result.attachmentIds[0])), QByteArray("# A"));
    EXPECT_EQ(cache.readMeta(result.attachmentIds[0]),
              (ChatAttachmentMeta{QStringLiteral("text/markdown"), 3, QStringLiteral("a.md")}));
    EXPECT_EQ(cache.readMeta(result.attachmentIds[1]),
              (ChatAttachmentMeta{QStringLiteral("application/octet-stream"), 9, QStringLiteral("attachment")}));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(QFile::permissions(*cache.dataPath(result.attachmentIds[1])) & QFileDevice::Permissions(0x7077), owner);
    EXPECT_EQ(QFile::permissions(*cache.metaPath(result.attachmentIds[1])) & QFileDevice::Permissions(0x7077), owner);

    const auto again = AssistantAttachmentExtractor::extract(reply, cache);
    EXPECT_NE(again.attachmentIds, result.attachmentIds) << "the same block twice gives two files";
    EXPECT_EQ(cachedFiles().size(), 8);
}

// Blocks that yield no file: the text loses them all the same, nothing is stored.
TEST_F(AssistantAttachmentExtractorTest, BlocksThatStoreNothing)
{
    struct Row
    {
        const char *name;
        QString block;
        bool logged;
    };
    const std::vector<Row> rows = {
        {"not base64", QStringLiteral("<attachment filename=\"x\">not base64!</attachment>"), false},
        {"executable type", block(R"(mime="application/x-msdownload" filename="setup.exe")", "MZ"), true},
        {"executable type in capitals", block(R"(mime="Application/X-ELF")", "ELF"), true},
        {"empty type", block(R"(mime="" mime_type="x/y")", "hi"), true},
        {"over the size limit", block(R"(mime="text/plain")", QByteArray(65, 'a')), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture log("com.quillstead.attachment-extract");
        const auto result = AssistantAttachmentExtractor::extract(
            QStringLiteral("before ") + row.block + QStringLiteral(" after"), cache, 64);
        EXPECT_EQ(result.cleanedBody, QStringLiteral("before  after"));
        EXPECT_TRUE(result.attachmentIds.isEmpty());
        EXPECT_EQ(!log.lines().isEmpty(), row.logged);
    }
    EXPECT_TRUE(cachedFiles().isEmpty());

    const auto exactly
        = AssistantAttachmentExtractor::extract(block(R"(mime="text/plain")", QByteArray(64, 'a')), cache, 64);
    EXPECT_EQ(exactly.attachmentIds.size(), 1) << "a file of exactly the limit is kept";
}

TEST_F(AssistantAttachmentExtractorTest, AReplyWithoutBlocksTouchesNoFile)
{
    const auto result = AssistantAttachmentExtractor::extract(QStringLiteral("  plain\n\n\n\ntext "), cache);
    EXPECT_EQ(result, (AssistantAttachmentExtractor::Result{QStringLiteral("plain\n\ntext"), {}}));
    EXPECT_TRUE(cachedFiles().isEmpty());
}

TEST(AssistantAttachmentExtractor, AnUnwritableCacheLogsEachBlockAndKeepsNoIds)
{
    test::TempDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("attachments"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const AttachmentCache cache(notAFolder);
    test::LogCapture log("com.quillstead.attachment-extract");
    const auto result = AssistantAttachmentExtractor::extract(
        QStringLiteral("x ") + block(R"(mime="text/plain")", "one") + block(R"(mime="text/plain")", "two"), cache);
    EXPECT_EQ(result.cleanedBody, QStringLiteral("x"));
    EXPECT_TRUE(result.attachmentIds.isEmpty());
    EXPECT_EQ(log.lines().size(), 2);
    for (const auto &line : log.lines())
        EXPECT_TRUE(line.message.contains(QStringLiteral("persist failed"))) << line.message.toStdString();
}

} // namespace
