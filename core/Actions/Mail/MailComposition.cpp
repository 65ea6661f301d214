#include "core/Actions/Mail/MailComposition.h"

#include "core/Services/Config/PublicWebAddress.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace quillstead::MailComposition {

namespace {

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

// The escaped text of each byte that HTML escaping changes; nullptr for the others. Line feeds
// become "<br>".
const char *htmlEntity(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&#39;";
    case '\n':
        return "<br>";
    default:
        return nullptr;
    }
}

// Written through a pointer into a buffer sized up front: a 2 MB body passes here on every send.
void appendHtmlEscaped(QByteArray &out, QByteArrayView bytes)
{
    static const std::array<uchar, 256> growth = [] {
        std::array<uchar, 256> table{};
        for (int c = 0; c < 256; ++c)
            if (const char *entity = htmlEntity(char(c)))
                table[c] = uchar(std::strlen(entity) - 1);
        return table;
    }();
    qsizetype extra = 0;
    for (const char c : bytes)
        extra += growth[uchar(c)];
    const qsizetype start = out.size();
    out.resize(start + bytes.size() + extra);
    char *w = out.data() + start;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *run = p;
        while (p < end && growth[uchar(*p)] == 0)
            ++p;
        std::memcpy(w, run, size_t(p - run));
        w += p - run;
        if (p == end)
            break;
        for (const char *entity = htmlEntity(*p++); *entity;)
            *w++ = *entity++;
    }
}

const char *findOrEnd(const char *from, const char *end, char c)
{
    const void *hit = std::memchr(from, c, size_t(end - from));
    return hit ? static_cast<const char *>(hit) : end;
}

