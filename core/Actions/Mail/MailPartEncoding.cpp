#include "core/Actions/Mail/MailPartEncoding.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quillstead::MailPartEncoding {

namespace {

constexpr qsizetype maxContent = 75; // and the soft break's "=" makes 76
constexpr char hexDigits[] = "0123456789ABCDEF";

// Quoted-printable writes "=XX" for these; a blank stands for itself or not by what follows it.
// Bitwise, without branches, so that sums of it become vector code.
constexpr bool escapedQuoted(uchar c)
{
    return ((c < 0x20) & (c != '\t')) | (c > 0x7e) | (c == '=');
}

constexpr bool isBlank(uchar c)
{
    return c == ' ' || c == '\t';
}

// How many bytes HTML escaping adds for this byte: arithmetic rather than a table, so that sums of
// it become vector code, and a function object, so that what it is passed to inlines it.
constexpr auto htmlGrowth = [](uchar c) {
    return uchar((c == '&') * 4 + (c == '<') * 3 + (c == '>') * 3 + (c == '"') * 5 + (c == '\'') * 4 + (c == '\n') * 3);
};

// The sum of a per-byte width of at most 5 over the bytes. Fixed blocks whose sum fits a byte are
// what the compiler turns into vector code at -O2, a byte per lane; only the tail goes byte by byte.
template <typename Width>
qsizetype summed(const char *p, qsizetype n, Width width)
{
    constexpr qsizetype block = 48;
    qsizetype total = 0;
    qsizetype i = 0;
    for (; i + block <= n; i += block) {
        uchar sum = 0;
        for (qsizetype k = 0; k < block; ++k)
            sum += width(uchar(p[i + k]));
        total += sum;
    }
    for (; i < n; ++i)
        total += width(uchar(p[i]));
    return total;
}

// Eight bytes at a time: each function sets the high bit of the bytes it matches. Borrows and
// carries can also mark bytes after a match, never before one, so the first mark is a match.
constexpr quint64 ones = 0x0101010101010101;
constexpr quint64 highs = 0x8080808080808080;

constexpr quint64 equalTo(quint64 word, uchar c)
{
    const quint64 x = word ^ (ones * c);
    return (x - ones) & ~x & highs;
}

constexpr quint64 below(quint64 word, uchar n) // n <= 128
{
    return (word - ones * n) & ~word & highs;
}

constexpr quint64 above(quint64 word, uchar n) // n <= 127
{
    return ((word + ones * (127 - n)) | word) & highs;
}

// The first byte from `p` on that `stands` refuses. `marks` must mark every refused byte (it may
// mark others); words it leaves unmarked are passed whole.
template <typename Marks, typename Stands>
const char *runEnd(const char *p, const char *end, Marks marks, Stands stands)
{
    while (true) {
        for (; end - p >= 8; p += 8) {
            // Little-endian order puts the first byte lowest, where the first mark is a match.
            if (const quint64 marked = marks(qFromLittleEndian<quint64>(p))) {
                p += std::countr_zero(marked) / 8;
                break;
            }
        }
        if (p == end || !stands(uchar(*p)))
            return p;
        ++p;
    }
}

constexpr auto quotedMarks = [](quint64 word) { return below(word, 0x20) | above(word, 0x7e) | equalTo(word, '='); };

constexpr auto htmlMarks = [](quint64 word) {
    return equalTo(word, '&') | equalTo(word, '<') | equalTo(word, '>') | equalTo(word, '"') | equalTo(word, '\'')
        | equalTo(word, '\n');
};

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

// The writer's place while a text is written, held in a local: a store through a char pointer
// could change the writer's own members, so with those the compiler reloads them at every byte.
struct Cursor
{
    char *w;
    qsizetype line;

    void softBreak()
    {
        w[0] = '=';
        w[1] = '\r';
        w[2] = '\n';
        w += 3;
        line = 0;
    }
    void hardBreak()
    {
        w[0] = '\r';
        w[1] = '\n';
        w += 2;
        line = 0;
    }
    // One byte that stands for itself, after a soft break when the line is full.
    void literal(char c)
    {
        if (line == maxContent)
            softBreak();
        *w++ = c;
        ++line;
    }
    // Bytes that stand for themselves and fit on the line.
    void literals(const char *bytes, qsizetype count)
    {
        std::memcpy(w, bytes, size_t(count));
        w += count;
        line += count;
    }
    void escape(uchar c)
    {
        if (line + 3 > maxContent)
            softBreak();
        w[0] = '=';
        w[1] = hexDigits[c >> 4];
        w[2] = hexDigits[c & 0xF];
        w += 3;
        line += 3;
    }
};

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
    return bytes.size() + summed(bytes.data(), bytes.size(), htmlGrowth);
}

void appendHtmlEscaped(QByteArray &out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + htmlEscapedSize(bytes));
    char *w = out.data() + start;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *run = p;
        p = runEnd(p, end, htmlMarks, [](uchar c) { return htmlGrowth(c) == 0; });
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
    const auto growth = [](uchar c) { return uchar(2 * escapedQuoted(c) + 2 * (c == '\r')); };
    const qsizetype content = bytes.size() + 2; // the last byte may be a blank at the end
    return withSoftBreaks(content + summed(bytes.data(), bytes.size(), growth));
}

