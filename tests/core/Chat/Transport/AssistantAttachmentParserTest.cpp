/*
 * Tests how attachment blocks embedded in an assistant's reply are cut out of the text and
 * decoded, and how ids minted on this device are told from server ids. The parser returns the
 * tidied text and the attachments together, so the tests check both halves of the result. The id
 * tests need no parser.
 */
#include "core/Chat/Transport/AssistantAttachmentParser.h"
#include "core/Chat/Model/LocalAttachmentID.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Parsed = ParsedAssistantAttachment;

namespace {

TEST(AssistantAttachmentParser, CutsBlocksOutAndDecodesStrictBase64)
{
    // The line break and indent inside the content are dropped before decoding, so "aGVs" and
    // "bG8=" join to give "hello".
    const auto result = AssistantAttachmentParser::parse(QStringLiteral(
        "Here is the note.\n\n<attachment filename=\"note.txt\" mime=\"text/plain\">aGVs\n  bG8=</attachment>\n"));
    EXPECT_EQ(result.cleanedBody, QStringLiteral("Here is the note."));
    EXPECT_EQ(result.attachments,
              (QList<Parsed>{{QStringLiteral("text/plain"), QStringLiteral("note.txt"), QByteArray("hello")}}));
}

TEST(AssistantAttachmentParser, AttributeRules)
{
    const auto result = AssistantAttachmentParser::parse(
        QStringLiteral("<attachment>aGk=</attachment> a "
                       "<attachment MIME_TYPE=' image/png\t' filename=\"a.png\" filename='b.png'>aGk=</attachment> b "
                       "<attachment mime=\"\" mime_type=\"x/y\">aGk=</attachment>"));
    // Without attributes both defaults apply. Names match in any case, values are trimmed, and the
    // later of two filenames wins. An empty mime is still taken as given: it neither falls back to
    // the default nor gives way to mime_type.
    EXPECT_EQ(result.attachments,
              (QList<Parsed>{{QStringLiteral("application/octet-stream"), QStringLiteral("attachment"), "hi"},
                             {QStringLiteral("image/png"), QStringLiteral("b.png"), "hi"},
                             {QString(), QStringLiteral("attachment"), "hi"}}));
    // Only the ends are trimmed. The two spaces that surrounded the middle block both remain.
    EXPECT_EQ(result.cleanedBody, QStringLiteral("a  b"));
}

TEST(AssistantAttachmentParser, UndecodableBlocksVanishWithoutAnAttachment)
{
    // Whitespace is the only leniency: missing or misplaced padding and the URL alphabet are
    // refused. The block is removed all the same, which joins "x" and "y".
    const std::vector<std::pair<const char *, QString>> bodies = {
        {"words", QStringLiteral("hello world!")},  {"empty", QStringLiteral("  \n ")},
        {"missing padding", QStringLiteral("aGk")}, {"padding inside", QStringLiteral("QQ==QQ==")},
        {"url alphabet", QStringLiteral("-_-_")},
    };
    for (const auto &[name, content] : bodies) {
        const auto result = AssistantAttachmentParser::parse(QStringLiteral("x<attachment>") + content
                                                             + QStringLiteral("</attachment>y"));
        EXPECT_TRUE(result.attachments.isEmpty()) << name;
        EXPECT_EQ(result.cleanedBody, QStringLiteral("xy")) << name;
    }
}

TEST(AssistantAttachmentParser, MalformedOpeningEndsTheSearchAndTextIsTidied)
{
    // The tag never closes, so the text stays as it was.
    const auto open = AssistantAttachmentParser::parse(QStringLiteral("a <attachment mime=\"x\" no close"));
    EXPECT_EQ(open.cleanedBody, QStringLiteral("a <attachment mime=\"x\" no close"));
    EXPECT_EQ(AssistantAttachmentParser::parse(QStringLiteral("\n  one\n\n\n\ntwo\n\nthree \n")).cleanedBody,
              QStringLiteral("one\n\ntwo\n\nthree"));
}

TEST(LocalAttachmentID, MintsDistinctLocalIdsAndFiltersThem)
{
    const QString a = LocalAttachmentID::mint();
    const QString b = LocalAttachmentID::mint();
    EXPECT_NE(a, b);
    // A prefix of 6 characters and 36 more, whose letters are upper case. The prefix is matched by
    // exact case, so "LOCAL-x" is not local.
    EXPECT_EQ(a.size(), 42);
    EXPECT_TRUE(LocalAttachmentID::isLocal(a));
    EXPECT_EQ(a.mid(6), a.mid(6).toUpper());
    EXPECT_FALSE(LocalAttachmentID::isLocal(QStringLiteral("LOCAL-x")));
    EXPECT_EQ(LocalAttachmentID::serverVisible({a, QStringLiteral("f1"), b, QStringLiteral("f2")}),
              (QStringList{QStringLiteral("f1"), QStringLiteral("f2")}));
}

} // namespace