// CR LF and lone CRs as LF, then every LF as CR LF; the pieces one after the other. The text
// between breaks is copied whole: breaks are rare next to it, and a 2 MB body passes here.
void appendCrlfLines(QByteArray &out, std::initializer_list<QByteArrayView> pieces)
{
    qsizetype total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    const qsizetype start = out.size();
    out.resize(start + total * 2);
    char *w = out.data() + start;
    bool afterCr = false; // a CR ended the previous piece: an LF opening this one is its pair
    for (const QByteArrayView piece : pieces) {
        const char *p = piece.data();
        const char *const end = p + piece.size();
        if (p == end)
            continue;
        if (afterCr && *p == '\n')
            ++p;
        afterCr = false;
        const char *cr = findOrEnd(p, end, '\r');
        const char *lf = findOrEnd(p, end, '\n');
        while (p < end) {
            const char *stop = std::min(cr, lf);
            std::memcpy(w, p, size_t(stop - p));
            w += stop - p;
            p = stop;
            if (p == end)
                break;
            *w++ = '\r';
            *w++ = '\n';
            if (*p++ == '\r') {
                if (p == end)
                    afterCr = true;
                else if (*p == '\n')
                    ++p;
                cr = findOrEnd(p, end, '\r');
            }
            if (lf < p)
                lf = findOrEnd(p, end, '\n');
        }
    }
    out.truncate(w - out.data());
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

// The plain part, written straight into the message: normalising line breaks changes no line's
// length, so the source tells whether it must go quoted-printable.
void appendPlainPart(QByteArray &out, std::initializer_list<QByteArrayView> pieces)
{
    qsizetype longest = 0;
    for (const QByteArrayView piece : pieces)
        longest = std::max(longest, longestLine(piece));
    const char *type = "text/plain; charset=\"UTF-8\"";
    if (longest <= maxLineOctets) {
        appendPartHead(out, type, false);
        appendCrlfLines(out, pieces);
        return;
    }
    appendPartHead(out, type, true);
    QByteArray lines;
    appendCrlfLines(lines, pieces);
    appendQuotedPrintable(out, lines);
}

void appendHtmlPart(QByteArray &out, const QByteArray &html)
{
    const bool quoted = longestLine(html) > maxLineOctets;
    appendPartHead(out, "text/html; charset=\"UTF-8\"", quoted);
    if (quoted)
        appendQuotedPrintable(out, html);
    else
        out += html;
}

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
    QByteArray single = ascii ? bytes : "=?UTF-8?B?" + bytes.toBase64() + "?=";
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

QString footerLine()
{
    return QStringLiteral("Sent by Ondi (") + PublicWebAddress::builtIn() + u')';
}

QString appendFooter(const QString &body)
{
    const qsizetype end = endWithoutTrailingSpace(body);
    if (end == 0)
        return footerLine();
    return body.left(end) + QStringLiteral("\n\n") + footerLine();
}

std::optional<QByteArray> buildRfc5322(const Draft &draft, const Options &options)
{
    if (firstInvalidHeader(draft))
        return std::nullopt;

    const QByteArray bodyBytes = draft.body.toUtf8();
    QByteArray out;
    // Both parts, and room for the HTML part to grow by a third when it goes quoted-printable.
    out.reserve(bodyBytes.size() * 3 + 4096);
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
        plainTail = (end == 0 ? QByteArray() : QByteArrayLiteral("\n\n")) + footerLine().toUtf8();
    }
    const bool multipart = draft.bookingChipsHtml || !signature.isEmpty() || !options.styleCss.isEmpty();
    if (!multipart) {
        appendPlainPart(out, {plainBody, plainTail});
        return out;
    }

    QByteArray html;
    html.reserve(bodyBytes.size() + bodyBytes.size() / 8 + 1024);
    html += "<div dir=\"ltr\"";
    if (!options.styleCss.isEmpty())
        html += " style=\"" + options.styleCss.toUtf8() + '"';
    html += '>';
    appendHtmlEscaped(html, bodyBytes);
    html += "</div>";
    if (draft.bookingChipsHtml) {
        html += "<br>";
        html += "<div style=\"max-width:560px;font-family:" + fontStack
            + ";color:#14122A;font-size:15px;line-height:1.5;\">";
        html += draft.bookingChipsHtml->toUtf8();
        html += "</div>";
    }
    if (!signature.isEmpty())
        html += "<br><br>" + signature;
    if (options.footerActive) {
        html += "<div style=\"margin-top:16px;font-family:" + fontStack
            + ";font-size:12px;line-height:1.4;color:#8A8F98;\">Sent by <a href=\"";
        appendHtmlEscaped(html, PublicWebAddress::builtIn().toUtf8());
        html += "\" style=\"color:#8A8F98;\">Ondi</a></div>";
    }

    const QByteArray boundary = boundaryFor(options);
    out += "Content-Type: multipart/alternative; boundary=\"" + boundary + '"' + crlf;
    out += crlf;
    out += "--" + boundary + crlf;
    appendPlainPart(out, {plainBody, plainTail});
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
    static const char hex[] = "0123456789ABCDEF";
    // The bytes that stand for themselves anywhere (blanks only away from a line's end).
    static const std::array<bool, 256> plain = [] {
        std::array<bool, 256> table{};
        for (int c = 33; c <= 126; ++c)
            table[c] = c != '=';
        return table;
    }();
    constexpr qsizetype maxContent = 75; // and the soft break's "=" makes 76
    const qsizetype n = bytes.size();
    // At most three characters a byte, and a soft break for every 25 bytes or fewer.
    const qsizetype start = out.size();
    out.resize(start + n * 3 + (n / 25 + 1) * 3);
    char *w = out.data() + start;
    const char *in = bytes.data();
    qsizetype lineLength = 0;
    const auto softBreak = [&] {
        *w++ = '=';
        *w++ = '\r';
        *w++ = '\n';
        lineLength = 0;
    };
    for (qsizetype i = 0; i < n;) {
        const uchar c = uchar(in[i]);
        if (plain[c]) {
            // A run of plain bytes is copied whole, up to the end of the line.
            if (lineLength == maxContent)
                softBreak();
            qsizetype j = i + 1;
            const qsizetype limit = std::min(n, i + (maxContent - lineLength));
            while (j < limit && plain[uchar(in[j])])
                ++j;
            std::memcpy(w, in + i, size_t(j - i));
            w += j - i;
            lineLength += j - i;
            i = j;
            continue;
        }
        if (c == '\r' && i + 1 < n && in[i + 1] == '\n') {
            *w++ = '\r';
            *w++ = '\n';
            lineLength = 0;
            i += 2;
            continue;
        }
        const bool beforeLineEnd = i + 1 == n || (in[i + 1] == '\r' && i + 2 < n && in[i + 2] == '\n');
        const bool literal = (c == ' ' || c == '\t') && !beforeLineEnd;
        const qsizetype width = literal ? 1 : 3;
        if (lineLength + width > maxContent)
            softBreak();
        if (literal) {
            *w++ = char(c);
        } else {
            *w++ = '=';
            *w++ = hex[c >> 4];
            *w++ = hex[c & 0xF];
        }
        lineLength += width;
        ++i;
    }
    out.truncate(w - out.data());
}

qsizetype longestLine(QByteArrayView bytes)
{
    // memchr runs far ahead of a byte loop, and breaks are rare next to the text between them.
    qsizetype longest = 0;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = lf ? lf : end;
        while (p < lineEnd) {
            const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(lineEnd - p)));
            const char *pieceEnd = cr ? cr : lineEnd;
            longest = std::max(longest, qsizetype(pieceEnd - p));
            p = cr ? cr + 1 : lineEnd;
        }
        p = lineEnd + 1;
    }
    return longest;
}

} // namespace quillstead::MailComposition
