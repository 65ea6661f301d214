#include "core/Actions/Mail/MailPartEncoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillstead::MailPartEncoding {

namespace {

constexpr qsizetype maxContent = 75; // and the soft break's "=" makes 76
constexpr char hexDigits[] = "0123456789ABCDEF";

// How many bytes each byte grows by when HTML-escaped.
const std::array<uchar, 256> &htmlGrowth()
{
    static const std::array<uchar, 256> growth = [] {
        std::array<uchar, 256> table{};
        for (int c = 0; c < 256; ++c)
            if (const char *entity = htmlEntity(char(c)))
                table[c] = uchar(std::strlen(entity) - 1);
        return table;
    }();
    return growth;
}

enum Kind : uchar {
    other,     // escaped as "=XX"
    plainByte, // stands for itself anywhere
    blank,     // stands for itself away from a line's end
};

const std::array<Kind, 256> &kinds()
{
    static const std::array<Kind, 256> table = [] {
        std::array<Kind, 256> kind{};
        for (int c = 33; c <= 126; ++c)
            kind[c] = c == '=' ? other : plainByte;
        kind[' '] = blank;
        kind['\t'] = blank;
        return kind;
    }();
    return table;
}

// Content characters and the soft breaks they can need: a line is broken only once it holds at
// least 73 characters.
qsizetype withSoftBreaks(qsizetype content)
{
    return content + 3 * (content / 73 + 1);
}

const char *findOrEnd(const char *from, const char *end, char c)
{
    // An empty text may have no storage at all: memchr must not see its null pointer.
    if (from == end)
        return end;
    const void *hit = std::memchr(from, c, size_t(end - from));
    return hit ? static_cast<const char *>(hit) : end;
}

} // namespace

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

qsizetype htmlEscapedSize(QByteArrayView bytes)
{
    const std::array<uchar, 256> &growth = htmlGrowth();
    qsizetype extra = 0;
    for (const char c : bytes)
        extra += growth[uchar(c)];
    return bytes.size() + extra;
}

