/*
 * Checks the mail builder by turning small drafts into raw message bytes and comparing them,
 * either whole, by digest, or after undoing the wire format. Most cases start from draft() and
 * plainOptions(), change a field or two, and go through built(), which reports a refused message
 * as a failure. headerFields, decodeQuotedPrintable and decodedEncodedWords are deliberately small
 * readers that reverse folding and encoding, so a test can compare what a recipient would see with
 * what was put in. The shared fixed boundary keeps multipart output the same from run to run,
 * which the exact and digest comparisons depend on.
 */
#include "core/Actions/Mail/MailComposition.h"
#include "tests/support/QtPrinters.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::MailComposition;

namespace {

// Also spelled out inside the expected multipart text and part of the bytes behind the pinned
// digests, so a new value here means updating both.
const QString boundary = QStringLiteral("=_Part_1700000000_42");

// The smallest setup: no footer, no style, no web address. With a draft that has no signature or
// chips this yields a single text/plain message, so tests that want an HTML part must pass their
// own Options.
Options plainOptions()
{
    return Options{false, QString(), boundary};
}

// Sets just these three fields. Cc, reply ids, signature and chips keep their defaults, and since
// no Cc line is written then, Subject is the second header; several tests rely on that by reading
// fields[1].
Draft draft(QString to = QStringLiteral("marlo@example.com"), QString subject = QStringLiteral("Deck"),
            QString body = QStringLiteral("Hi Marlo,\nthe deck is attached."))
{
    Draft d;
    d.to = std::move(to);
    d.subject = std::move(subject);
    d.body = std::move(body);
    return d;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions can't be used in a function that
// returns a value. A refused draft therefore gives an empty array, and the caller's own checks
// still run on it; use this only for drafts that should build.
QByteArray built(const Draft &d, const Options &options = plainOptions())
{
    const std::optional<QByteArray> message = buildRfc5322(d, options);
    EXPECT_TRUE(message.has_value());
    return message.value_or(QByteArray());
}

// The header block's fields, unfolded: (name, value) in order.
QList<std::pair<QByteArray, QByteArray>> headerFields(const QByteArray &message)
{
    // Cutting at the first blank line leaves the last header without its CR LF, which is why the
    // loop strips a CR only where there is one.
    const qsizetype end = message.indexOf("\r\n\r\n");
    QList<std::pair<QByteArray, QByteArray>> fields;
    for (const QByteArray &line : message.left(end).split('\n')) {
        QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.startsWith(' ') || text.startsWith('\t')) {
            fields.last().second += text;
            continue;
        }
        const qsizetype colon = text.indexOf(':');
        // Skips the colon and the one space after it, so a builder that left that space out would
        // lose the first character of its value here.
        fields.append({text.left(colon), text.mid(colon + 2)});
    }
    return fields;
}

QList<QByteArray> headerNames(const QByteArray &message)
{
    QList<QByteArray> names;
    for (const auto &[name, value] : headerFields(message))
        names.append(name);
    return names;
}

// A strict reader with three cases: a plain octet is copied, "=" before CR LF is a soft break and
// vanishes, and "=" before two hex digits becomes that octet, so "=3D" gives "=". Both "=" cases
// step over two more characters, and the loop's own increment passes the "=" itself.
QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

QByteArray decodedEncodedWords(const QByteArray &value)
{
    QByteArray out;
    // Folding puts a blank between encoded words that isn't part of the text, so the words are
    // joined with nothing between them. A real blank in the subject has to be inside a word's
    // base64.
    for (const QByteArray &word : value.split(' ')) {
        EXPECT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.constData();
        // 75 is the limit RFC 2047 sets for one encoded word, counting its wrapping: 10 characters
        // of "=?UTF-8?B?" in front and 2 of "?=" behind. Hence the 10 and 12 in the next line.
        EXPECT_LE(word.size(), 75);
        out += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return out;
}

// The two ids go in differently, one bare and one already in angle brackets, and both must come
// out bracketed exactly once. The message ends with the last character of the body; no final line
// break is added.
TEST(MailComposition, PlainMailIsWrittenExactlyAsAlways)
{
    Draft d = draft();
    d.inReplyTo = QStringLiteral("CAB123@mail.example.com");
    d.references = QStringLiteral("<CAB123@mail.example.com>");
    EXPECT_EQ(built(d),
              QByteArray("To: marlo@example.com\r\n"
                         "Subject: Deck\r\n"
                         "In-Reply-To: <CAB123@mail.example.com>\r\n"
                         "References: <CAB123@mail.example.com>\r\n"
                         "X-Quillstead-Drafted: 1\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n"
                         "\r\n"
                         "Hi Marlo,\r\nthe deck is attached."));
}

// The order of characters decides the count: "\r\r\n" is a lone CR followed by a CR LF, so two
// breaks, and "\n\r" is also two, because only CR followed by LF forms a pair.
TEST(MailComposition, PlainBodyLineBreaksBecomeCrLf)
{
    // CR LF, lone CR and lone LF are each one break; runs of them stay as many breaks.
    const struct
    {
        const char *body;
        const char *written;
    } rows[] = {
        {"a\nb", "a\r\nb"},         {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},         {"a\r\r\nb", "a\r\n\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},   {"\r\n\r\n", "\r\n\r\n"},
        {"end\r", "end\r\n"},       {"\rstart", "\r\nstart"},
        {"no breaks", "no breaks"}, {"a\n\n\nb\r", "a\r\n\r\n\r\nb\r\n"},
    };
    for (const auto &row : rows) {
        const QByteArray message
            = built(draft(QStringLiteral("marlo@example.com"), QStringLiteral("Deck"), QString::fromLatin1(row.body)));
        // The transfer encoding is the last header of a plain message, so whatever follows this
        // text is the body. A body that switched to quoted-printable would not be found this way.
        const QByteArray head = "Content-Transfer-Encoding: 8bit\r\n\r\n";
        EXPECT_EQ(message.mid(message.indexOf(head) + head.size()), QByteArray(row.written)) << row.body;
    }
}

// Pins the order in the HTML part: body, chips, signature, footer. The text part carries only body
// and footer. The body's last break is handled differently in each: the text part drops it before
// adding a blank line and the footer, while the HTML part keeps it as a final <br>. The signature
// loses its outer blanks, and the break inside the chips becomes CR LF.
TEST(MailComposition, MultipartMailCarriesStyleChipsSignatureAndFooter)
{
    Draft d = draft(QStringLiteral("marlo@example.com"), QStringLiteral("Caf\u00E9"),
                    QStringLiteral("A & B <ok>\r\nbye\n"));
    d.cc = {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")};
    d.signatureHtml = QStringLiteral("  <b>Sam</b>\n ");
    d.bookingChipsHtml = QStringLiteral("<table>\n</table>");
    const QString web = QStringLiteral("https://example.com");
    const Options options{true, QStringLiteral("font-family:Georgia"), boundary, web};
    const QByteArray sans = "-apple-system,BlinkMacSystemFont,'Segoe UI',Helvetica,Arial,sans-serif";
    const QByteArray expected = "To: marlo@example.com\r\n"
                                "Cc: a@x.test, b@x.test\r\n"
                                "Subject: =?UTF-8?B?Q2Fmw6k=?=\r\n"
                                "X-Quillstead-Drafted: 1\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: multipart/alternative; boundary=\"=_Part_1700000000_42\"\r\n"
                                "\r\n"
                                "--=_Part_1700000000_42\r\n"
                                "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n"
                                "\r\n"
                                "A & B <ok>\r\nbye\r\n\r\nSent by Ondi ("
        + web.toUtf8()
        + ")\r\n"
          "\r\n"
          "--=_Part_1700000000_42\r\n"
          "Content-Type: text/html; charset=\"UTF-8\"\r\n"
          "Content-Transfer-Encoding: 8bit\r\n"
          "\r\n"
          "<div dir=\"ltr\" style=\"font-family:Georgia\">A &amp; B &lt;ok&gt;<br>bye<br></div>"
          "<br><div style=\"max-width:560px;font-family:"
        + sans
        + ";color:#14122A;font-size:15px;line-height:1.5;\"><table>\r\n</table></div>"
          "<br><br><b>Sam</b>"
          "<div style=\"margin-top:16px;font-family:"
        + sans + ";font-size:12px;line-height:1.4;color:#8A8F98;\">Sent by <a href=\"" + web.toUtf8()
        + "\" style=\"color:#8A8F98;\">Ondi</a></div>\r\n"
          "\r\n"
          "--=_Part_1700000000_42--\r\n";
    const QByteArray message = built(d, options);
    EXPECT_EQ(message, expected) << message.toStdString() << "\n----\n" << expected.toStdString();
}

// Whole messages, large and small, each pinned by its length and digest: a faster builder must
// write every byte as before. The bodies mix break styles, escaped characters, non-ASCII text,
// blanks before breaks and lines over the limit, so both transfer encodings and every part show.
TEST(MailComposition, MessagesStayByteForByteTheSame)
{
    QString letter;
    for (int i = 0; i < 400; ++i)
        letter += QStringLiteral("Line %1: Q3 & Q4 are <below> \"quoted\" 'single' \u2713 = done.\n").arg(i);
    QString mixedBreaks;
    for (int i = 0; i < 60; ++i)
        mixedBreaks += QStringLiteral("row %1 \t\r\nlone cr\rlone lf\n\r\n").arg(i);
    // 3000 characters without a break exceed the line limit, so this text forces quoted-printable.
    // It also ends in blanks and holds a literal "=", both of which that encoding must escape.
    const QString longLine = QString(3000, u'w') + QStringLiteral(" caf\u00E9 = \U0001F600 tail  ");
    // Forty accented letters take 80 octets in UTF-8, more than one encoded word can hold, so this
    // subject has to be split over several words and folded lines.
    const QString longSubject = QString(40, u'\u00E9') + QStringLiteral(" Quarterly notes ") + QString(500, u'x');
    // Sixty addresses come to about 2,090 octets when joined, so the Cc header must fold too.
    QStringList manyCc;
    for (int i = 0; i < 60; ++i)
        manyCc.append(QStringLiteral("colleague.%1@example-company.test").arg(i));

    struct Row
    {
        const char *name;
        QString body;
        QStringList cc;
        QString subject;
        std::optional<QString> signature;
        std::optional<QString> chips;
        Options options;
        qsizetype size;
        const char *sha256;
    };
    // The footer's address these digests were taken with.
    const QString pinnedWeb = QStringLiteral("https://quillstead.invalid");
    const Options footerStyled{true, QStringLiteral("font-family:Georgia;font-size:14px"), boundary, pinnedWeb};
    const QList<Row> rows = {
        {"letterPlain",
         letter,
         {},
         QStringLiteral("Notes"),
         std::nullopt,
         std::nullopt,
         plainOptions(),
         24491,
         "aa9fd0ca6b539e830964dc5c6380d81dca5f7f851163a7745b4d1d488ea6a599"},
        {"letterStyledWithFooter",
         letter,
         {QStringLiteral("sam@example.com")},
         QStringLiteral("Quarterly notes \u2014 r\u00E9sum\u00E9"),
         QStringLiteral("<div><b>Sam</b><br>Q</div>"),
         std::nullopt,
         footerStyled,
         66276,
         "b386565194220c6028539ed086343de1d77f55675222fef8b27a58ce87b62c15"},
        {"letterWithChips",
         letter,
         {},
         QStringLiteral("Times"),
         std::nullopt,
         QStringLiteral("<table>\r\n<tr><td>Mon 10:00</td></tr>  \r\n</table>\t\r\n"),
         plainOptions(),
         66059,
         "64fa95be8989953f27213f9dcda0434fc2e2e17ad95abe2dda6ac43a93e7bec7"},
        {"mixedBreaksStyled",
         mixedBreaks,
         {},
         QStringLiteral("Breaks"),
         std::nullopt,
         std::nullopt,
         Options{false, QStringLiteral("color:red"), boundary},
         4638,
         "95eb6f53420b5115cd139b35c4ec8438e45fcad43105b7a18c08298292dfd3af"},
        {"mixedBreaksWithFooter",
         mixedBreaks + QStringLiteral(" \n\t "),
         {},
         QStringLiteral("Breaks"),
         std::nullopt,
         std::nullopt,
         Options{true, QString(), boundary, pinnedWeb},
         2033,
         "686c4df4ac853965075d79f1f614332ba074a2cf06a1da6d3a6fea5fbcde6f4a"},
        {"longLinePlain",
         longLine + QStringLiteral("\r\nshort\n"),
         {},
         QStringLiteral("Long"),
         std::nullopt,
         std::nullopt,
         plainOptions(),
         3377,
         "456a46dafd22af7127895369c94b410092fba47154a7aaf33ccce55dbae4d55e"},
        {"longLineStyledWithFooter", longLine, manyCc, longSubject, QStringLiteral("<i>S</i>"), QString(), footerStyled,
         10229, "0bf9c3605e929dfa304fc8db5f6c77df1c296042cc9becd0a9cf881bf67f3cbe"},
        {"emptyBodyWithFooter",
         QString(),
         {},
         QStringLiteral("Empty"),
         std::nullopt,
         std::nullopt,
         Options{true, QString(), boundary, pinnedWeb},
         242,
         "4c1f608fd9efa5f52c6466ece810ad19111cb180e74bc5c717f2a625a88072fe"},
    };
    for (const Row &row : rows) {
        Draft d = draft(QStringLiteral("marlo@example.com"), row.subject, row.body);
        d.cc = row.cc;
        d.signatureHtml = row.signature;
        d.bookingChipsHtml = row.chips;
        // Set for every row, so the In-Reply-To line counts towards each pinned size.
        d.inReplyTo = QStringLiteral("CAB123@mail.example.com");
        const QByteArray message = built(d, row.options);
        EXPECT_EQ(message.size(), row.size) << row.name;
        EXPECT_EQ(QCryptographicHash::hash(message, QCryptographicHash::Sha256).toHex().toStdString(), row.sha256)
            << row.name;
    }
}

// Without a web address the footer says who sent it and links nowhere.
TEST(MailComposition, TheFooterNamesTheWebAddressOnlyWhenThereIsOne)
{
    const struct
    {
        const char *name;
        std::optional<QString> web;
        QString line;
        QByteArray html;
    } rows[] = {
        {"with an address", QStringLiteral("https://example.com"), QStringLiteral("Sent by Ondi (https://example.com)"),
         "Sent by <a href=\"https://example.com\" style=\"color:#8A8F98;\">Ondi</a></div>"},
        {"without one", std::nullopt, QStringLiteral("Sent by Ondi"), "Sent by Ondi</div>"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(footerLine(row.web), row.line) << row.name;
        // The text's own trailing blanks and breaks go first, then exactly one blank line
        // separates it from the footer: "Hi \n" becomes "Hi", two line feeds and the footer line.
        EXPECT_EQ(appendFooter(QStringLiteral("Hi \n"), row.web), QStringLiteral("Hi\n\n") + row.line) << row.name;
        // The style is there to force an HTML part; with the footer alone there would be only
        // plain text and no markup to look for.
        const QByteArray message
            = built(draft(QStringLiteral("marlo@example.com"), QStringLiteral("S"), QStringLiteral("Hi")),
                    Options{true, QStringLiteral("color:red"), boundary, row.web});
        EXPECT_TRUE(message.contains("Hi\r\n\r\n" + row.line.toUtf8() + "\r\n")) << row.name;
        EXPECT_TRUE(message.contains(row.html)) << row.name << "\n" << message.toStdString();
        // Guards against a built-in address slipping into the output in place of the one passed
        // in, or when none was passed.
        EXPECT_FALSE(message.contains("quillstead.invalid")) << row.name;
    }
}

// The footer is off here, so each row shows what one piece does by itself. A signature of nothing
// but blanks counts as absent, whereas chips count as soon as the optional holds a value, even an
// empty string.
TEST(MailComposition, WhatMakesAMailMultipart)
{
    struct Row
    {
        const char *name;
        std::optional<QString> signature;
        std::optional<QString> chips;
        QString style;
        bool multipart;
    };
    const QList<Row> rows = {
        {"nothing", std::nullopt, std::nullopt, QString(), false},
        {"blankSignature", QStringLiteral(" \n\t"), std::nullopt, QString(), false},
        {"emptyChipsStillCount", std::nullopt, QString(), QString(), true},
        {"styleOnly", std::nullopt, std::nullopt, QStringLiteral("color:red"), true},
        {"signatureOnly", QStringLiteral("<i>S</i>"), std::nullopt, QString(), true},
    };
    for (const Row &row : rows) {
        Draft d = draft();
        d.signatureHtml = row.signature;
        d.bookingChipsHtml = row.chips;
        const QByteArray message = built(d, Options{false, row.style, boundary});
        EXPECT_EQ(message.contains("multipart/alternative"), row.multipart) << row.name;
        if (!row.multipart) {
            // A multipart message would end with its closing boundary line. Ending right on the
            // body also shows that the blank signature added nothing to the text.
            EXPECT_TRUE(message.endsWith("attached.")) << row.name;
        }
    }
}

// Bad header values are refused, not repaired: firstInvalidHeader names the field and buildRfc5322
// returns no message. The To field takes one bare address, so display names, groups, quoted local
// parts and lists are turned down along with line breaks. An address can't be folded either: 995
// letters plus "@b.test" make 1002 octets, too many for a line of 998.
TEST(MailComposition, HeaderValuesThatWouldAddAHeaderOrARecipientBuildNothing)
{
    struct Row
    {
        const char *name;
        std::function<void(Draft &)> change;
        std::optional<HeaderField> invalid;
    };
    const QList<Row> rows = {
        {"toWithInjectedBcc", [](Draft &d) { d.to = QStringLiteral("a@b.test\r\nBcc: spy@evil.test"); },
         HeaderField::to},
        {"toWithLoneLf", [](Draft &d) { d.to = QStringLiteral("a@b.test\nX: 1"); }, HeaderField::to},
        {"toTwoAddresses", [](Draft &d) { d.to = QStringLiteral("a@b.test,c@d.test"); }, HeaderField::to},
        {"toSemicolonList", [](Draft &d) { d.to = QStringLiteral("a@b.test;c@d.test"); }, HeaderField::to},
        {"toDisplayNameForm", [](Draft &d) { d.to = QStringLiteral("Marlo <a@b.test>"); }, HeaderField::to},
        {"toGroupSyntax", [](Draft &d) { d.to = QStringLiteral("list:a@b.test"); }, HeaderField::to},
        {"toQuotedLocalPart", [](Draft &d) { d.to = QStringLiteral("\"a b\"@b.test"); }, HeaderField::to},
        {"toTwoAts", [](Draft &d) { d.to = QStringLiteral("a@b@c.test"); }, HeaderField::to},
        {"toNoAt", [](Draft &d) { d.to = QStringLiteral("marlo"); }, HeaderField::to},
        {"toEmptyDomain", [](Draft &d) { d.to = QStringLiteral("marlo@"); }, HeaderField::to},
        {"toTab", [](Draft &d) { d.to = QStringLiteral("a\t@b.test"); }, HeaderField::to},
        {"toNoBreakSpace", [](Draft &d) { d.to = QStringLiteral("a\u00A0@b.test"); }, HeaderField::to},
        {"toLineSeparator", [](Draft &d) { d.to = QStringLiteral("a@b.test\u2028Bcc:x@y.z"); }, HeaderField::to},
        {"toTooLongForItsLine", [](Draft &d) { d.to = QString(995, u'a') + QStringLiteral("@b.test"); },
         HeaderField::to},
        {"ccWithComma",
         [](Draft &d) {
             // The first entry is fine and the second is not, so checking just the first would
             // miss it. Entries are joined with ", ", and a comma inside one would read as a
             // further recipient.
             d.cc = {QStringLiteral("a@x.test"), QStringLiteral("b@x.test, c@x.test")};
         },
         HeaderField::cc},
        {"ccEmptyEntry", [](Draft &d) { d.cc = {QString()}; }, HeaderField::cc},
        {"inReplyToWithBreak", [](Draft &d) { d.inReplyTo = QStringLiteral("<a@b>\r\nBcc: spy@evil.test"); },
         HeaderField::inReplyTo},
        {"inReplyToTwoIds", [](Draft &d) { d.inReplyTo = QStringLiteral("<a@b> <c@d>"); }, HeaderField::inReplyTo},
        {"inReplyToUnclosed", [](Draft &d) { d.inReplyTo = QStringLiteral("<a@b"); }, HeaderField::inReplyTo},
        {"inReplyToInnerBracket", [](Draft &d) { d.inReplyTo = QStringLiteral("a@b><c"); }, HeaderField::inReplyTo},
        {"referencesTwoIds", [](Draft &d) { d.references = QStringLiteral("<a@b><c@d>"); }, HeaderField::references},
    };
    for (const Row &row : rows) {
        Draft d = draft();
        row.change(d);
        EXPECT_EQ(firstInvalidHeader(d), row.invalid) << row.name;
        EXPECT_FALSE(buildRfc5322(d, plainOptions()).has_value()) << row.name;
    }

    // Values close to the refused ones that must still pass, so that tightening the rules doesn't
    // turn away ordinary mail. An empty reply id counts as not given, and a message id may come
    // without its angle brackets.
    const QList<std::pair<const char *, std::function<void(Draft &)>>> fine = {
        {"apostropheInLocalPart", [](Draft &d) { d.to = QStringLiteral("o'brien@b.test"); }},
        {"plusAddressing", [](Draft &d) { d.cc = {QStringLiteral("a+tag@x.test")}; }},
        {"emptyInReplyToLeftOut", [](Draft &d) { d.inReplyTo = QString(); }},
        {"bareMessageId", [](Draft &d) { d.references = QStringLiteral("abc.123@mail.test"); }},
    };
    for (const auto &[name, change] : fine) {
        Draft d = draft();
        change(d);
        EXPECT_EQ(firstInvalidHeader(d), std::nullopt) << name;
    }
}

// Unlike addresses and ids, a subject with control characters is cleaned instead of refused. The
// run of four CR and LF characters becomes one blank, as do the tab and U+0085 on their own.
// "Bcc:" stays in the mail, but only as words within the Subject line, which the list of header
// names confirms.
TEST(MailComposition, SubjectControlsBecomeOneBlankAndAddNoHeader)
{
    const QByteArray message
        = built(draft(QStringLiteral("a@b.test"), QStringLiteral("Hello\r\n\r\nBcc: spy@evil.test\tnow\u0085!")));
    EXPECT_EQ(headerNames(message),
              (QList<QByteArray>{"To", "Subject", "X-Quillstead-Drafted", "MIME-Version", "Content-Type",
                                 "Content-Transfer-Encoding"}));
    EXPECT_TRUE(message.contains("Subject: Hello Bcc: spy@evil.test now !\r\n"));
}

TEST(MailComposition, LongHeadersFoldWithinTheLineLimit)
{
    struct Row
    {
        const char *name;
        QString subject;
    };
    const QList<Row> rows = {
        {"asciiPastTheLimit", QString(1500, u'x')},
        {"accentedPastTheLimit", QString(600, QChar(0x00E9))},
        {"emojiPastTheLimit", QString::fromUcs4(std::u32string(400, U'\U0001F600').data(), 400)},
        {"mixedPastTheLimit",
         QStringLiteral("a\u00E9\u4E2D") + QString::fromUcs4(std::u32string(300, U'\U0001F680').data(), 300)},
    };
    for (const Row &row : rows) {
        const QByteArray message = built(draft(QStringLiteral("a@b.test"), row.subject));
        // Splitting at LF leaves the CR on each line but the last, and it doesn't count towards
        // the limit.
        for (const QByteArray &line : message.split('\n'))
            EXPECT_LE(line.size() - (line.endsWith('\r') ? 1 : 0), maxLineOctets) << row.name;
        const auto fields = headerFields(message);
        EXPECT_EQ(fields[1].first, "Subject") << row.name;
        // Each word decodes to whole characters, so each is valid UTF-8 on its own.
        for (const QByteArray &word : fields[1].second.split(' ')) {
            const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
            // A word cut in the middle of a character would decode to replacement characters, and
            // converting back would then give different bytes. Within 75 characters a word has
            // room for 60 of base64, or 45 octets, so at most 11 four-octet emoji (44 octets) fit.
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << row.name;
        }
        EXPECT_EQ(decodedEncodedWords(fields[1].second), row.subject.toUtf8()) << row.name;
    }

    // Just within the limit: one word, never split.
    const QString fits(989, u'x');
    EXPECT_EQ(headerFields(built(draft(QStringLiteral("a@b.test"), fits)))[1].second, fits.toUtf8());
}

// Eighty addresses joined with ", " come to 3,268 octets, so several folds are needed. Each must
// fall between the comma and its blank, as the unfolded value has to equal the plain joined list,
// and there must still be a single Cc field.
TEST(MailComposition, LongCcListFoldsBetweenAddresses)
{
    Draft d = draft();
    QStringList expected;
    for (int i = 0; i < 80; ++i)
        d.cc.append(QStringLiteral("colleague.number%1@example-company.test").arg(i));
    const QByteArray message = built(d);
    for (const QByteArray &line : message.split('\n'))
        EXPECT_LE(line.size() - 1, maxLineOctets);
    EXPECT_EQ(headerFields(message)[1].second, d.cc.join(QStringLiteral(", ")).toUtf8());
    EXPECT_EQ(headerNames(message).count("Cc"), 1);
}

TEST(MailComposition, APartWithALineOverTheLimitGoesQuotedPrintable)
{
    // The blank before the break matters: quoted-printable can't leave one bare at the end of a
    // line, so comparing the decoded text shows that it survives.
    const QString longLine = QString(1200, u'w') + QStringLiteral(" caf\u00E9 = ok ");
    Draft d = draft(QStringLiteral("a@b.test"), QStringLiteral("Long"), longLine + QStringLiteral("\nshort"));
    const QByteArray plainOnly = built(d);
    EXPECT_TRUE(plainOnly.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    const QByteArray content = plainOnly.mid(plainOnly.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(decodeQuotedPrintable(content), (longLine + QStringLiteral("\r\nshort")).toUtf8());
    for (const QByteArray &line : content.split('\n'))
        EXPECT_LE(line.size(), 77);

    // Many short lines: the plain part stays 8bit, the HTML part (one line of <br>s) does not.
    QString manyLines;
    // Each line is 39 or 40 octets, well under the limit in the text part. In HTML each break
    // turns into <br> with no real line break, so the forty lines run together into about 1,750
    // octets. The encoding is therefore chosen for each part separately.
    for (int i = 0; i < 40; ++i)
        manyLines += QStringLiteral("This is line number %1 of a long letter.\n").arg(i);
    Draft styled = draft(QStringLiteral("a@b.test"), QStringLiteral("Lines"), manyLines);
    const QByteArray message = built(styled, Options{false, QStringLiteral("color:red"), boundary});
    const qsizetype html = message.indexOf("Content-Type: text/html");
    EXPECT_TRUE(message.left(html).contains("Content-Transfer-Encoding: 8bit"));
    EXPECT_TRUE(message.mid(html).startsWith("Content-Type: text/html; charset=\"UTF-8\"\r\n"
                                             "Content-Transfer-Encoding: quoted-printable\r\n"));
    for (const QByteArray &line : message.split('\n'))
        EXPECT_LE(line.size() - 1, maxLineOctets);
}

// What other mail programs read: every line of the message ends in CR LF (no bare CR or LF in any
// part) and holds at most 998 octets, whatever breaks the body, the signature or the chips hold.
TEST(MailComposition, EveryLineEndsInCrLfWithinTheLimitWhateverTheBreaksOfItsPieces)
{
    struct Row
    {
        const char *name;
        QString body;
        std::optional<QString> signature;
        std::optional<QString> chips;
        QByteArray htmlHolds; // in the HTML part, once decoded
    };
    const Row rows[] = {
        {"aLoneCrInALongBody", QString(900, u'a') + u'\r' + QString(900, u'b'), std::nullopt, std::nullopt,
         QString(900, u'a').toUtf8() + "<br>" + QString(900, u'b').toUtf8()},
        {"aCrLfInTheBody", QStringLiteral("one\r\ntwo"), std::nullopt, std::nullopt, "one<br>two"},
        {"aSignatureOnLines", QStringLiteral("Hi"), QStringLiteral("<p>Best,</p>\n<p>Marlo</p>\r<p>Ondi</p>"),
         std::nullopt, "<p>Best,</p>"},
        {"chipsOnLines", QStringLiteral("Times"), std::nullopt,
         QStringLiteral("<table>\n<tr><td>Mon</td></tr>\n</table>"), "<tr><td>Mon</td></tr>"},
    };
    for (const Row &row : rows) {
        Draft d = draft(QStringLiteral("a@b.test"), QStringLiteral("Breaks"), row.body);
        d.signatureHtml = row.signature;
        d.bookingChipsHtml = row.chips;
        const QByteArray message = built(d, Options{false, QStringLiteral("color:red"), boundary});
        for (qsizetype i = 0; i < message.size(); ++i) {
            if (message[i] == '\r') {
                EXPECT_EQ(message.mid(i + 1, 1), "\n") << row.name << " at " << i;
            } else if (message[i] == '\n') {
                EXPECT_EQ(message.mid(i - 1, 1), "\r") << row.name << " at " << i;
            }
        }
        for (const QByteArray &line : message.split('\n'))
            EXPECT_LE(line.size() - (line.endsWith('\r') ? 1 : 0), maxLineOctets) << row.name;
        const qsizetype html = message.indexOf("Content-Type: text/html");
        const qsizetype content = message.indexOf("\r\n\r\n", html) + 4;
        // The CR LF in front of a boundary line belongs to the boundary, so the part's content
        // stops before it.
        QByteArray part = message.mid(content, message.indexOf("\r\n--" + boundary.toUtf8(), content) - content);
        if (message.mid(html, content - html).contains("quoted-printable"))
            part = decodeQuotedPrintable(part);
        EXPECT_TRUE(part.contains(row.htmlHolds)) << row.name;
        // Up to the first closing div lies the body, where breaks appear only as <br>. Chips and
        // signature come after it and may keep real CR LF breaks.
        EXPECT_FALSE(part.left(part.indexOf("</div>")).contains('\r')) << row.name;
    }
}

// An ASCII subject that reads like an encoded word would be decoded by every reader: it is encoded.
TEST(MailComposition, ASubjectThatLooksEncodedIsEncoded)
{
    const QString subject = QStringLiteral("Re: =?UTF-8?B?SGk=?= x");
    const auto fields = headerFields(built(draft(QStringLiteral("a@b.test"), subject)));
    // The helper expects each blank-separated piece to be an encoded word, so a subject sent as it
    // stands would already fail on "Re:".
    EXPECT_EQ(decodedEncodedWords(fields[1].second), subject.toUtf8());
}

// The longRun row turns 500 equals signs into 1,500 octets of "=3D", so soft breaks must fall
// between escapes and never inside one. The controls row gives its length because the leading zero
// octet would otherwise end the string.
TEST(MailComposition, QuotedPrintableDecodesToTheSameBytes)
{
    const QList<std::pair<const char *, QByteArray>> rows = {
        {"loneCrAndLf", QByteArray("a\rb\nc\r\nd")}, {"blankBeforeBreakAndAtEnd", QByteArray("a \r\nb\t")},
        {"equalsSign", QByteArray("x=y==")},         {"utf8", QStringLiteral("caf\u00E9 \U0001F600").toUtf8()},
        {"longRun", QByteArray(500, '=')},           {"controls", QByteArray("\x00\x01\x7f\xff", 4)},
    };
    for (const auto &[name, bytes] : rows) {
        const QByteArray encoded = quotedPrintable(bytes);
        EXPECT_EQ(decodeQuotedPrintable(encoded), bytes) << name;
        for (const QByteArray &line : encoded.split('\n')) {
            EXPECT_LE(line.size(), 77) << name;
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            // Mail transports may strip blanks at the end of a line, so one there must be escaped
            // or followed by the "=" of a soft break.
            EXPECT_FALSE(text.endsWith(' ') || text.endsWith('\t')) << name;
        }
    }
}

TEST(MailComposition, Base64UrlHasNoPaddingAndTheSafeAlphabet)
{
    // Standard base64 writes these three octets as "+//+", which shows both replaced characters at
    // once: "+" becomes "-" and "/" becomes "_". In the next check, "YQ==" loses its padding.
    EXPECT_EQ(base64Url(QByteArray("\xfb\xff\xfe", 3)), QByteArray("-__-"));
    EXPECT_EQ(base64Url(QByteArray("a")), QByteArray("YQ"));
}

} // namespace
