/*
 * Checks how the data of a drop becomes a list of files. Resolver::items splits the MIME data into
 * drop items, and Resolver::resolve turns each into either the local file itself or a temporary
 * copy, placed in a UUID folder of its own under DroppedFiles. Items that yield neither are left
 * out. The fixture tests run this path on a temporary directory, while the rules tests call the
 * functions beneath it directly: what counts as a file, which type is copied, how the copy is
 * named, and how the folder is emptied.
 */
#include "core/Chat/Composer/DroppedFileResolver.h"

#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

namespace Resolver = DroppedFileResolver;

// Formats are added in the given order, and QMimeData reports them in that order. This matters
// because the choice of the type to copy depends on which comes first.
std::unique_ptr<QMimeData> mimeWith(const QList<std::pair<QString, QByteArray>> &formats)
{
    auto mime = std::make_unique<QMimeData>();
    for (const auto &[format, data] : formats)
        mime->setData(format, data);
    return mime;
}

// folder() only forms a path and does not create anything. Several tests rely on this: if the
// folder exists afterwards, the resolver made it.
class DroppedFileResolverTest : public ::testing::Test
{
protected:
    QString folder() const { return dir.filePath(QStringLiteral("DroppedFiles")); }
    // The file is closed when the local QFile goes out of scope, so its bytes are written by the
    // time the caller uses the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QList<DroppedFile> resolve(const QMimeData &mime) { return Resolver::resolve(Resolver::items(mime), folder()); }
    // The copy's own folder directly under DroppedFiles, named by an upper-case UUID.
    static QString ownFolderName(const DroppedFile &file) { return QFileInfo(file.url.toLocalFile()).dir().dirName(); }

    test::TempDir dir;
};

TEST_F(DroppedFileResolverTest, DroppedFilesResolveToThemselvesInDropOrderWithoutCopies)
{
    const QString a = writeFile(QStringLiteral("a.txt"), "a");
    const QString b = writeFile(QStringLiteral("b.pdf"), "b");
    const QString c = writeFile(QStringLiteral("c.png"), "c");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)});

    const QList<DroppedFile> files = resolve(mime);

    // False for isTemporaryCopy tells the caller that the URL is the user's own file and not a
    // copy made for the drop.
    EXPECT_EQ(files,
              (QList<DroppedFile>{
                  {QUrl::fromLocalFile(a), false}, {QUrl::fromLocalFile(b), false}, {QUrl::fromLocalFile(c), false}}));
    EXPECT_FALSE(QFileInfo::exists(folder())) << "nothing was copied";
}

TEST_F(DroppedFileResolverTest, WebLinksAmongDroppedFilesAreLeftOut)
{
    const QString a = writeFile(QStringLiteral("a.txt"), "a");
    QMimeData mime;
    // The link stands first, so the file has to be found behind an entry that is skipped.
    mime.setUrls({QUrl(QStringLiteral("https://example.com/")), QUrl::fromLocalFile(a)});
    EXPECT_EQ(resolve(mime), (QList<DroppedFile>{{QUrl::fromLocalFile(a), false}}));
}

