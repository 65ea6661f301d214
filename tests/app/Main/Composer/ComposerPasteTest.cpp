/*
 * Checks what pasted and dropped clipboard data hands to the composer. Both halves pass a Staged
 * recorder's intake to a stage() call, then compare the recorded calls with the expected ones.
 * Paste results are compared as soon as the call returns, from a table of clipboard contents. Drop
 * results arrive later through the event loop, so those tests run on a fixture that keeps the
 * recorder, an owner object and a temporary folder alive while they wait.
 */
#include "app/Main/Composer/ComposerPaste.h"
#include "app/Main/Composer/FileDrop.h"
#include "core/Chat/Composer/PasteClassifier.h"

#include "tests/support/TempFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// The callbacks from intake() capture this object's address, so it must stay in place and outlive
// each intake made from it.
struct Staged
{
    // One inner list per call, so two files in one call, {{a, b}}, differ from two calls with one
    // file each, {{a}, {b}}.
    QList<QList<QUrl>> fileCalls;
    QList<std::tuple<QByteArray, QString, QString>> images;
    QList<std::pair<QByteArray, QString>> texts;

    AttachmentIntake intake()
    {
        return {[this](QList<QUrl> files) { fileCalls.append(files); },
                [this](QByteArray data, QString mime, QString name) {
                    images.append({data, mime, name});
                },
                [this](QByteArray utf8, QString name) {
                    texts.append({utf8, name});
                }};
    }
};

// Formats are set in the order given, which matters to the row where html comes ahead of its
// image.
std::unique_ptr<QMimeData> mimeWith(const QList<std::pair<QString, QByteArray>> &formats)
{
    auto mime = std::make_unique<QMimeData>();
    for (const auto &[format, data] : formats)
        mime->setData(format, data);
    return mime;
}

TEST(ComposerPasteTest, WhatAPasteStages)
{
    // A fixed time makes the generated names predictable: 14:05:09 becomes "14.05.09". Local time
    // keeps the expected name the same in every time zone.
    const QDateTime now(QDate(2025, 3, 4), QTime(14, 5, 9), Qt::LocalTime);
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        bool expectedTaken;
        QList<QList<QUrl>> expectedFiles;
        QList<std::tuple<QByteArray, QString, QString>> expectedImages;
        // Defaults to empty, so only a row that expects a text file has to spell it out.
        QList<std::pair<QByteArray, QString>> expectedTexts = {};
    };
    // Counted in characters, not bytes: "é" is two bytes of UTF-8.
    const auto longText = [](qsizetype characters) { return QString(characters, u'é').toUtf8(); };
    // Exactly at the limit in characters but twice that in UTF-8 bytes, so a check that counted
    // bytes would wrongly turn it into a file.
    const QByteArray longest = longText(PasteClassifier::longTextCharacters);
    const QByteArray tooLong = longText(PasteClassifier::longTextCharacters + 1);
    const std::vector<Row> rows{
        {"empty clipboard", {}, false, {}, {}},
        {"plain text", {{"text/plain", "hello"}}, false, {}, {}},
        {"a copied web link is pasted as text", {{"text/uri-list", "https://example.com/\r\n"}}, false, {}, {}},
        {"two copied files, one call in order",
         {{"text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b.pdf\r\n"}, {"text/plain", "a b"}},
         true,
         {{QUrl(QStringLiteral("file:///tmp/a.txt")), QUrl(QStringLiteral("file:///tmp/b.pdf"))}},
         {}},
        {"a web link beside a file is left out",
         {{"text/uri-list", "https://example.com/\r\nfile:///tmp/a.txt\r\n"}},
         true,
         {{QUrl(QStringLiteral("file:///tmp/a.txt"))}},
         {}},
        {"a screenshot: PNG preferred over TIFF",
         {{"image/png", "png"}, {"image/tiff", "tiff"}},
         true,
         {},
         {{"png", "image/png", "Pasted image 2025-03-04 at 14.05.09.png"}}},
        {"TIFF alone",
         {{"image/tiff", "tiff"}},
         true,
         {},
         {{"tiff", "image/tiff", "Pasted image 2025-03-04 at 14.05.09.tiff"}}},
        {"only JPEG data is not read", {{"image/jpeg", "jpeg"}}, false, {}, {}},
        {"html ahead of its image stays text", {{"text/html", "<img>"}, {"image/png", "png"}}, false, {}, {}},
        {"a PDF alone", {{"application/pdf", "%PDF"}}, false, {}, {}},
        {"the longest text the composer takes", {{"text/plain", longest}}, false, {}, {}},
        {"a text one character longer goes as a text file",
         {{"text/plain", tooLong}},
         true,
         {},
         {},
         {{tooLong, "Pasted text 2025-03-04 at 14.05.09.txt"}}},
    };
    for (const Row &row : rows) {
        // A fresh recorder for each row keeps one row's calls out of the next row's comparison.
        Staged staged;
        std::unique_ptr<QMimeData> clipboard = mimeWith(row.formats);
        EXPECT_EQ(ComposerPaste::stage(*clipboard, staged.intake(), now), row.expectedTaken) << row.name;
        // The three lists are compared for refused rows too: a paste left to the text view must
        // not stage anything on the side.
        EXPECT_EQ(staged.fileCalls, row.expectedFiles) << row.name;
        EXPECT_EQ(staged.images, row.expectedImages) << row.name;
        EXPECT_EQ(staged.texts, row.expectedTexts) << row.name;
    }
    Staged noTextFiles;
    AttachmentIntake filesOnly = noTextFiles.intake();
    // Emptying the callback marks an intake without text files. The same text was taken in the
    // last row, so the refusal below can only come from this.
    filesOnly.attachText = {};
    EXPECT_FALSE(ComposerPaste::stage(*mimeWith({{"text/plain", tooLong}}), filesOnly, now))
        << "an intake that takes no text files leaves every text to the text view";
}