void appendHtmlEscaped(QByteArray &out, QByteArrayView bytes)
{
    const std::array<uchar, 256> &growth = htmlGrowth();
    const qsizetype start = out.size();
    out.resize(start + htmlEscapedSize(bytes));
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

void appendCrlfLines(QByteArray &out, std::span<const QByteArrayView> pieces, qsizetype bound)
{
    // The text between breaks is copied whole: breaks are rare next to it.
    const qsizetype start = out.size();
    out.resize(start + bound);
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

void LineLengths::add(QByteArrayView bytes)
{
    // memchr runs far ahead of a byte loop, and breaks are rare next to the text between them.
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *lf = findOrEnd(p, end, '\n');
        while (p < lf) {
            const char *cr = findOrEnd(p, lf, '\r');
            addUnbroken(cr - p);
            if (cr == lf)
                break;
            addBreak();
            p = cr + 1;
        }
        if (lf == end)
            break;
        addBreak();
        p = lf + 1;
    }
}

void LineLengths::addUnbroken(qsizetype length)
{
    m_open += length;
    m_longest = std::max(m_longest, m_open);
}

qsizetype QuotedPrintableWriter::bound(QByteArrayView bytes)
{
    // An escape adds two characters; a CR may also escape the blank before it.
    static const std::array<uchar, 256> growth = [] {
        std::array<uchar, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = kinds()[c] == other ? 2 : 0;
        table['\r'] = 4;
        return table;
    }();
    qsizetype content = bytes.size() + 2; // the last byte may be a blank at the end
    for (const char c : bytes)
        content += growth[uchar(c)];
    return withSoftBreaks(content);
}

qsizetype QuotedPrintableWriter::htmlEscapedBound(QByteArrayView bytes, LineLengths &lines)
{
    // Per byte: its escaped text's length, and the characters that text takes quoted-printable.
    static const std::array<std::pair<uchar, uchar>, 256> widths = [] {
        std::array<std::pair<uchar, uchar>, 256> table{};
        for (int c = 0; c < 256; ++c) {
            if (const char *entity = htmlEntity(char(c)))
                table[c] = {uchar(std::strlen(entity)), uchar(std::strlen(entity))};
            else
                table[c] = {1, kinds()[c] == other ? uchar(3) : uchar(1)};
        }
        return table;
    }();
    qsizetype content = 0;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (true) {
        const char *cr = findOrEnd(p, end, '\r');
        qsizetype length = 0;
        for (; p < cr; ++p) {
            const auto [escaped, quoted] = widths[uchar(*p)];
            length += escaped;
            content += quoted;
        }
        lines.addUnbroken(length);
        if (cr == end)
            break;
        lines.addBreak();
        content += 3;
        ++p;
    }
    return withSoftBreaks(content);
}

void QuotedPrintableWriter::softBreak()
{
    *m_w++ = '=';
    *m_w++ = '\r';
    *m_w++ = '\n';
    m_lineLength = 0;
}

void QuotedPrintableWriter::literal(char c)
{
    if (m_lineLength == maxContent)
        softBreak();
    *m_w++ = c;
    ++m_lineLength;
}

void QuotedPrintableWriter::literals(const char *bytes, qsizetype count)
{
    std::memcpy(m_w, bytes, size_t(count));
    m_w += count;
    m_lineLength += count;
}

void QuotedPrintableWriter::escape(uchar c)
{
    if (m_lineLength + 3 > maxContent)
        softBreak();
    *m_w++ = '=';
    *m_w++ = hexDigits[c >> 4];
    *m_w++ = hexDigits[c & 0xF];
    m_lineLength += 3;
}

void QuotedPrintableWriter::write(QByteArrayView bytes)
{
    const std::array<Kind, 256> &kind = kinds();
    const qsizetype n = bytes.size();
    const char *in = bytes.data();
    // A blank stands for itself when a byte other than CR follows; before a CR it is decided below.
    const auto inRun = [&](qsizetype i) {
        const Kind k = kind[uchar(in[i])];
        return k == plainByte || (k == blank && i + 1 < n && in[i + 1] != '\r');
    };
    for (qsizetype i = 0; i < n;) {
        if (inRun(i)) {
            // A run of bytes that stand for themselves is copied whole, up to the end of the line.
            if (m_lineLength == maxContent)
                softBreak();
            const qsizetype limit = std::min(n, i + (maxContent - m_lineLength));
            qsizetype j = i + 1;
            while (j < limit && inRun(j))
                ++j;
            literals(in + i, j - i);
            i = j;
            continue;
        }
        const uchar c = uchar(in[i]);
        if (c == '\r' && i + 1 < n && in[i + 1] == '\n') {
            *m_w++ = '\r';
            *m_w++ = '\n';
            m_lineLength = 0;
            i += 2;
            continue;
        }
        const bool beforeLineEnd = i + 1 == n || (in[i + 1] == '\r' && i + 2 < n && in[i + 2] == '\n');
        if (kind[c] == blank && !beforeLineEnd) {
            literal(char(c));
        } else {
            escape(c);
        }
        ++i;
    }
}

qsizetype QuotedPrintableWriter::crlfLinesBound(std::span<const QByteArrayView> pieces)
{
    // A CR or LF becomes at most a CR LF pair and may escape the blank before it.
    static const std::array<uchar, 256> width = [] {
        std::array<uchar, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = kinds()[c] == other ? 3 : 1;
        table['\r'] = 4;
        table['\n'] = 4;
        return table;
    }();
    qsizetype content = 2; // the last byte may be a blank at the end
    for (const QByteArrayView piece : pieces)
        for (const char c : piece)
            content += width[uchar(c)];
    return withSoftBreaks(content);
}

void QuotedPrintableWriter::writeCrlfLines(std::span<const QByteArrayView> pieces)
{
    // Each line is followed by a break or is the last, so write() treats its end as a line's end;
    // only a line that runs from one piece into the next is gathered first.
    QByteArray carried;
    const auto endLine = [&](QByteArrayView line) {
        if (carried.isEmpty()) {
            write(line);
        } else {
            carried += line;
            write(carried);
            carried.clear();
        }
    };
    // Whether the text after piece `i` opens with a break or there is none.
    const auto lineEndsAfter = [&pieces](std::size_t i) {
        for (++i; i < pieces.size(); ++i)
            if (!pieces[i].isEmpty())
                return pieces[i].front() == '\r' || pieces[i].front() == '\n';
        return true;
    };
    bool afterCr = false; // a CR ended the previous piece: an LF opening this one is its pair
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const char *p = pieces[i].data();
        const char *const end = p + pieces[i].size();
        if (p == end)
            continue;
        if (afterCr && *p == '\n')
            ++p;
        afterCr = false;
        while (p < end) {
            const char *cr = findOrEnd(p, end, '\r');
            const char *stop = findOrEnd(p, cr, '\n');
            if (stop == end) {
                if (lineEndsAfter(i))
                    endLine(QByteArrayView(p, end - p));
                else
                    carried += QByteArrayView(p, end - p);
                break;
            }
            endLine(QByteArrayView(p, stop - p));
            *m_w++ = '\r';
            *m_w++ = '\n';
            m_lineLength = 0;
            if (*stop == '\r' && stop + 1 == end)
                afterCr = true;
            p = *stop == '\r' && stop + 1 < end && stop[1] == '\n' ? stop + 2 : stop + 1;
        }
    }
    endLine({});
}

void QuotedPrintableWriter::writeHtmlEscaped(QByteArrayView bytes)
{
    // Every character of an entity stands for itself, and the escaped text holds no CR LF pair and
    // is never the end of the text, so a blank there always stands for itself too: each byte is
    // written as write() would write its escaped text, without that text being made first.
    static const std::array<uchar, 256> entityLength = [] {
        std::array<uchar, 256> table{};
        for (int c = 0; c < 256; ++c)
            if (const char *entity = htmlEntity(char(c)))
                table[c] = uchar(std::strlen(entity));
        return table;
    }();
    const std::array<Kind, 256> &kind = kinds();
    const auto itself = [&](uchar c) { return kind[c] != other && entityLength[c] == 0; };
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        const uchar c = uchar(*p);
        if (itself(c)) {
            if (m_lineLength == maxContent)
                softBreak();
            const char *const limit = p + std::min<qsizetype>(end - p, maxContent - m_lineLength);
            const char *q = p + 1;
            while (q < limit && itself(uchar(*q)))
                ++q;
            literals(p, q - p);
            p = q;
            continue;
        }
        if (const qsizetype length = entityLength[c]) {
            const char *entity = htmlEntity(char(c));
            if (m_lineLength + length <= maxContent) {
                literals(entity, length);
            } else {
                for (; *entity; ++entity)
                    literal(*entity);
            }
        } else {
            escape(c);
        }
        ++p;
    }
}

} // namespace quillstead::MailPartEncoding