TEST_F(DroppedFileResolverTest, DropsThatResolveToNothing)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
    };
    // Links, plain text and HTML are not file-like on their own, so such drops are left as text. A
    // suggested name turns them into files only if there is also a type whose data can be copied;
    // the name format by itself is not one.
    const std::vector<Row> rows{
        {"web link", {{"text/uri-list", "https://example.com/\r\n"}, {"text/plain", "https://example.com/"}}},
        {"plain text", {{"text/plain", "hello"}}},
        {"html snippet", {{"text/html", "<b>hi</b>"}, {"text/plain", "hi"}}},
        {"only a suggested name", {{"application/x-kde-suggestedfilename", "notes.txt"}}},
        {"nothing at all", {}},
    };
    for (const Row &row : rows) {
        std::unique_ptr<QMimeData> mime = mimeWith(row.formats);
        EXPECT_TRUE(resolve(*mime).isEmpty()) << row.name;
    }
    // Looked at after all rows: a drop that is turned down must not leave even an empty folder
    // behind.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(DroppedFileResolverTest, ImageDataIsCopiedIntoAFolderOfItsOwn)
{
    // The link alone would resolve to nothing. The image makes the drop file-like, and the link is
    // passed over although it comes first, so the copy holds the image's bytes.
    std::unique_ptr<QMimeData> mime
        = mimeWith({{"text/uri-list", "https://example.com/cat\r\n"}, {"image/png", "png bytes"}});

    // Resolving the same data twice must give two separate copies, as reading it does not use it
    // up.
    const QList<DroppedFile> first = resolve(*mime);
    const QList<DroppedFile> second = resolve(*mime);

    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(first[0].isTemporaryCopy);
    const QFileInfo copy(first[0].url.toLocalFile());
    // Nothing suggested a name, and the "cat" at the end of the link is not taken as one. The name
    // is generated, and its extension comes from the image type.
    EXPECT_TRUE(copy.fileName().startsWith(QStringLiteral("Dropped-"))) << qPrintable(copy.fileName());
    EXPECT_TRUE(copy.fileName().endsWith(QStringLiteral(".png")));
    // Shows that the copy lies exactly one level below DroppedFiles, in the folder whose name is
    // checked next.
    EXPECT_EQ(copy.dir().absolutePath(), QDir(folder()).filePath(ownFolderName(first[0])));
    // Upper case and without braces, whereas QUuid::toString gives lower case with braces unless
    // told otherwise.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(ownFolderName(first[0]))
                    .hasMatch());
    QFile file(copy.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "png bytes");
    EXPECT_NE(ownFolderName(first[0]), ownFolderName(second[0])) << "the same image twice never collides";
    // In Qt's permission flags these bits are read, write and execute for the group and for
    // others; none may be set.
    EXPECT_EQ(QFile::permissions(folder()) & 0x0077, QFileDevice::Permissions()) << "owner only";
}

TEST_F(DroppedFileResolverTest, ASuggestedNameNamesTheCopyAndMakesTextFileLike)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        QString expectedName;
        QByteArray expectedBytes;
    };
    // A suggested name is reduced to its last path component, so "../../etc/evil" cannot lead out
    // of the copy's folder. The type's extension is added only if the name has none: "notes"
    // becomes "notes.txt", while "photo.jpeg" stays as it is even for PNG data. A link list has no
    // extension to offer, so "link" remains bare.
    const std::vector<Row> rows{
        {"text with a name is copied from its first type",
         {{"text/plain", "hello"}, {"application/x-kde-suggestedfilename", "notes"}},
         "notes.txt",
         "hello"},
        {"a named image keeps its own extension",
         {{"image/png", "p"}, {"application/x-kde-suggestedfilename", "photo.jpeg"}},
         "photo.jpeg",
         "p"},
        {"a path in the name keeps only its last component",
         {{"image/png", "p"}, {"application/x-kde-suggestedfilename", "../../etc/evil"}},
         "evil.png",
         "p"},
        {"only links with a name: the first type is copied, which has no extension",
         {{"text/uri-list", "https://example.com/\r\n"}, {"application/x-kde-suggestedfilename", "link"}},
         "link",
         "https://example.com/\r\n"},
    };
    for (const Row &row : rows) {
        std::unique_ptr<QMimeData> mime = mimeWith(row.formats);
        const QList<DroppedFile> files = resolve(*mime);
        // Stops before the first element is read, since an empty list would make that access
        // invalid.
        ASSERT_EQ(files.size(), 1) << row.name;
        const QFileInfo copy(files[0].url.toLocalFile());
        EXPECT_EQ(copy.fileName(), row.expectedName) << row.name;
        // Matters most for the row with the path in its name, where the copy must still be inside
        // its own folder.
        EXPECT_EQ(copy.dir().absolutePath(), QDir(folder()).filePath(ownFolderName(files[0]))) << row.name;
        QFile file(copy.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.name;
        // The data is copied byte for byte, down to the line ending after the link.
        EXPECT_EQ(file.readAll(), row.expectedBytes) << row.name;
    }
}

