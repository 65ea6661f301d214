/*
 * Checks how clipboard content is sorted into file URLs, an image or text.
 * PasteClassifier::typeIdentifiers maps MIME formats to type identifiers in their order, and
 * PasteClassifier::classify judges lists of such identifiers, one list per clipboard item. Both
 * are tested alone first and then chained, as a real clipboard would pass through them. The name
 * given to a pasted image is tested separately, under a changed default locale.
 */
#include "core/Chat/Composer/PasteClassifier.h"

#include <QMimeData>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Classification = PasteClassifier::Classification;

TEST(PasteClassifierTest, Classify)
{
    struct Row
    {
        const char *name;
        QList<QStringList> items;
        Classification expected;
    };
    // A file URL in any item wins over everything else. Otherwise the order within an item
    // decides, and unknown types are passed over: text before PNG gives text, but a PDF type
    // before TIFF still gives an image. Whatever matches nothing ends up as text, including an
    // empty clipboard.
    const std::vector<Row> rows{
        {"empty clipboard", {}, Classification::text},
        {"items without types", {{}, {}}, Classification::text},
        {"a later item's file URL wins over earlier text",
         {{"public.utf8-plain-text"}, {"public.file-url", "public.utf8-plain-text"}},
         Classification::fileURLs},
        {"a file URL wins over an earlier image", {{"public.png"}, {"public.file-url"}}, Classification::fileURLs},
        {"one image item makes an image", {{"public.png"}, {"public.utf8-plain-text"}}, Classification::image},
        {"text before an image within one item", {{"public.utf8-plain-text", "public.png"}}, Classification::text},
        {"an unknown type before an image does not hide it", {{"com.adobe.pdf", "public.tiff"}}, Classification::image},
        {"only an unknown type", {{"com.adobe.pdf"}}, Classification::text},
        {"a web link is text", {{"public.url"}}, Classification::text},
        {"SVG is neither image nor text", {{"public.svg-image"}}, Classification::text},
        {"membership is case-sensitive", {{"PUBLIC.PNG"}}, Classification::text},
        {"generic image type", {{"public.image"}}, Classification::image},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PasteClassifier::classify(row.items), row.expected) << row.name;
}

TEST(PasteClassifierTest, PastedImageNameUsesWesternDigitsAndA24HourClockInLocalTime)
{
    // A default-constructed QLocale is a copy of the current default. That default applies to the
    // whole process, so it is put back at the end; the checks in between do not abort the test,
    // which ensures that line is reached.
    const QLocale saved;
    // This locale formats numbers with Arabic-Indic digits, which would end up in the file name if
    // it were built with the default locale.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QDateTime afternoon(QDate(2025, 3, 4), QTime(14, 5, 9), Qt::LocalTime);
    EXPECT_EQ(PasteClassifier::pastedImageFilename(QStringLiteral("png"), afternoon),
              QStringLiteral("Pasted image 2025-03-04 at 14.05.09.png"));
    // The same moment in another time specification. The name must again say 14.05.09, so the date
    // is converted before it is formatted.
    EXPECT_EQ(PasteClassifier::pastedImageFilename(QStringLiteral("tiff"), afternoon.toUTC()),
              QStringLiteral("Pasted image 2025-03-04 at 14.05.09.tiff"))
        << "a date given in UTC is still named in local time";
    QLocale::setDefault(saved);
}

// The caller owns the returned object; both users below put it into a unique_ptr at once.
QMimeData *mimeWith(const QList<std::pair<QString, QByteArray>> &formats)
{
    auto *mime = new QMimeData;
    for (const auto &[format, data] : formats)
        mime->setData(format, data);
    return mime;
}

TEST(PasteClassifierTest, ClipboardFormatsBecomeTypeIdentifiersInOrder)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        QStringList expected;
    };
    // Each format gives one identifier at the same position. A link list becomes public.file-url
    // as soon as one of its URLs is local, even behind a web link, and public.url otherwise. Plain
    // text is told apart by its charset, and a format without a mapping keeps its MIME name.
    const std::vector<Row> rows{
        {"screenshot", {{"image/png", "p"}, {"image/tiff", "t"}}, {"public.png", "public.tiff"}},
        {"file manager copy",
         {{"text/uri-list", "file:///home/u/a.txt\r\n"}, {"text/plain", "/home/u/a.txt"}},
         {"public.file-url", "public.plain-text"}},
        {"web link", {{"text/uri-list", "https://example.com/\r\n"}}, {"public.url"}},
        {"mixed links with one local file",
         {{"text/uri-list", "https://example.com/\r\nfile:///tmp/x\r\n"}},
         {"public.file-url"}},
        {"browser image copy", {{"text/html", "<img>"}, {"image/png", "p"}}, {"public.html", "public.png"}},
        {"unknown format passes through", {{"application/pdf", "%PDF"}}, {"application/pdf"}},
        {"utf-8 text", {{"text/plain;charset=utf-8", "hi"}}, {"public.utf8-plain-text"}},
        {"every image type",
         {{"image/jpeg", "j"},
          {"image/gif", "g"},
          {"image/webp", "w"},
          {"image/bmp", "b"},
          {"image/heic", "h"},
          {"image/heif", "f"}},
         {"public.jpeg", "com.compuserve.gif", "org.webmproject.webp", "com.microsoft.bmp", "public.heic",
          "public.heif"}},
    };
    for (const Row &row : rows) {
        std::unique_ptr<QMimeData> mime(mimeWith(row.formats));
        EXPECT_EQ(PasteClassifier::typeIdentifiers(*mime), row.expected) << row.name;
    }
}

TEST(PasteClassifierTest, AdaptedClipboardsClassifyAsTheirContent)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> formats;
        Classification expected;
    };
    const std::vector<Row> rows{
        {"screenshot", {{"image/png", "p"}}, Classification::image},
        {"copied files",
         {{"text/uri-list", "file:///tmp/a\r\nfile:///tmp/b\r\n"}, {"text/plain", "a b"}},
         Classification::fileURLs},
        {"copied web link", {{"text/uri-list", "https://example.com/\r\n"}, {"text/plain", "x"}}, Classification::text},
        {"plain text", {{"text/plain", "hello"}}, Classification::text},
        {"html before its image", {{"text/html", "<img>"}, {"image/png", "p"}}, Classification::text},
        {"a PDF alone", {{"application/pdf", "%PDF"}}, Classification::text},
    };
    for (const Row &row : rows) {
        std::unique_ptr<QMimeData> mime(mimeWith(row.formats));
        // The outer braces make the whole clipboard one item, so the order of its formats decides.
        // HTML ahead of its image is therefore text, and a PDF, whose MIME name classify does not
        // know, falls back to text.
        EXPECT_EQ(PasteClassifier::classify({PasteClassifier::typeIdentifiers(*mime)}), row.expected) << row.name;
    }
}

} // namespace
} // namespace quillstead
