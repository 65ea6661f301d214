/*
 * Checks two linked rules for files going to Drive: which source types are turned into a Google
 * document, and what the file is then called. Both tests walk a table, and the naming rows depend
 * on the same source types as the target rows.
 */
#include "core/Actions/Plugins/DriveImportConversion.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(DriveImportConversionTest, TargetMime)
{
    const std::optional<QString> doc = DriveImportConversion::googleDocMime;
    // For " \tText/Markdown ; charset=utf-8" the parameter after the semicolon is ignored, blanks
    // and tab go, and case does not matter, which leaves text/markdown. Empty pieces are skipped,
    // so ";;text/html" still counts as HTML, but a trailing line break stays part of the type and
    // spoils the match.
    const struct
    {
        const char *name;
        std::optional<QString> source;
        std::optional<QString> target;
    } rows[] = {
        {"none", std::nullopt, std::nullopt},
        {"markdown", QStringLiteral("text/markdown"), doc},
        {"x-markdown", QStringLiteral("text/x-markdown"), doc},
        {"html", QStringLiteral("text/html"), doc},
        {"case, blanks and a parameter", QStringLiteral(" \tText/Markdown ; charset=utf-8"), doc},
        {"empty pieces before the type", QStringLiteral(";;text/html"), doc},
        {"a line break is not trimmed", QStringLiteral("text/html\n"), std::nullopt},
        {"plain text", QStringLiteral("text/plain"), std::nullopt},
        {"only separators", QStringLiteral(";;"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"a longer type with the prefix", QStringLiteral("text/markdownx"), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DriveImportConversion::targetMime(row.source), row.target);
    }
}

TEST(DriveImportConversionTest, ConvertedName)
{
    const std::optional<QString> markdown = QStringLiteral("text/markdown");
    // An extension is cut just once and just when the source type converts: "a.md.md" becomes
    // "a.md", while "a.md" sent as text/plain keeps its name. Blanks left at the end go too, so
    // "plan .md" gives "plan". A bare ".md" stays whole because cutting it would leave no name.
    const struct
    {
        const char *name;
        QString file;
        std::optional<QString> source;
        QString expected;
    } rows[] = {
        {"html upper case", QStringLiteral("Report.HTML"), QStringLiteral("text/html"), QStringLiteral("Report")},
        {"htm", QStringLiteral("page.htm"), QStringLiteral("text/html"), QStringLiteral("page")},
        {"markdown long form", QStringLiteral("notes.markdown"), markdown, QStringLiteral("notes")},
        {"only the last extension", QStringLiteral("a.md.md"), markdown, QStringLiteral("a.md")},
        {"nothing would remain", QStringLiteral(".md"), markdown, QStringLiteral(".md")},
        {"blanks before the extension", QStringLiteral("plan .md"), markdown, QStringLiteral("plan")},
        {"not converted", QStringLiteral("a.md"), QStringLiteral("text/plain"), QStringLiteral("a.md")},
        {"no type", QStringLiteral("a.md"), std::nullopt, QStringLiteral("a.md")},
        {"another extension stays", QStringLiteral("a.txt"), markdown, QStringLiteral("a.txt")},
        {"extension inside the name", QStringLiteral("a.md.txt"), markdown, QStringLiteral("a.md.txt")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DriveImportConversion::convertedName(row.file, row.source), row.expected);
    }
}

} // namespace
