/*
 * Checks that QueryItems::withQuery and QueryItems::firstValue are exact inverses, both on the URL
 * in memory and after it has been through text, and pins down which value a lookup yields for
 * repeated, empty or missing names.
 */
#include "core/Services/Http/QueryItems.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(QueryItemsTest, WrittenValuesComeBackExactly)
{
    struct Row
    {
        const char *name;
        QString value;
    };
    // The "%41" must come back as those three characters. Decoding once too often would turn it
    // into "A".
    const Row rows[] = {
        {"separators", QStringLiteral("a&b=c+d#e?f/g:h@i")},
        {"blanks and percent", QStringLiteral(" two  spaces %41 ")},
        {"non-ASCII", QStringLiteral("Zoë · 東京")},
        {"a replacement character", QStringLiteral("a\uFFFDb")},
        // Unicode noncharacters: QUrl's own decoder replaces them.
        {"a BMP noncharacter", QStringLiteral("x\uFDD0y")},
        {"a supplementary noncharacter", QString::fromUtf8("x\xF2\xBF\xBF\xBFy")},
    };
    for (const Row &row : rows) {
        const QUrl written
            = QueryItems::withQuery(QUrl(QStringLiteral("quillstead://auth")), {{QStringLiteral("state"), row.value}});
        // Going through fully encoded text and a fresh parse catches a value that survives only
        // inside the first QUrl object.
        const QUrl reread(written.toString(QUrl::FullyEncoded));
        EXPECT_EQ(QueryItems::firstValue(written, QStringLiteral("state")), row.value) << row.name;
        EXPECT_EQ(QueryItems::firstValue(reread, QStringLiteral("state")), row.value) << row.name;
    }
}

TEST(QueryItemsTest, FirstValueOfAName)
{
    // The first of two "state" items wins, and names are percent-decoded before they are compared,
    // so "error%5Fdescription" is found as "error_description". An empty "code=" gives nullopt,
    // just as a missing name does.
    const QUrl url(QStringLiteral("quillstead://auth?code=&state=one&state=two&error%5Fdescription=Not%20now"));
    EXPECT_EQ(QueryItems::firstValue(url, QStringLiteral("state")), QStringLiteral("one"));
    EXPECT_EQ(QueryItems::firstValue(url, QStringLiteral("error_description")), QStringLiteral("Not now"));
    EXPECT_EQ(QueryItems::firstValue(url, QStringLiteral("code")), std::nullopt);
    EXPECT_EQ(QueryItems::firstValue(url, QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(QueryItems::firstValue(QUrl(QStringLiteral("quillstead://auth")), QStringLiteral("state")), std::nullopt);
}

} // namespace
} // namespace quillstead