class FileDropTest : public ::testing::Test
{
protected:
    QString writeFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    QString folder() const { return dir.filePath(QStringLiteral("DroppedFiles")); }

    test::TempDir dir;
    QObject context;
    Staged staged;
};

TEST_F(FileDropTest, ThreeDroppedFilesAreStagedWithOneCallInDropOrder)
{
    // The names run c, a, b, so a result sorted by name would fail the comparison.
    const QList<QUrl> files{QUrl::fromLocalFile(writeFile(QStringLiteral("c.txt"))),
                            QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"))),
                            QUrl::fromLocalFile(writeFile(QStringLiteral("b.txt")))};
    QMimeData drop;
    drop.setUrls(files);
    EXPECT_TRUE(FileDrop::stage(drop, staged.intake(), &context, folder()));
    // Must be checked before any events are processed, since the wait below lets the files arrive.
    EXPECT_TRUE(staged.fileCalls.isEmpty()) << "resolved later, never inside the drop";
    ASSERT_TRUE(test::processEventsUntil([&] { return !staged.fileCalls.isEmpty(); }));
    EXPECT_EQ(staged.fileCalls, QList<QList<QUrl>>{files});
}

TEST_F(FileDropTest, DropsWithoutURLsAreRefusedAndWebLinksAreTakenButStageNothing)
{
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_FALSE(FileDrop::stage(text, staged.intake(), &context, folder()));

    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.com/"))});
    // Taken means the drop was accepted, not that something will be staged.
    EXPECT_TRUE(FileDrop::stage(link, staged.intake(), &context, folder()));
    // This drop carries a web link and image bytes together. It shares the recorder with the bare
    // link, so waiting for its file also gives the earlier drop time to show up.
    QMimeData image;
    image.setUrls({QUrl(QStringLiteral("https://example.com/cat"))});
    image.setData(QStringLiteral("image/png"), "png bytes");
    EXPECT_TRUE(FileDrop::stage(image, staged.intake(), &context, folder()));
    ASSERT_TRUE(test::processEventsUntil([&] { return !staged.fileCalls.isEmpty(); }));
    // ASSERT stops the test here, before the indexing below could run past the end of a list.
    ASSERT_EQ(staged.fileCalls.size(), 1) << "the link alone staged nothing";
    ASSERT_EQ(staged.fileCalls[0].size(), 1);
    // The staged URL has to be a local file under the drop folder. For a web URL toLocalFile() is
    // empty, so the link itself could not pass.
    EXPECT_TRUE(QFileInfo(staged.fileCalls[0][0].toLocalFile()).absoluteFilePath().startsWith(folder()));
}

TEST_F(FileDropTest, NothingReachesAnIntakeWhoseOwnerIsGone)
{
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt")))});
    // A separate owner instead of the fixture's context, so it can be destroyed in the middle of
    // the test.
    auto owner = std::make_unique<QObject>();
    EXPECT_TRUE(FileDrop::stage(drop, staged.intake(), owner.get(), folder()));
    // Destroyed after the drop is accepted but before events run, so the pending resolution finds
    // its owner gone.
    owner.reset();
    QCoreApplication::processEvents(); // the resolution starts
    // Gives background work up to two seconds to finish, then the event passes below deliver what
    // it posted. Without them the list could be empty merely because nothing had run yet.
    QThreadPool::globalInstance()->waitForDone(2000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(staged.fileCalls.isEmpty());
}

} // namespace
} // namespace quillstead
