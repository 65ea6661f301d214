#include "core/Actions/Mail/MailComposition.h"

#include "core/Actions/Mail/MailPartEncoding.h"
#include "core/Services/Config/PublicWebAddress.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace quillstead::MailComposition {

namespace {

using MailPartEncoding::QuotedPrintableWriter;

const QByteArray crlf = QByteArrayLiteral("\r\n");
const QByteArray toName = QByteArrayLiteral("To: ");
const QByteArray ccName = QByteArrayLiteral("Cc: ");
const QByteArray subjectName = QByteArrayLiteral("Subject: ");
const QByteArray inReplyToName = QByteArrayLiteral("In-Reply-To: ");
const QByteArray referencesName = QByteArrayLiteral("References: ");
const QByteArray fontStack(sansFontStack);

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// White space and controls of any script end a header token.
bool breaksToken(char32_t c)
{
    return isControl(c) || QChar::isSpace(c);
}

qsizetype utf8Length(const QString &text)
{
    return text.toUtf8().size();
}

QByteArray wrappedMsgId(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return bytes.startsWith('<') ? bytes : '<' + bytes + '>';
}

bool isOneMsgIdFor(const QString &text, qsizetype nameLength)
{
    if (text.isEmpty())
        return false;
    const QString wrapped = text.startsWith(u'<') ? text : u'<' + text + u'>';
    if (wrapped.size() < 3 || !wrapped.endsWith(u'>'))
        return false;
    const QStringView inner = QStringView(wrapped).sliced(1, wrapped.size() - 2);
    for (const char32_t c : inner.toUcs4()) {
        if (breaksToken(c) || c == u'<' || c == u'>')
            return false;
    }
    return nameLength + utf8Length(wrapped) <= maxLineOctets;
}

void appendPartHead(QByteArray &out, const char *contentType, bool quoted)
{
    out += "Content-Type: ";
    out += contentType;
    out += crlf;
    out += quoted ? "Content-Transfer-Encoding: quoted-printable" : "Content-Transfer-Encoding: 8bit";
    out += crlf;
    out += crlf;
}

// The plain part before it is written: normalising line breaks changes no line's length, so the
// source tells whether it must go quoted-printable; only then are its lines made whole first.
struct PlainPart
{
    std::array<QByteArrayView, 2> pieces;
    bool quoted = false;
    qsizetype bound = 0; // the most room its content may take in the message
};

PlainPart plainPart(QByteArrayView text, QByteArrayView tail)
{
    PlainPart part{{text, tail}};
    MailPartEncoding::LineLengths lengths;
    for (const QByteArrayView piece : part.pieces) {
        lengths.add(piece);
        lengths.addBreak();
    }
    part.quoted = lengths.longest() > maxLineOctets;
    part.bound = part.quoted ? QuotedPrintableWriter::crlfLinesBound(part.pieces)
                             : text.size() + tail.size() + lengths.breaks();
    return part;
}

void appendPlainPart(QByteArray &out, const PlainPart &part)
{
    appendPartHead(out, "text/plain; charset=\"UTF-8\"", part.quoted);
    if (!part.quoted) {
        MailPartEncoding::appendCrlfLines(out, part.pieces, part.bound);
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + part.bound);
    QuotedPrintableWriter writer(out.data() + start);
    writer.writeCrlfLines(part.pieces);
    out.truncate(writer.end() - out.data());
}

// The HTML part: the body escaped between what comes before and after it, which are small. The
// escaped body is written straight into the message, quoted-printable when a line passes the limit.
struct HtmlPart
{
    QByteArray head; // the body's block up to the body
    QByteArrayView body;
    QByteArray tail;                      // from the end of the body's block on
    std::optional<qsizetype> quotedBound; // none: 8bit

