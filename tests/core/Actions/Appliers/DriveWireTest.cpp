/*
 * Runs the parsers and the small helpers of DriveWire on tables of literal input and compares the
 * whole result, so a wrong field fails its row just as a wrong refusal does. Refusal is nullopt
 * throughout, distinct from an empty but valid result. The functions are called without an object
 * and the rows share no state, so rows can be added or reordered freely.
 */
#include "core/Actions/Appliers/DriveWire.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(DriveWireTest, FileAnswers)
{
    using DriveWire::File;
    const QString octet = QStringLiteral("application/octet-stream");
    const struct
    {
        const char *name;
        QByteArray body;
        std::optional<File> file;
    } rows[] = {
        {"whole", R"({"id":"f1","name":"a.txt","mimeType":"text/plain","webViewLink":"https://d/f1","size":"12"})",
         File{"f1", "a.txt", "text/plain", QStringLiteral("https://d/f1"), 12}},
        {"only an id", R"({"id":"f1"})", File{"f1", "(untitled)", octet, std::nullopt, std::nullopt}},
        {"size a number, not a text", R"({"id":"f1","size":12})",
         File{"f1", "(untitled)", octet, std::nullopt, std::nullopt}},
        {"size with a fraction", R"({"id":"f1","size":"1.5"})",
         File{"f1", "(untitled)", octet, std::nullopt, std::nullopt}},
        {"id a number", R"({"id":5})", std::nullopt},
        {"no id", R"({"name":"a"})", std::nullopt},
        {"an array", R"([{"id":"f1"}])", std::nullopt},
        {"an HTML page", "<html>ok</html>", std::nullopt},
        {"empty", "", std::nullopt},
        {"trailing garbage", R"({"id":"f1"} x)", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DriveWire::parseFile(row.body), row.file);
    }
}

// Unlike a file, metadata needs no field at all, so {} parses. Parents are taken whole or not at
// all: ["a",1] gives nullopt rather than ["a"], while [] gives an empty list. A size of "-3" is
// kept, so the parser checks no lower bound.
TEST(DriveWireTest, MetadataAnswers)
{
    using DriveWire::Metadata;
    const QString octet = QStringLiteral("application/octet-stream");
    const struct
    {
        const char *name;
        QByteArray body;
        std::optional<Metadata> metadata;
    } rows[] = {
        {"whole", R"({"name":"n","mimeType":"text/csv","size":"-3","parents":["a","b"]})",
         Metadata{"n", "text/csv", -3, QStringList{"a", "b"}}},
        {"empty object", "{}", Metadata{"(untitled)", octet, std::nullopt, std::nullopt}},
        {"a parent that is no text", R"({"parents":["a",1]})",
         Metadata{"(untitled)", octet, std::nullopt, std::nullopt}},
        {"parents not a list", R"({"parents":"a"})", Metadata{"(untitled)", octet, std::nullopt, std::nullopt}},
        {"empty parents", R"({"parents":[]})", Metadata{"(untitled)", octet, std::nullopt, QStringList{}}},
        {"not an object", "[]", std::nullopt},
        {"not JSON", "x", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DriveWire::parseMetadata(row.body), row.metadata);
    }
}

// The text must be a decimal qint64 from end to end. 9223372036854775807 is the largest one, and
// one more is refused instead of wrapping around.
TEST(DriveWireTest, Sizes)
{
    const struct
    {
        const char *text;
        std::optional<qint64> size;
    } rows[] = {
        {"0", 0},
        {"+7", 7},
        {"-7", -7},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"\u0667", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DriveWire::parseSize(QString::fromUtf8(row.text)), row.size);
    }
}

// The decoder is strict: standard alphabet, padding required and at the end. "aGk=" gives "hi",
// but dropping its "=" makes it nullopt.
TEST(DriveWireTest, ContentDecoding)
{
    const struct
    {
        const char *name;
        QString text;
        std::optional<QByteArray> bytes;
    } rows[] = {
        {"padded", QStringLiteral("aGk="), QByteArray("hi")},
        {"empty", QString(), QByteArray()},
        {"unpadded", QStringLiteral("aGk"), std::nullopt},
        {"url-safe alphabet", QStringLiteral("-_8="), std::nullopt},
        {"padding inside", QStringLiteral("aG=k"), std::nullopt},
        {"a blank is not cleaned here", QStringLiteral("aG k"), std::nullopt},
        {"beyond Latin-1", QStringLiteral("aGk\u263A"), std::nullopt},
        {"Latin-1 but not the alphabet", QStringLiteral("aGk\u00e9"), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DriveWire::decodeContent(row.text), row.bytes);
    }
    // Blanks are removed in a separate step, inside the text as well as around it, including line
    // breaks and the no-break space. What remains is the padded text of the first row, which the
    // decoder accepts, so content with blanks must be cleaned before it is decoded.
    EXPECT_EQ(DriveWire::cleanedContent(QStringLiteral(" aG\r\n k\t=\u00a0")), QStringLiteral("aGk="));
}

TEST(DriveWireTest, ExportTypes)
{
    const struct
    {
        const char *type;
        const char *exported;
    } rows[] = {
        {"application/vnd.google-apps.document", "application/pdf"},
        {"application/vnd.google-apps.spreadsheet", "text/csv"},
        {"application/vnd.google-apps.presentation", "application/pdf"},
        {"application/vnd.google-apps.drawing", "image/png"},
        {"application/vnd.google-apps.form", "application/pdf"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(DriveWire::defaultExportMime(QString::fromLatin1(row.type)), QString::fromLatin1(row.exported));
    }
}

} // namespace