TEST_F(DroppedFileResolverTest, ItemsThatFailAreLeftOutAndTheRestKeepTheirOrder)
{
    const QString first = writeFile(QStringLiteral("first.txt"), "1");
    // Written out as DropItem values, so that states such as missing data can be set directly. The
    // fields are the file URL, the types, the suggested name and the data; an item with a URL
    // needs no data.
    const QList<DropItem> items{
        {QUrl::fromLocalFile(first), {QStringLiteral("text/uri-list")}, std::nullopt, std::nullopt},
        // File-like, but its data could not be read when the drop arrived.
        {std::nullopt, {QStringLiteral("image/png")}, std::nullopt, std::nullopt},
        {std::nullopt, {QStringLiteral("image/png")}, QStringLiteral("third"), QByteArray("3")},
        // A name but no types.
        {std::nullopt, {}, QStringLiteral("fourth.txt"), QByteArray("4")},
    };
    const QList<DroppedFile> files = Resolver::resolve(items, folder());
    // The first and third items remain. The fourth has a name, which is enough to count as
    // file-like, but without a type there is no representation to copy, so it is dropped too.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], (DroppedFile{QUrl::fromLocalFile(first), false}));
    // Being the second result shows that the failed item before it left no gap.
    EXPECT_EQ(QFileInfo(files[1].url.toLocalFile()).fileName(), QStringLiteral("third.png"));
}

