#include "core/Services/Coding/TypedstreamDecoder.h"

#include "tests/support/TypedstreamBlob.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillstead {
namespace {

using test::typedstreamBlob;
using test::typedstreamLength;

// A header at `offset`, padding, the class name, `gap` bytes, then "+", marker and the rest.
QByteArray handMade(qsizetype offset, const QByteArray &className, qsizetype gap, const QByteArray &afterPlus)
{
    QByteArray blob(offset, '\x04');
    blob += "streamtyped";
    blob += QByteArray(8, '\x84');
    blob += className;
    blob += QByteArray(gap, '\x01');
    blob += '+';
    blob += afterPlus;
    return blob;
}

TEST(TypedstreamDecoder, DecodesTheStringsOfRealShapedBodies)
{
    const QByteArray accents = "Caf\xc3\xa9 \xf0\x9f\x98\x80 na\xc3\xafve";
    struct Row
    {
        const char *name;
        QByteArray blob;
        std::optional<QString> text;
    };
    const std::vector<Row> rows = {
        {"immutable string", typedstreamBlob("On my way"), QStringLiteral("On my way")},
        {"mutable string", typedstreamBlob("edited", "NSMutableString"), QStringLiteral("edited")},
        {"multi-byte text, length in bytes", typedstreamBlob(accents), QString::fromUtf8(accents)},
        {"blanks kept as they are", typedstreamBlob("  hi \n"), QStringLiteral("  hi \n")},
        {"one-byte length of 0x80", typedstreamBlob(QByteArray(0x80, 'a')), QString(0x80, u'a')},
        {"two-byte length", typedstreamBlob(QByteArray(300, 'b')), QString(300, u'b')},
        {"four-byte length", typedstreamBlob(QByteArray(200'000, 'c')), QString(200'000, u'c')},
        {"longest allowed", typedstreamBlob(QByteArray(999'999, 'd')), QString(999'999, u'd')},
        {"one byte too long", typedstreamBlob(QByteArray(1'000'000, 'e')), std::nullopt},
        {"empty text", typedstreamBlob(""), std::nullopt},
        {"cut multi-byte character", typedstreamBlob("caf\xc3"), std::nullopt},
        {"invalid lead byte", typedstreamBlob("\xff\xfe"), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TypedstreamDecoder::decodeText(row.blob), row.text) << row.name;
}

TEST(TypedstreamDecoder, ChecksHeaderWindowMarkersAndBounds)
{
    const QByteArray hello = "\x05hello";
    struct Row
    {
        const char *name;
        QByteArray blob;
        std::optional<QString> text;
    };
    const std::vector<Row> rows = {
        {"header at 0", handMade(0, "NSMutableString", 0, hello), QStringLiteral("hello")},
        {"header at 2", handMade(2, "NSMutableString", 3, hello), QStringLiteral("hello")},
        {"header at 4", handMade(4, "NSString", 0, hello), QStringLiteral("hello")},
        {"header at 5", handMade(5, "NSString", 0, hello), std::nullopt},
        {"no header", QByteArray(8, 'x') + "NSString+" + hello, std::nullopt},
        {"type code 23 bytes past the name", handMade(0, "NSString", 23, hello), QStringLiteral("hello")},
        {"type code 24 bytes past the name", handMade(0, "NSString", 24, hello), std::nullopt},
        {"marker 0x00", handMade(0, "NSString", 0, QByteArray("\x00xyz", 4)), std::nullopt},
        {"marker 0x83", handMade(0, "NSString", 0, "\x83xyzw"), std::nullopt},
        {"marker 0xff", handMade(0, "NSString", 0, "\xffxyzw"), std::nullopt},
        {"nothing after the type code", handMade(0, "NSString", 0, ""), std::nullopt},
        {"two-byte length cut", handMade(0, "NSString", 0, "\x81\x05"), std::nullopt},
        {"four-byte length cut", handMade(0, "NSString", 0, "\x82\x05\x00\x00"), std::nullopt},
        {"length past the end", handMade(0, "NSString", 0, "\x06hello"), std::nullopt},
        {"largest four-byte length", handMade(0, "NSString", 0, "\x82\xff\xff\xff\xffhello"), std::nullopt},
        {"length 0x80 past the end", handMade(0, "NSString", 0, "\x80hello"), std::nullopt},
        {"only a class name", QByteArray("streamtyped") + QByteArray(8, ' ') + "NSString", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TypedstreamDecoder::decodeText(row.blob), row.text) << row.name;
}

TEST(TypedstreamDecoder, AFailedMutableStringFallsBackToTheFirstString)
{
    // The mutable string's length runs nowhere; a later object holds a plain string.
    QByteArray blob = handMade(0, "NSMutableString", 0,
                               "\x7f"
                               "short");
    blob += QByteArray(30, '\x86') + "NSString\x84+" + typedstreamLength(5) + "later";
    EXPECT_EQ(TypedstreamDecoder::decodeText(blob), QStringLiteral("later"));

    // The first NSString is the one read, even when a later one would parse.
    QByteArray first = handMade(0, "NSString", 0,
                                "\x09"
                                "broken");
    first += QByteArray(30, '\x86') + "NSString+" + typedstreamLength(4) + "next";
    EXPECT_EQ(TypedstreamDecoder::decodeText(first), std::nullopt);
}

TEST(TypedstreamDecoder, EveryCutOfABodyStaysInsideIt)
{
    // Each prefix of a real-shaped body either gives the whole text or nothing, never bytes past it.
    const QByteArray blob = typedstreamBlob("See you at 6");
    for (qsizetype length = 0; length <= blob.size(); ++length) {
        const std::optional<QString> text = TypedstreamDecoder::decodeText(QByteArrayView(blob).first(length));
        if (text) {
            EXPECT_EQ(*text, QStringLiteral("See you at 6")) << "prefix of " << length;
        }
    }
}

} // namespace
} // namespace quillstead
