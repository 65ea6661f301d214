/*
 * Checks how a checksum list in the sha256sum format is parsed and how files on disk are compared
 * with it. Digests are computed from short literal contents by hexOf(), so the expected values
 * always fit the bytes that write() stores. Parsing reports failure through an error text, while
 * verifyFolder() and verifyFile() return the reason itself, or nullopt when all is well.
 */
#include "core/Services/Audio/ModelManifest.h"

#include "tests/support/TempFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Lower-case hex, 64 characters, the form in which a manifest line carries a digest.
QByteArray hexOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Replaces an existing file. A failed ASSERT leaves only this helper, not the calling test; the
// file is closed when it goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ModelManifest, ParsesWhatSha256sumWrites)
{
    const QByteArray digest = hexOf("x");
    // Mixes the accepted variants: a CRLF ending, a blank line, an upper-case digest, and the
    // asterisk that sha256sum puts before a name read in binary mode.
    const auto entries
        = ModelManifest::parse(digest + "  encoder.onnx\r\n\n" + digest.toUpper() + " *sub/tokens.txt\n");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ((*entries)[0].fileName, QStringLiteral("encoder.onnx"));
    EXPECT_EQ((*entries)[1].fileName, QStringLiteral("sub/tokens.txt"));
    // Compared as raw bytes, so the upper-case spelling of the digest makes no difference.
    EXPECT_EQ((*entries)[1].sha256, QByteArray::fromHex(digest));
}

TEST(ModelManifest, RefusesTheWholeManifestWithAReason)
{
    const QByteArray d = hexOf("x");
    const struct
    {
        const char *name;
        QByteArray text;
        // Only a part of the message, enough to show that the row was refused for its own reason.
        const char *reasonContains;
    } rows[] = {
        {"empty", "", "lists no file"},
        {"oneSpace", d + " a", "line 1 is not"},
        {"shortDigest", "abc  a\n", "line 1 is not"},
        {"notHex", QByteArray(64, 'g') + "  a", "not 64 hex"},
        {"parentFolder", d + "  ../secret", "outside the folder"},
        {"absolute", d + "  /etc/passwd", "outside the folder"},
        {"dotPart", d + "  a/./b", "outside the folder"},
        {"emptyPart", d + "  a//b", "outside the folder"},
        {"listedTwice", d + "  a\n" + d + "  a\n", "lists a twice"},
        {"invalidUtf8", d + "  \xff\xfe", "invalid UTF-8"},
        {"secondLineBroken", d + "  a\nnonsense\n", "line 2"},
    };
    for (const auto &row : rows) {
        QString error;
        // One bad line refuses everything, even after a good one as in secondLineBroken. The
        // notHex row has the right length of 64, so only its characters can be at fault.
        EXPECT_FALSE(ModelManifest::parse(row.text, &error)) << row.name;
        EXPECT_TRUE(error.contains(QLatin1String(row.reasonContains))) << row.name << ": " << qPrintable(error);
    }
}

TEST(ModelManifest, AFolderPassesOnlyWhenEveryListedAndRequiredFileMatches)
{
    const struct
    {
        const char *name;
        // Spoils a folder that is complete and correct beforehand; expected is the reason this
        // must give.
        std::function<void(const QDir &)> prepare;
        std::optional<QString> expected;
    } rows[] = {
        {"allMatch", [](const QDir &) {}, std::nullopt},
        {"noManifest", [](const QDir &d) { QFile::remove(d.filePath(ModelManifest::fileName)); },
         QStringLiteral("SHA256SUMS missing")},
        {"fileChanged", [](const QDir &d) { write(d.filePath(QStringLiteral("encoder.onnx")), "tampered"); },
         QStringLiteral("encoder.onnx does not match SHA256SUMS")},
        {"fileMissing", [](const QDir &d) { QFile::remove(d.filePath(QStringLiteral("tokens.txt"))); },
         QStringLiteral("tokens.txt missing or unreadable")},
        {"requiredNotListed",
         [](const QDir &d) {
             // The list stays well formed and decoder.onnx stays on disk unchanged; only its entry
             // is gone, so the required names are what reveals it.
             write(d.filePath(ModelManifest::fileName),
                   hexOf("enc") + "  encoder.onnx\n" + hexOf("tok") + "  tokens.txt\n");
         },
         QStringLiteral("decoder.onnx is not listed in SHA256SUMS")},
    };
    for (const auto &row : rows) {
        // A new folder for each row, so that no damage carries over to the next.
        test::TempDir dir;
        const QDir folder(dir.path());
        write(folder.filePath(QStringLiteral("encoder.onnx")), "enc");
        write(folder.filePath(QStringLiteral("decoder.onnx")), "dec");
        write(folder.filePath(QStringLiteral("tokens.txt")), "tok");
        write(folder.filePath(ModelManifest::fileName),
              hexOf("enc") + "  encoder.onnx\n" + hexOf("dec") + "  decoder.onnx\n" + hexOf("tok") + "  tokens.txt\n");
        // Has to come after the manifest is written, as two of the rows remove or replace it.
        row.prepare(folder);
        EXPECT_EQ(ModelManifest::verifyFolder(
                      dir.path(),
                      {QStringLiteral("encoder.onnx"), QStringLiteral("decoder.onnx"), QStringLiteral("tokens.txt")}),
                  row.expected)
            << row.name;
    }
}

TEST(ModelManifest, APinnedDigestChecksOneFile)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("silero_vad_v5.onnx"));
    write(path, "model");
    EXPECT_EQ(ModelManifest::verifyFile(path, hexOf("model")), std::nullopt);
    EXPECT_EQ(ModelManifest::verifyFile(path, hexOf("other")),
              QStringLiteral("silero_vad_v5.onnx does not match its pinned SHA-256"));
    // A file that is absent gives a reason too, distinct from a mismatch, and the message names
    // the file without its folder.
    EXPECT_EQ(ModelManifest::verifyFile(dir.filePath(QStringLiteral("none")), hexOf("x")),
              QStringLiteral("none missing or unreadable"));
}
