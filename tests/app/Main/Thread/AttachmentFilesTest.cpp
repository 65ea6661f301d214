/*
 * Checks how a cached attachment is given a proper file name, sorted into a kind, sized and
 * previewed. Cached files lie under their id; correctlyNamedPath() copies one to a folder named
 * after the id inside a separate copies folder, and returns the cached path whenever it makes no
 * copy. The tests work on real files in temporary folders, because permissions, existing copies
 * and missing sources are part of the behaviour.
 */
#include "app/Main/Thread/AttachmentFiles.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quillstead;
using AttachmentFiles::Kind;

namespace {

class NamedCopy : public ::testing::Test
{
protected:
    // The order of these members matters: cacheDir is built from dir and copies from cacheDir, and
    // members are initialised in the order they are declared.
    test::TempDir dir;
    QString cacheDir = dir.filePath(QStringLiteral("attachments"));
    QString copies = AttachmentFiles::copiesFolder(cacheDir);

    // Opening with WriteOnly empties an existing file, so a second call with the same id replaces
    // the cached bytes. The file is closed on return, before a caller copies it.
    QString cached(const QString &fileId, const QByteArray &bytes = "bytes")
    {
        QDir().mkpath(cacheDir);
        const QString path = QDir(cacheDir).filePath(fileId);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString named(const QString &fileId, const QString &filename, const QString &mime)
    {
        return AttachmentFiles::correctlyNamedPath(cached(fileId), filename, fileId, mime, copies);
    }
    QString copyPath(const QString &fileId, const QString &name) const
    {
        return QDir(copies).filePath(fileId + u'/' + name);
    }
};

// Whatever the name holds, the result must be a direct child of copies/f1. For example
// "../../.bashrc" is reduced to its last part, loses the leading dot and, having no extension
// left, gains the one for text/plain: "bashrc.txt".
TEST_F(NamedCopy, HostileNamesStayInsideTheFileFolder)
{
    struct Case
    {
        const char *name;
        QString filename;
        QString mime;
        QString expected; // file name inside copies/f1, or "" for the cached file itself
    };
    const Case cases[] = {
        {"plain name gets the type's extension", QStringLiteral("report"), QStringLiteral("application/pdf"),
         QStringLiteral("report.pdf")},
        {"own extension kept even when it differs", QStringLiteral("notes.txt"), QStringLiteral("application/pdf"),
         QStringLiteral("notes.txt")},
        {"upper-case type still maps", QStringLiteral("pic"), QStringLiteral("IMAGE/PNG"), QStringLiteral("pic.png")},
        {"parent path", QStringLiteral("../../.bashrc"), QStringLiteral("text/plain"), QStringLiteral("bashrc.txt")},
        {"absolute path", QStringLiteral("/etc/passwd"), QStringLiteral("text/plain"), QStringLiteral("passwd.txt")},
        {"backslash path", QStringLiteral("..\\..\\evil.exe"), QStringLiteral("application/pdf"),
         QStringLiteral("evil.exe")},
        {"dots only fall back to the id", QStringLiteral(".."), QStringLiteral("application/pdf"),
         QStringLiteral("f1.pdf")},
        {"trailing separator falls back to the id", QStringLiteral("dir/"), QStringLiteral("text/csv"),
         QStringLiteral("f1.csv")},
        {"control characters go", QStringLiteral("a\nb\tc\u0007.md"), QStringLiteral("text/markdown"),
         QStringLiteral("abc.md")},
        {"empty name is the id", QString(), QStringLiteral("image/jpeg"), QStringLiteral("f1.jpg")},
        {"no extension known makes no copy", QStringLiteral("Attachment"), QStringLiteral("application/octet-stream"),
         QString()},
        {"unicode name kept", QStringLiteral("Zoë’s plan"), QStringLiteral("application/pdf"),
         QStringLiteral("Zoë’s plan.pdf")},
    };
    for (const Case &c : cases) {
        // All cases share the id f1 and an existing copy is kept, so each needs a folder of its
        // own to stay independent of the ones before.
        test::TempDir caseDir;
        const QString caseCache = caseDir.filePath(QStringLiteral("attachments"));
        const QString caseCopies = AttachmentFiles::copiesFolder(caseCache);
        QDir().mkpath(caseCache);
        const QString source = QDir(caseCache).filePath(QStringLiteral("f1"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        // Closed by hand because file stays in scope during the copy, and unwritten buffered bytes
        // would be missing from it.
        file.close();
        const QString result
            = AttachmentFiles::correctlyNamedPath(source, c.filename, QStringLiteral("f1"), c.mime, caseCopies);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(result, source) << c.name;
            continue;
        }
        EXPECT_EQ(result, QDir(caseCopies).filePath(QStringLiteral("f1/") + c.expected)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(result)) << c.name;
        // Comparing the parent folder catches a name that still carries a path, even if the file
        // exists.
        EXPECT_EQ(QFileInfo(result).absolutePath(), QDir(caseCopies).filePath(QStringLiteral("f1"))) << c.name;
    }
}

// The name and type alone would give "r.pdf", so the id is the only reason to refuse. The cached
// path comes back and not even the copies folder is created.
TEST_F(NamedCopy, AnIdTheStoreRefusesMakesNoCopy)
{
    for (const QString &id : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."), QString()}) {
        const QString source = cached(QStringLiteral("plain"));
        EXPECT_EQ(AttachmentFiles::correctlyNamedPath(source, QStringLiteral("r"), id,
                                                      QStringLiteral("application/pdf"), copies),
                  source)
            << id.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(copies));
}

TEST_F(NamedCopy, CopiesLiveInPrivateFoldersBesideTheCacheAndAreNeverOverwritten)
{
    const QString first = named(QStringLiteral("f2"), QStringLiteral("report"), QStringLiteral("application/pdf"));
    ASSERT_EQ(first, copyPath(QStringLiteral("f2"), QStringLiteral("report.pdf")));
    // The copies folder is a sibling of the cache folder and not inside it, so copies do not mix
    // with files stored by id.
    EXPECT_EQ(QFileInfo(copies).absolutePath(), QFileInfo(cacheDir).absolutePath());
    const auto othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &folder : {copies, QFileInfo(first).absolutePath()}) {
        EXPECT_EQ(QFile::permissions(folder) & othersAccess, QFileDevice::Permissions()) << folder.toStdString();
        // The owner needs the execute bit to enter a folder, so taking access from others must not
        // remove this one.
        EXPECT_TRUE(QFile::permissions(folder) & QFileDevice::ExeOwner) << folder.toStdString();
    }

    // A later preview with other bytes finds the copy and leaves it.
    const QString again
        = AttachmentFiles::correctlyNamedPath(cached(QStringLiteral("f2"), "changed"), QStringLiteral("report"),
                                              QStringLiteral("f2"), QStringLiteral("application/pdf"), copies);
    EXPECT_EQ(again, first);
    QFile copy(first);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("bytes"));
}

TEST_F(NamedCopy, AFailedCopyUsesTheCachedFile)
{
    // Nothing was written under this id, so the copy has no source. The caller gets the path it
    // passed in, and that path still does not exist.
    const QString missing = QDir(cacheDir).filePath(QStringLiteral("gone"));
    EXPECT_EQ(AttachmentFiles::correctlyNamedPath(missing, QStringLiteral("r"), QStringLiteral("gone"),
                                                  QStringLiteral("application/pdf"), copies),
              missing);
}

// Matching is exact here, so "IMAGE/PNG" is a plain file, while the extension lookup tested above
// accepts the same spelling and gives ".png". Types without a kind of their own fall back to file.
TEST(AttachmentKind, FollowsTheStoredTypeCaseSensitively)
{
    const std::pair<const char *, Kind> cases[] = {
        {"image/png", Kind::image},      {"IMAGE/PNG", Kind::file},        {"application/pdf", Kind::pdf},
        {"Application/PDF", Kind::file}, {"video/mp4", Kind::video},       {"audio/mpeg", Kind::audio},
        {"text/plain", Kind::text},      {"application/json", Kind::text}, {"application/octet-stream", Kind::file},
    };
    for (const auto &[mime, kind] : cases)
        EXPECT_EQ(AttachmentFiles::kindOf(QLatin1String(mime)), kind) << mime;
}

TEST(AttachmentSize, EmptyForNothingToCount)
{
    EXPECT_EQ(AttachmentFiles::formattedSize(0), QString());
    EXPECT_EQ(AttachmentFiles::formattedSize(-5), QString());
    // Only that there is some text is checked; the wording and unit are left open.
    EXPECT_FALSE(AttachmentFiles::formattedSize(2048).isEmpty());
}

TEST(AttachmentSnippet, CutsAtLinesAndBytes)
{
    test::TempDir dir;
    const auto write = [&](const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("s.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    };
    // The line end goes between lines and not after the last, so fifty lines hold 49 line feeds
    // and adding one more is a separate case.
    const auto lines = [](int count, const char *end) {
        QByteArray out;
        for (int i = 1; i <= count; ++i)
            out += "line " + QByteArray::number(i) + (i < count ? end : "");
        return out;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        qsizetype shownLength;
        bool truncated;
    };
    // Fifty lines are the limit. A final line feed starts an empty 51st piece, so the text shown
    // is the same length but counts as truncated. CR LF does not count as a line end, so eighty
    // such lines pass uncut. The last case has 8000 + 1 + 8000 + 1 + 385 = 16387 bytes and is cut
    // to 16384 despite its three lines.
    const QByteArray fifty = lines(50, "\n");
    const Case cases[] = {
        {"empty", QByteArray(), 0, false},
        {"fifty lines", fifty, fifty.size(), false},
        {"fifty lines and a final line feed", fifty + "\n", fifty.size(), true},
        {"fifty-one lines", lines(51, "\n"), fifty.size(), true},
        {"eighty CR LF lines are one piece", lines(80, "\r\n"), lines(80, "\r\n").size(), false},
        {"one byte over in three lines",
         QByteArray(8000, 'a') + "\n" + QByteArray(8000, 'b') + "\n" + QByteArray(385, 'c'), 16384, true},
    };
    for (const Case &c : cases) {
        const AttachmentFiles::Snippet snippet = AttachmentFiles::readSnippet(write(c.bytes));
        EXPECT_EQ(snippet.text.size(), c.shownLength) << c.name;
        EXPECT_EQ(snippet.truncated, c.truncated) << c.name;
    }

    // A cut inside a two-byte character: the kept bytes read as Latin-1.
    const QByteArray accented = QByteArray(16383, 'a') + "\xc3\xa9";
    const AttachmentFiles::Snippet latin = AttachmentFiles::readSnippet(write(accented));
    EXPECT_TRUE(latin.truncated);
    EXPECT_EQ(latin.text.size(), 16384);
    EXPECT_EQ(latin.text.back(), QChar(0xC3));

    // A file that cannot be opened yields this message as the snippet's text, so a caller can show
    // it like any other preview.
    EXPECT_EQ(AttachmentFiles::readSnippet(dir.filePath(QStringLiteral("none"))).text,
              QStringLiteral("(couldn't read file)"));
}

TEST(SafeFileName, KeepsTheLastComponentOnly)
{
    // Both kinds of slash separate components, whatever the platform, so only the part after the
    // last one remains.
    EXPECT_EQ(AttachmentFiles::safeFileName(QStringLiteral("a/b\\c.pdf")), QStringLiteral("c.pdf"));
    EXPECT_EQ(AttachmentFiles::safeFileName(QStringLiteral("...hidden")), QStringLiteral("hidden"));
    // QStringLiteral takes its length from the literal, so the null character really is in the
    // string and must be removed, not treated as its end.
    EXPECT_EQ(AttachmentFiles::safeFileName(QStringLiteral("x\u0000y")), QStringLiteral("xy"));
}

} // namespace
