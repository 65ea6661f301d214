// The mail builder fed hostile header values: whatever they hold, a built mail's header block is
// exactly its listed fields in order, no line passes 998 octets, and the subject reads back without
// its controls; a refused mail names the value that would have added a header or a recipient. The
// body's escaped HTML written quoted-printable is that HTML made first and then encoded.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Mail/MailComposition.h"
#include "core/Actions/Mail/MailPartEncoding.h"

using namespace quillstead;
using namespace quillstead::MailComposition;

namespace {

// Fields are cut at 0x1E: to, cc (entries cut at 0x1F), subject, in-reply-to, references, body,
// signature, chips; "-" stands for an absent optional.
QString text(const QList<QByteArray> &fields, qsizetype index)
{
    return index < fields.size() ? QString::fromUtf8(fields[index]) : QString();
}

std::optional<QString> optionalText(const QList<QByteArray> &fields, qsizetype index)
{
    if (index >= fields.size() || fields[index] == "-")
        return std::nullopt;
    return QString::fromUtf8(fields[index]);
}

// A subject within its line is one word of any length; a folded one, words of at most 75.
QByteArray decodedWords(const QByteArray &value, bool folded)
{
    QByteArray out;
    for (const QByteArray &word : value.split(' ')) {
        if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?=") || (folded && word.size() > 75))
            fuzz::fail("a folded subject holds something else than encoded words", QString::fromUtf8(word));
        out += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return out;
}

void checkQuotedHtml(const QByteArray &body)
{
    using MailPartEncoding::QuotedPrintableWriter;
    const QByteArray tail = "</div>";
    QByteArray html;
    MailPartEncoding::appendHtmlEscaped(html, body);
    html += tail;
    MailPartEncoding::LineLengths lines;
    QByteArray quoted(QuotedPrintableWriter::htmlEscapedBound(body, lines) + QuotedPrintableWriter::bound(tail), '\0');
    QuotedPrintableWriter writer(quoted.data());
    writer.writeHtmlEscaped(body);
    writer.write(tail);
    if (writer.end() - quoted.data() > quoted.size())
        fuzz::fail("the escaped HTML written quoted-printable passes its bound");
    quoted.truncate(writer.end() - quoted.data());
    if (quoted != quotedPrintable(html))
        fuzz::fail("the escaped HTML written quoted-printable is not the HTML encoded", QString::fromUtf8(body));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> fields = fuzz::bytes(data, size).toByteArray().split('\x1e');
    Draft draft;
    draft.to = text(fields, 0);
    if (fields.size() > 1 && !fields[1].isEmpty())
        for (const QByteArray &cc : fields[1].split('\x1f'))
            draft.cc.append(QString::fromUtf8(cc));
    draft.subject = text(fields, 2);
    draft.inReplyTo = optionalText(fields, 3);
    draft.references = optionalText(fields, 4);
    draft.body = text(fields, 5);
    draft.signatureHtml = optionalText(fields, 6);
    draft.bookingChipsHtml = optionalText(fields, 7);
    const Options options{size % 2 == 0, size % 3 == 0 ? QStringLiteral("color:red") : QString(),
                          QStringLiteral("=_Part_1_2")};

    checkQuotedHtml(draft.body.toUtf8());

    const std::optional<HeaderField> invalid = firstInvalidHeader(draft);
    const std::optional<QByteArray> message = buildRfc5322(draft, options);
    if (invalid.has_value() == message.has_value())
        fuzz::fail("a mail must be built exactly when no header value is refused", draft.to);
    if (!message)
        return 0;

    QList<QByteArray> expected = {"To"};
    if (!draft.cc.isEmpty())
        expected.append("Cc");
    expected.append("Subject");
    if (draft.inReplyTo && !draft.inReplyTo->isEmpty())
        expected.append("In-Reply-To");
    if (draft.references && !draft.references->isEmpty())
        expected.append("References");
    expected.append({"X-Quillstead-Drafted", "MIME-Version", "Content-Type"});
    if (!message->contains("\r\nContent-Type: multipart/alternative; "))
        expected.append("Content-Transfer-Encoding");

    const QByteArray block = message->left(message->indexOf("\r\n\r\n"));
    QList<QByteArray> names;
    QByteArray subject;
    bool subjectFolded = false;
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray field = line.endsWith('\r') ? line.chopped(1) : line;
        if (field.startsWith(' ')) {
            if (names.isEmpty())
                fuzz::fail("the header block starts with a continuation");
            if (names.last() == "Subject") {
                subject += field;
                subjectFolded = true;
            }
            continue;
        }
        const qsizetype colon = field.indexOf(": ");
        if (colon <= 0)
            fuzz::fail("a header line is no field", QString::fromUtf8(field));
        names.append(field.left(colon));
        if (names.last() == "Subject")
            subject = field.mid(colon + 2);
    }
    // Every break in the block is CR LF: a lone CR or LF would be a line of its own to some readers.
    if (block.count('\n') != block.count("\r\n") || block.count('\r') != block.count("\r\n"))
        fuzz::fail("a lone CR or LF in the header block", QString::fromUtf8(block));
    if (names != expected)
        fuzz::fail("the header block is not the listed fields", QString::fromUtf8(block));
    const QByteArray clean = subjectWithoutControls(draft.subject).toUtf8();
    if (subject != clean && decodedWords(subject, subjectFolded) != clean)
        fuzz::fail("the subject does not read back", draft.subject);
    if (subjectFolded && subject == clean)
        fuzz::fail("a folded subject is not encoded words");
    if (longestLine(*message) > maxLineOctets)
        fuzz::fail("a line passes 998 octets");
    return 0;
}