TEST_F(DroppedFileResolverTest, AFailedCopyLeavesNoFolderOfItsOwn)
{
    // A file where the dropped-files folder should be: nothing can be created under it.
    writeFile(QStringLiteral("blocked"), "x");
    // The arguments are the data, the source name, the preferred name, the type and the target
    // folder. Failure is reported as an empty optional.
    EXPECT_FALSE(Resolver::copyToTemp("data", {}, std::nullopt, QStringLiteral("image/png"),
                                      dir.filePath(QStringLiteral("blocked"))));

    // A name the file system refuses: the UUID folder made for it goes again.
    const std::optional<DroppedFile> refused
        = Resolver::copyToTemp("data", QString(5000, u'x'), std::nullopt, QStringLiteral("image/png"), folder());
    // 5000 characters are far beyond what common file systems take for one name, so the UUID
    // folder can be created but the file in it cannot.
    EXPECT_FALSE(refused);
    // DroppedFiles itself may stay. What must not remain is the empty UUID folder, or every failed
    // drop would add another.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(DroppedFileResolverRulesTest, FileLikeAndRepresentationType)
{
    struct Row
    {
        const char *name;
        QStringList types;
        std::optional<QString> suggestedName;
        bool fileLike;
        std::optional<QString> representation;
    };
    // A drop is file-like if it has a non-empty suggested name or at least one type that is
    // neither text nor a link. The representation is chosen separately: the first type that is not
    // a link, or the first of all if there are only links. So text ahead of an image makes the
    // text the copied data, although it is the image that made the drop file-like.
    const std::vector<Row> rows{
        {"no types", {}, std::nullopt, false, std::nullopt},
        {"no types with a name", {}, QStringLiteral("a"), true, std::nullopt},
        {"empty name does not count", {"text/plain"}, QString(), false, "text/plain"},
        {"text only", {"text/plain", "text/html"}, std::nullopt, false, "text/plain"},
        {"link only", {"text/uri-list"}, std::nullopt, false, "text/uri-list"},
        {"links only with a name", {"text/x-moz-url", "text/uri-list"}, QStringLiteral("n"), true, "text/x-moz-url"},
        {"image", {"image/png"}, std::nullopt, true, "image/png"},
        {"unknown type", {"x-vendor/thing"}, std::nullopt, true, "x-vendor/thing"},
        {"text ahead of an image wins the representation",
         {"text/plain", "image/png"},
         std::nullopt,
         true,
         "text/plain"},
        {"link ahead of an image is skipped", {"text/uri-list", "image/png"}, std::nullopt, true, "image/png"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(Resolver::isFileLike(row.types, row.suggestedName), row.fileLike) << row.name;
        EXPECT_EQ(Resolver::representationType(row.types), row.representation) << row.name;
    }
}

TEST(DroppedFileResolverRulesTest, Filename)
{
    struct Row
    {
        const char *name;
        QString source;
        std::optional<QString> preferred;
        QString type;
        QString expected; // a trailing "*" matches the six random hex digits
    };
    // The source name wins over the preferred one, and the generated name is the last resort. Only
    // the last path component counts: "a/b/c.txt" gives "c.txt", while "/" and "x/.." leave
    // nothing usable. A dot at the very start or end does not begin an extension, so ".profile"
    // becomes ".profile.txt" and "name." becomes "name..png".
    const std::vector<Row> rows{
        {"a named file keeps its name", "shot.jpeg", QStringLiteral("other.png"), "image/png", "shot.jpeg"},
        {"a bare name gets the type's extension", "image", std::nullopt, "image/png", "image.png"},
        {"the root counts as no name", "/", QStringLiteral("pic"), "image/png", "pic.png"},
        {"no name at all", "", std::nullopt, "image/png", "Dropped-*.png"},
        {"a path in the preferred name", "", QStringLiteral("a/b/c.txt"), "text/plain", "c.txt"},
        {"a preferred name that is only dots", "", QStringLiteral("x/.."), "image/png", "Dropped-*.png"},
        {"an unknown type adds nothing", "", QStringLiteral("blob"), "x-vendor/thing", "blob"},
        {"a dot-file counts as having no extension", "", QStringLiteral(".profile"), "text/plain", ".profile.txt"},
        {"a trailing dot counts as no extension", "", QStringLiteral("name."), "image/png", "name..png"},
    };
    for (const Row &row : rows) {
        const QString name = Resolver::filename(row.source, row.preferred, row.type);
        // The random digits cannot be compared directly. "Dropped-*.png" is split into "Dropped-"
        // and ".png", and both are escaped so that the dot matches only a dot.
        if (row.expected.contains(u'*')) {
            const QStringList parts = row.expected.split(u'*');
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(parts[0])
                                           + QStringLiteral("[0-9A-F]{6}") + QRegularExpression::escape(parts[1])
                                           + u'$')
                            .match(name)
                            .hasMatch())
                << row.name << ": " << qPrintable(name);
        } else {
            EXPECT_EQ(name, row.expected) << row.name;
        }
    }
}

TEST(DroppedFileResolverRulesTest, EmptyingAtStartUpRemovesEarlierCopiesAndKeepsAPrivateFolder)
{
    test::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("DroppedFiles"));
    // Gives the folder something to lose; without this copy the checks for an empty folder would
    // prove little.
    ASSERT_TRUE(Resolver::copyToTemp("x", {}, QStringLiteral("a.png"), QStringLiteral("image/png"), folder));
    // A leftover of an earlier sweep, and a folder of someone else's beside it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("DroppedFiles.old-1234/inner")));
    // Begins with the same name but lacks the ".old-" that marks a leftover, so it catches a sweep
    // that matches too broadly.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DroppedFilesKept")));
    Resolver::emptyFolder(folder);
    // Checked before waiting for the thread pool: the folder must exist, be empty and be private
    // as soon as emptyFolder returns, because new copies may be placed in it right away.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());

    // The earlier copies are deleted off the caller's thread; only what is not theirs is left beside it.
    QThreadPool::globalInstance()->waitForDone();
    // Compared only after the pool has finished, or folders still being deleted could appear in
    // the list. Sorting by name makes the result independent of the order the file system returns.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
              (QStringList{QStringLiteral("DroppedFiles"), QStringLiteral("DroppedFilesKept")}));
}

} // namespace
} // namespace quillstead
