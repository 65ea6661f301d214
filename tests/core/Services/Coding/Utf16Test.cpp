#include "core/Services/Coding/Utf16.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(Utf16, OnlySurrogatesWithoutTheirOtherHalfAreReplaced)
{
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QChar fffd(QChar::ReplacementCharacter);
    const QString pair = QString(high) + low;
    struct Row
    {
        const char *name;
        QString text;
        QString replaced;
    };
    const std::vector<Row> rows = {
        {"plain text", QStringLiteral("abc"), QStringLiteral("abc")},
        {"a pair", u'a' + pair + u'b', u'a' + pair + u'b'},
        {"a high half alone", u'a' + QString(high) + u'b', u'a' + QString(fffd) + u'b'},
        {"a low half alone", u'a' + QString(low), u'a' + QString(fffd)},
        {"a high half at the end", u'a' + QString(high), u'a' + QString(fffd)},
        {"two high halves then a low", QString(high) + pair, QString(fffd) + pair},
        {"halves the wrong way round", QString(low) + high, QString(fffd) + fffd},
        {"nothing", QString(), QString()},
    };
    for (const Row &row : rows) {
        const QString out = Utf16::replacingLoneSurrogates(row.text);
        EXPECT_EQ(out, row.replaced) << row.name;
        EXPECT_EQ(out.size(), row.text.size()) << row.name;
        EXPECT_EQ(Utf16::firstLoneSurrogate(out), -1) << row.name;
    }
}

// Why the replacement exists: one lone half hides every match from the expression engine.
TEST(Utf16, PatternsMatchAgainOnceTheLoneHalfIsReplaced)
{
    const QString reply = QString(QChar(0xD800)) + QStringLiteral(" <task>x</task>");
    const QRegularExpression tag(QStringLiteral("<task>"));
    EXPECT_FALSE(tag.match(reply).hasMatch());
    EXPECT_EQ(tag.match(Utf16::replacingLoneSurrogates(reply)).capturedStart(), 2);
}

} // namespace
} // namespace quillstead
