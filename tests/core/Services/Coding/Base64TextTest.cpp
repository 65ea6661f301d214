/*
 * Compares the project's strict Base64 decoder with Qt's over a table of good and bad inputs, as
 * bytes and as UTF-16 text. Callers that bring their own buffer ask strictDecodedSize() for the
 * room first and then call strictDecodeInto().
 */
#include "core/Services/Coding/Base64Text.h"

#include <QString>
#include <gtest/gtest.h>

using namespace quillstead;

// Bytes and UTF-16 text read alike, as Qt's strict decoder reads the bytes; decoding into a buffer
// gives the same bytes in the announced room.
TEST(Base64Text, ReadsWhatQtReadsWithPaddingRequiredFromBytesAndText)
{
    const char *rows[] = {"",         "QUJD", "QUI=", "QQ==", "AAEC/w==", "QUJDRA==", "QUJ",     "QQ=",  "Q===", "====",
                          "QQ==QUJD", "QU=D", "QUJ-", "QUJ_", "QUJD\n",   "QU JD",    "QUJ\x80", "QR==", "QUK="};
    for (const char *row : rows) {
        SCOPED_TRACE(row);
        const QByteArray bytes(row);
        const auto qt = QByteArray::fromBase64Encoding(
            bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // Qt alone accepts text without its padding, such as "QUJ", so the multiple of four is
        // demanded here in addition.
        const std::optional<QByteArray> expected
            = qt && bytes.size() % 4 == 0 ? std::optional<QByteArray>(qt.decoded) : std::nullopt;
        EXPECT_EQ(Base64Text::strictDecode(QLatin1StringView(bytes)), expected);

        const QString text = QString::fromLatin1(bytes);
        EXPECT_EQ(Base64Text::strictDecode(text), expected);
        const std::optional<qsizetype> size = Base64Text::strictDecodedSize(text);
        // The size is judged by length alone: "QU=D" gets one and still fails to decode.
        EXPECT_EQ(size.has_value(), bytes.size() % 4 == 0);
        if (size) {
            // The extra '#' must survive, which shows that nothing is written past the announced
            // size. For "QUI=" the room is 2 + 1 bytes and ends as "AB#".
            QByteArray room(*size + 1, '#');
            const bool decoded = Base64Text::strictDecodeInto(text, room.data());
            EXPECT_EQ(decoded, expected.has_value());
            if (decoded) {
                EXPECT_EQ(room, *expected + '#');
            }
        }
    }
}

// A UTF-16 character is never read by its low byte alone.
TEST(Base64Text, RefusesCharactersBeyondLatin1WhoseLowByteIsInTheAlphabet)
{
    // The low bytes of these characters are 0x44, 0x41 and 0x3D, that is 'D', 'A' and '=', so
    // cutting them to eight bits would yield valid Base64.
    for (const QString &text :
         {QStringLiteral("QUJ\u0144"), QStringLiteral("\u0141UJD"), QStringLiteral("QU\u013D=")}) {
        EXPECT_EQ(Base64Text::strictDecode(text), std::nullopt);
        QByteArray room(3, '#');
        EXPECT_FALSE(Base64Text::strictDecodeInto(text, room.data()));
    }
}