qsizetype QuotedPrintableWriter::htmlEscapedBound(QByteArrayView bytes, LineLengths &lines)
{
    // An entity's characters all stand for themselves; "\n" is the one escaped byte with an entity.
    const auto quotedGrowth = [](uchar c) { return uchar(2 * (escapedQuoted(c) & (c != '\n'))); };
    qsizetype content = 0;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (true) {
        const char *cr = findOrEnd(p, end, '\r');
        const qsizetype length = (cr - p) + summed(p, cr - p, htmlGrowth);
        content += length + summed(p, cr - p, quotedGrowth);
        lines.addUnbroken(length);
        if (cr == end)
            break;
        lines.addBreak();
        content += 3;
        p = cr + 1;
    }
    return withSoftBreaks(content);
}

void QuotedPrintableWriter::write(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const char *in = bytes.data();
    // A blank stands for itself when a byte other than CR follows; before a CR it is decided below.
    const auto followedByCrOrEnd = [&](qsizetype i) { return i + 1 == n || in[i + 1] == '\r'; };
    Cursor at{m_w, m_lineLength};
    for (qsizetype i = 0; i < n;) {
        const uchar c = uchar(in[i]);
        if (!escapedQuoted(c) && !(isBlank(c) && followedByCrOrEnd(i))) {
            // A run of bytes that stand for themselves is copied whole, up to the end of the line;
            // within it only the last byte can be a blank before a CR or the end.
            if (at.line == maxContent)
                at.softBreak();
            const qsizetype limit = std::min(n, i + (maxContent - at.line));
            qsizetype j = runEnd(in + i + 1, in + limit, quotedMarks, [](uchar c) { return !escapedQuoted(c); }) - in;
            if (j > i + 1 && isBlank(uchar(in[j - 1])) && followedByCrOrEnd(j - 1))
                --j;
            at.literals(in + i, j - i);
            i = j;
            continue;
        }
        if (c == '\r' && i + 1 < n && in[i + 1] == '\n') {
            at.hardBreak();
            i += 2;
            continue;
        }
        const bool beforeLineEnd = i + 1 == n || (in[i + 1] == '\r' && i + 2 < n && in[i + 2] == '\n');
        if (isBlank(c) && !beforeLineEnd) {
            at.literal(char(c));
        } else {
            at.escape(c);
        }
        ++i;
    }
    m_w = at.w;
    m_lineLength = at.line;
}

qsizetype QuotedPrintableWriter::crlfLinesBound(std::span<const QByteArrayView> pieces)
{
    // A CR or LF becomes at most a CR LF pair and may escape the blank before it.
    const auto width = [](uchar c) { return uchar(1 + 2 * escapedQuoted(c) + ((c == '\r') | (c == '\n'))); };
    qsizetype content = 2; // the last byte may be a blank at the end
    for (const QByteArrayView piece : pieces)
        content += summed(piece.data(), piece.size(), width);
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
    // is never the end of the text, so a blank there always stands for itself too. Each byte's
    // quoted-printable text therefore depends on the byte alone: a chunk is spelled out with one
    // table store per byte, no branch, and then cut into lines. Any "=" in it opens an escape,
    // which a line must hold whole; an entity's characters may go on either side of a soft break.
    struct Spelling
    {
        std::array<char, 8> text;
        qsizetype length;
    };
    static const std::array<Spelling, 256> spellings = [] {
        std::array<Spelling, 256> table{};
        for (int c = 0; c < 256; ++c) {
            Spelling &spelling = table[c];
            if (const char *entity = htmlEntity(char(c))) {
                spelling.length = qsizetype(std::strlen(entity));
                std::memcpy(spelling.text.data(), entity, size_t(spelling.length));
            } else if (escapedQuoted(uchar(c))) {
                spelling = {{'=', hexDigits[c >> 4], hexDigits[c & 0xF]}, 3};
            } else {
                spelling = {{char(c)}, 1};
            }
        }
        return table;
    }();
    constexpr qsizetype chunk = 2048;
    // The widest spelling is six characters, and each store writes all eight of its entry.
    std::array<char, 6 * chunk + 8> spelled;
    Cursor at{m_w, m_lineLength};
    for (qsizetype from = 0; from < bytes.size(); from += chunk) {
        const QByteArrayView piece = bytes.sliced(from, std::min(chunk, bytes.size() - from));
        char *s = spelled.data();
        for (const char c : piece) {
            const Spelling &spelling = spellings[uchar(c)];
            std::memcpy(s, spelling.text.data(), spelling.text.size());
            s += spelling.length;
        }
        const char *p = spelled.data();
        const char *const end = s;
        while (p < end) {
            const qsizetype room = maxContent - at.line;
            qsizetype take = std::min<qsizetype>(room, end - p);
            if (take == room) {
                if (take >= 2 && p[take - 2] == '=')
                    take -= 2;
                else if (take >= 1 && p[take - 1] == '=')
                    take -= 1;
            }
            at.literals(p, take);
            p += take;
            // More follows and the line is full, or it cannot hold the escape that comes next.
            if (p < end)
                at.softBreak();
        }
    }
    m_w = at.w;
    m_lineLength = at.line;
}

} // namespace quillstead::MailPartEncoding