    qsizetype bound() const
    {
        // Not value_or: its argument would count the escaped body even when the bound is known.
        return quotedBound ? *quotedBound : head.size() + MailPartEncoding::htmlEscapedSize(body) + tail.size();
    }
};

// The text with every CR LF, lone CR and lone LF as CR LF: the HTML around the body (a signature,
// the chips) is written as it came, and a bare break in an 8bit part is read differently by each reader.
QByteArray withCrlfLines(const QByteArray &text)
{
    if (!text.contains('\r') && !text.contains('\n'))
        return text;
    QByteArray out;
    const std::array<QByteArrayView, 1> pieces{QByteArrayView(text)};
    MailPartEncoding::appendCrlfLines(out, pieces, text.size() + text.count('\r') + text.count('\n'));
    return out;
}

// The body with its CR LFs and lone CRs as LFs, which HTML escaping turns into "<br>": a CR copied
// into the HTML is a bare break that readers take as an extra line, and no break to the line limit.
QByteArray withLfBreaks(QByteArrayView body)
{
    QByteArray out = body.toByteArray();
    out.replace("\r\n", "\n");
    out.replace('\r', '\n');
    return out;
}

void measure(HtmlPart &part)
{
    part.head = withCrlfLines(part.head);
    part.tail = withCrlfLines(part.tail);
    MailPartEncoding::LineLengths lengths;
    lengths.add(part.head);
    const qsizetype bodyBound = QuotedPrintableWriter::htmlEscapedBound(part.body, lengths);
    lengths.add(part.tail);
    if (lengths.longest() > maxLineOctets)
        part.quotedBound
            = QuotedPrintableWriter::bound(part.head) + bodyBound + QuotedPrintableWriter::bound(part.tail);
}

void appendHtmlPart(QByteArray &out, const HtmlPart &part)
{
    appendPartHead(out, "text/html; charset=\"UTF-8\"", part.quotedBound.has_value());
    if (!part.quotedBound) {
        out += part.head;
        MailPartEncoding::appendHtmlEscaped(out, part.body);
        out += part.tail;
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + *part.quotedBound);
    QuotedPrintableWriter writer(out.data() + start);
    writer.write(part.head); // ends in ">"
    writer.writeHtmlEscaped(part.body);
    writer.write(part.tail);
    out.truncate(writer.end() - out.data());
}

// Part heads, boundary lines and the breaks between them.
constexpr qsizetype partFraming = 512;

// "Cc: a, b" as one line while it fits, else folded before the blank after a comma.
QByteArray ccLines(const QStringList &cc)
{
    QList<QByteArray> addresses;
    qsizetype total = ccName.size();
    for (const QString &address : cc) {
        addresses.append(address.toUtf8());
        total += addresses.last().size() + 2;
    }
    QByteArray out = ccName;
    if (total - 2 <= maxLineOctets) {
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += addresses[i];
        }
        return out;
    }
    qsizetype lineLength = out.size();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QByteArray &address = addresses[i];
        if (i == 0) {
            out += address;
            lineLength += address.size();
        } else if (lineLength + 2 + address.size() + 1 <= maxLineOctets) { // room for a comma after it
            out += ", " + address;
            lineLength += 2 + address.size();
        } else {
            out += "," + crlf + ' ' + address;
            lineLength = 1 + address.size();
        }
    }
    return out;
}

qsizetype endWithoutTrailingSpace(const QString &body)
{
    qsizetype end = body.size();
    while (end > 0 && body.at(end - 1).isSpace())
        --end;
    return end;
}

QByteArray boundaryFor(const Options &options)
{
    if (options.boundary)
        return options.boundary->toUtf8();
    return "=_Part_" + QByteArray::number(QDateTime::currentSecsSinceEpoch()) + '_'
        + QByteArray::number(QRandomGenerator::global()->generate());
}

} // namespace

QString headerName(HeaderField field)
{
    switch (field) {
    case HeaderField::to:
        return QStringLiteral("To");
    case HeaderField::cc:
        return QStringLiteral("Cc");
    case HeaderField::inReplyTo:
        return QStringLiteral("In-Reply-To");
    case HeaderField::references:
        return QStringLiteral("References");
    }
    return {};
}

