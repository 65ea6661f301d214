#include "core/Services/Coding/Utf8.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(Utf8, TheHeadNeverEndsInsideACharacter)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        qsizetype limit;
        QByteArray head;
    };
    const QByteArray euro = "\xe2\x82\xac";     // three bytes
    const QByteArray grin = "\xf0\x9f\x98\x80"; // four bytes
    const std::vector<Row> rows = {
        {"shorter than the limit", "ab", 5, "ab"},
        {"cut at a boundary", "ab" + euro, 2, "ab"},
        {"cut after the lead byte", "ab" + euro, 3, "ab"},
        {"cut before the last byte", "ab" + euro, 4, "ab"},
        {"whole character at the limit", "ab" + euro + "c", 5, "ab" + euro},
        {"four-byte character cut", "a" + grin, 4, "a"},
        {"two-byte character cut", "a\xc3\xa9", 2, "a"},
        {"a limit of nothing", euro, 0, ""},
    };
    for (const Row &row : rows) {
        const QByteArray head = utf8Head(row.bytes, row.limit);
        EXPECT_EQ(head, row.head) << row.name;
        EXPECT_TRUE(decodeUtf8Strict(head)) << row.name;
    }
}

TEST(Utf8, AStrictDecodeRefusesACutCharacter)
{
    EXPECT_EQ(decodeUtf8Strict("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_FALSE(decodeUtf8Strict("caf\xc3"));
    EXPECT_FALSE(decodeUtf8Strict("\xff"));
}

} // namespace
} // namespace quillstead
