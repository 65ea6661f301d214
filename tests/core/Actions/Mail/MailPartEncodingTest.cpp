#include "core/Actions/Mail/MailPartEncoding.h"
#include "core/Actions/Mail/MailComposition.h"

#include <gtest/gtest.h>

#include <array>

using namespace quillstead;
using namespace quillstead::MailPartEncoding;

namespace {

// What the writer writes, checked against its bound.
template <typename Write>
QByteArray written(qsizetype bound, Write write)
{
    QByteArray out(bound, '\0');
    QuotedPrintableWriter writer(out.data());
    write(writer);
    const qsizetype size = writer.end() - out.data();
    EXPECT_LE(size, bound);
    return out.left(size);
}

// Lines that run across pieces, a CR ending one piece and its LF opening the next, blanks before
// breaks and at the end, lone CRs and LFs, and lines long enough for soft breaks.
const QList<std::pair<QByteArray, QByteArray>> pieceRows = {
    {"a \r", "\nb\t"},
    {QByteArray(200, 'w') + " =", QByteArray(90, 'x') + "\n\n"},
    {"one\rtwo\n", "three \r\n"},
    {"", "\xc3\xa9 end "},
    {"line\r", "\r\n"},
    {QByteArray(100, 'v') + " ", "\r\nnext "},
    {QByteArray(74, 'a') + "\xe2\x9c\x93", " \n" + QByteArray(80, '=')},
};

TEST(MailPartEncoding, CrLfLinesWrittenQuotedAreTheLinesMadeThenEncoded)
{
    for (const auto &[first, second] : pieceRows) {
        const std::array<QByteArrayView, 2> pieces{first, second};
        QByteArray lines;
        appendCrlfLines(lines, pieces,
                        first.size() + second.size()
                            + 2 * (first.count('\r') + first.count('\n') + second.count('\r') + second.count('\n')));
        const QByteArray quoted = written(QuotedPrintableWriter::crlfLinesBound(pieces),
                                          [&](QuotedPrintableWriter &writer) { writer.writeCrlfLines(pieces); });
        EXPECT_EQ(quoted, MailComposition::quotedPrintable(lines)) << first.constData() << "|" << second.constData();
    }
}

TEST(MailPartEncoding, EscapedHtmlWrittenQuotedIsTheEscapedTextThenEncoded)
{
    // The head and tail around the body, as in a mail's HTML part; the body's rows escape entities
    // at the soft break, keep CRs, and carry blanks, "=" and non-ASCII text.
    const QByteArray head = "<div dir=\"ltr\" style=\"a:b\">";
    const QByteArray tail = "</div>\r\n<b>x</b> \r\n";
    const QList<QByteArray> bodies = {
        QByteArray(70, 'w') + "& <b> \"q\" 'a'\n",
        "a\r\nb \rc\t\n" + QByteArray(120, '&'),
        QByteArray("caf\xc3\xa9 = \xe2\x9c\x93 ") + QByteArray(300, ' '),
        "x" + QByteArray(60, '<'),
        QByteArray(),
        // Long enough to be written in several stretches, with escapes and entities falling on
        // every column of a line and on the seams between stretches.
        [] {
            QByteArray text;
            for (int i = 0; i < 900; ++i)
                text += QByteArray(i % 11, 'w') + "=\xe2\x9c\x93&\"\t<";
            return text;
        }(),
    };
    for (const QByteArray &body : bodies) {
        QByteArray html = head;
        appendHtmlEscaped(html, body);
        html += tail;
        LineLengths lines;
        const qsizetype bound = QuotedPrintableWriter::bound(head)
            + QuotedPrintableWriter::htmlEscapedBound(body, lines) + QuotedPrintableWriter::bound(tail);
        const QByteArray quoted = written(bound, [&](QuotedPrintableWriter &writer) {
            writer.write(head);
            writer.writeHtmlEscaped(body);
            writer.write(tail);
        });
        EXPECT_EQ(quoted, MailComposition::quotedPrintable(html)) << body.constData();
    }
}

TEST(MailPartEncoding, LineLengthsJoinPiecesAndCountBreaks)
{
    LineLengths lengths;
    lengths.add("abc\r\nde");
    lengths.add("fgh");
    lengths.addUnbroken(4);
    EXPECT_EQ(lengths.longest(), 9);
    EXPECT_EQ(lengths.breaks(), 2);
    lengths.add("\rxy\n");
    EXPECT_EQ(lengths.longest(), 9);
    EXPECT_EQ(lengths.breaks(), 4);
}

} // namespace