bool isOneAddrSpec(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at == text.size() - 1 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    static const QString forbidden = QStringLiteral(",;:<>\"()[]\\");
    for (const char32_t c : text.toUcs4()) {
        if (breaksToken(c) || (c < 0x80 && forbidden.contains(QChar(c))))
            return false;
    }
    return ccName.size() + utf8Length(text) <= maxLineOctets;
}

bool isOneMsgId(const QString &text)
{
    return isOneMsgIdFor(text, inReplyToName.size());
}

std::optional<HeaderField> firstInvalidHeader(const Draft &draft)
{
    if (!isOneAddrSpec(draft.to))
        return HeaderField::to;
    for (const QString &address : draft.cc) {
        if (!isOneAddrSpec(address))
            return HeaderField::cc;
    }
    if (draft.inReplyTo && !draft.inReplyTo->isEmpty() && !isOneMsgIdFor(*draft.inReplyTo, inReplyToName.size()))
        return HeaderField::inReplyTo;
    if (draft.references && !draft.references->isEmpty() && !isOneMsgIdFor(*draft.references, referencesName.size()))
        return HeaderField::references;
    return std::nullopt;
}

QString subjectWithoutControls(const QString &subject)
{
    QString out;
    out.reserve(subject.size());
    bool inRun = false;
    for (qsizetype i = 0; i < subject.size(); ++i) {
        const QChar c = subject.at(i);
        if (isControl(c.unicode())) {
            if (!inRun)
                out += u' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

QByteArray encodeSubject(const QString &text)
{
    const QString subject = subjectWithoutControls(text);
    const QByteArray bytes = subject.toUtf8();
    const bool ascii = bytes.size() == subject.size()
        && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    // An ASCII subject holding "=?" could read as an encoded word, which readers would decode.
    const bool asIs = ascii && !bytes.contains("=?");
    QByteArray single = asIs ? bytes : "=?UTF-8?B?" + bytes.toBase64() + "?=";
    if (subjectName.size() + single.size() <= maxLineOctets)
        return single;

    // 45 bytes are 60 Base64 characters: with "=?UTF-8?B?" and "?=", a word of 72.
    constexpr qsizetype maxChunk = 45;
    QByteArray out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = std::min(start + maxChunk, bytes.size());
        // Back off to the start of a UTF-8 sequence, so no character is cut in two.
        while (end < bytes.size() && end > start && (uchar(bytes[end]) & 0xC0) == 0x80)
            --end;
        if (!out.isEmpty())
            out += crlf + ' ';
        out += "=?UTF-8?B?" + bytes.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return out;
}

QString footerLine(const std::optional<QString> &webAddress)
{
    if (!webAddress)
        return QStringLiteral("Sent by Ondi");
    return QStringLiteral("Sent by Ondi (") + *webAddress + u')';
}

QString footerLine()
{
    return footerLine(PublicWebAddress::builtIn());
}

QString appendFooter(const QString &body, const std::optional<QString> &webAddress)
{
    const qsizetype end = endWithoutTrailingSpace(body);
    if (end == 0)
        return footerLine(webAddress);
    return body.left(end) + QStringLiteral("\n\n") + footerLine(webAddress);
}

QString appendFooter(const QString &body)
{
    return appendFooter(body, PublicWebAddress::builtIn());
}

std::optional<QByteArray> buildRfc5322(const Draft &draft, const Options &options)
{
    if (firstInvalidHeader(draft))
        return std::nullopt;

    const QByteArray bodyBytes = draft.body.toUtf8();
    QByteArray out;
    out += toName + draft.to.toUtf8() + crlf;
    if (!draft.cc.isEmpty())
        out += ccLines(draft.cc) + crlf;
    out += subjectName + encodeSubject(draft.subject) + crlf;
    if (draft.inReplyTo && !draft.inReplyTo->isEmpty())
        out += inReplyToName + wrappedMsgId(*draft.inReplyTo) + crlf;
    if (draft.references && !draft.references->isEmpty())
        out += referencesName + wrappedMsgId(*draft.references) + crlf;
    out += "X-Quillstead-Drafted: 1" + crlf;
    out += "MIME-Version: 1.0" + crlf;

    const QByteArray signature = draft.signatureHtml.value_or(QString()).trimmed().toUtf8();
    // The plain text: the body, or with the footer the body without its trailing white space (cut
    // off by its UTF-8 length), an empty line and the footer line; the footer alone for no body.
    QByteArrayView plainBody = bodyBytes;
    QByteArray plainTail;
    if (options.footerActive) {
        const qsizetype end = endWithoutTrailingSpace(draft.body);
        plainBody = end == 0
            ? QByteArrayView()
            : QByteArrayView(bodyBytes).first(bodyBytes.size() - QStringView(draft.body).sliced(end).toUtf8().size());
        plainTail = (end == 0 ? QByteArray() : QByteArrayLiteral("\n\n")) + footerLine(options.webAddress).toUtf8();
    }
    const PlainPart plain = plainPart(plainBody, plainTail);
    const bool multipart = draft.bookingChipsHtml || !signature.isEmpty() || !options.styleCss.isEmpty();
    if (!multipart) {
        out.reserve(out.size() + partFraming + plain.bound);
        appendPlainPart(out, plain);
        return out;
    }

    // Copied only when it holds a CR: a 2 MB body passes here on every send.
    const QByteArray htmlBody = bodyBytes.contains('\r') ? withLfBreaks(bodyBytes) : QByteArray();
    HtmlPart html{"<div dir=\"ltr\"", htmlBody.isNull() ? QByteArrayView(bodyBytes) : QByteArrayView(htmlBody),
                  "</div>", std::nullopt};
    if (!options.styleCss.isEmpty())
        html.head += " style=\"" + options.styleCss.toUtf8() + '"';
    html.head += '>';
    if (draft.bookingChipsHtml) {
        html.tail += "<br>";
        html.tail += "<div style=\"max-width:560px;font-family:" + fontStack
            + ";color:#14122A;font-size:15px;line-height:1.5;\">";
        html.tail += draft.bookingChipsHtml->toUtf8();
        html.tail += "</div>";
    }
    if (!signature.isEmpty())
        html.tail += "<br><br>" + signature;
    if (options.footerActive) {
        html.tail += "<div style=\"margin-top:16px;font-family:" + fontStack
            + ";font-size:12px;line-height:1.4;color:#8A8F98;\">Sent by ";
        if (options.webAddress) {
            html.tail += "<a href=\"";
            MailPartEncoding::appendHtmlEscaped(html.tail, options.webAddress->toUtf8());
            html.tail += "\" style=\"color:#8A8F98;\">Ondi</a></div>";
        } else {
            html.tail += "Ondi</div>";
        }
    }
    measure(html);

    const QByteArray boundary = boundaryFor(options);
    out.reserve(out.size() + partFraming + 3 * boundary.size() + plain.bound + html.bound());
    out += "Content-Type: multipart/alternative; boundary=\"" + boundary + '"' + crlf;
    out += crlf;
    out += "--" + boundary + crlf;
    appendPlainPart(out, plain);
    out += crlf + crlf;
    out += "--" + boundary + crlf;
    appendHtmlPart(out, html);
    out += crlf + crlf;
    out += "--" + boundary + "--" + crlf;
    return out;
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray quotedPrintable(QByteArrayView bytes)
{
    QByteArray out;
    appendQuotedPrintable(out, bytes);
    return out;
}

void appendQuotedPrintable(QByteArray &out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + QuotedPrintableWriter::bound(bytes));
    QuotedPrintableWriter writer(out.data() + start);
    writer.write(bytes);
    out.truncate(writer.end() - out.data());
}

qsizetype longestLine(QByteArrayView bytes)
{
    MailPartEncoding::LineLengths lengths;
    lengths.add(bytes);
    return lengths.longest();
}

} // namespace quillstead::MailComposition
