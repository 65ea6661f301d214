/*
 * Writes JSON text straight into a growing buffer, and reads JSON text into a flat array of nodes
 * that views walk in place. The parser takes a strict subset of JSON; for the rest, JsonTree::read
 * lets Qt read the text and parses Qt's compact form of it, so Qt's decisions hold. Nodes stand in
 * text order, a container before its contents and a key right before its value, and `next` is the
 * index past all that belongs to a node. Nodes hold offsets into the tree's own text, so views
 * work only while the tree lives unchanged.
 */
#include "core/Services/Coding/JsonText.h"

#include "core/Services/Coding/Base64Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillstead {

namespace {

// Qt's rule for a parsed number: integral and within [-2^63, 2^63) is an integer.
bool integralValue(double value, qint64 *integer)
{
    constexpr double supremum = 9223372036854775808.0; // 2^63, exact
    // The range is tested first because converting a double outside it to qint64 is undefined;
    // 2^63 itself is already too large. Written as a negated condition, it also turns NaN away.
    if (!(value >= -supremum && value < supremum))
        return false;
    const qint64 truncated = qint64(value);
    // A fraction is lost in the conversion, so 1.5 comes back as 1 and is refused, while 1000.0
    // passes.
    if (double(truncated) != value)
        return false;
    *integer = truncated;
    return true;
}

// Qt's rule for a double it is given (QJsonValue(double)): an integer only where that adds no
// precision the double lacks, within [-(2^53 + 1), 2^53].
bool exactIntegralValue(double value, qint64 *integer)
{
    constexpr double mantissa = 9007199254740992.0; // 2^53
    if (!(value >= -(mantissa + 1) && value <= mantissa))
        return false;
    return integralValue(value, integer);
}

constexpr char hexDigits[] = "0123456789abcdef";

// Byte classes inside a JSON string: 0 plain ASCII, 1 quote or backslash, 2 control, 3 non-ASCII.
constexpr auto stringByteClasses = [] {
    std::array<quint8, 256> classes{};
    for (int c = 0; c < 0x20; ++c)
        classes[c] = 2;
    classes['"'] = 1;
    classes['\\'] = 1;
    for (int c = 0x80; c < 0x100; ++c)
        classes[c] = 3;
    return classes;
}();

// The two-character escapes Qt writes; 0 where it writes \u00XX or nothing.
constexpr auto shortEscapes = [] {
    std::array<char, 0x80> escapes{};
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\b'] = 'b';
    escapes['\f'] = 'f';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\t'] = 't';
    return escapes;
}();

inline char *writeEscapedAscii(char *out, char16_t c)
{
    *out++ = '\\';
    if (const char escape = shortEscapes[c]) {
        *out++ = escape;
        return out;
    }
    *out++ = 'u';
    *out++ = '0';
    *out++ = '0';
    *out++ = hexDigits[(c >> 4) & 0xF];
    *out++ = hexDigits[c & 0xF];
    return out;
}

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0. Qt's reader refuses
// overlong forms, surrogates and code points past U+10FFFF, and so does this.
int utf8SequenceLength(const uchar *p, const uchar *end)
{
    const uchar lead = p[0];
    auto continuation
        = [&](int i, uchar low = 0x80, uchar high = 0xBF) { return p + i < end && p[i] >= low && p[i] <= high; };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    // E0 A0 80 is U+0800, the first code point that needs three bytes; a lower second byte would
    // be an overlong form.
    if (lead == 0xE0)
        return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return continuation(1) && continuation(2) ? 3 : 0;
    // A second byte of A0 or more would spell a surrogate: ED A0 80 is U+D800.
    if (lead == 0xED)
        return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
    if (lead == 0xF0)
        return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (lead == 0xF4)
        return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
    return 0;
}

// Qt's reader nests at most this deep.
constexpr int maxDepth = 1024;

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void JsonTextBuffer::grow(qsizetype count)
{
    const qsizetype capacity = std::max(m_capacity * 2, m_size + count);
    auto heap = std::make_unique<char[]>(size_t(capacity));
    // `m_data` may point into the block `m_heap` still owns, so the bytes are copied before that
    // block is replaced.
    std::memcpy(heap.get(), m_data, size_t(m_size));
    m_heap = std::move(heap);
    m_data = m_heap.get();
    m_capacity = capacity;
}

void JsonTextBuffer::appendString(QStringView text)
{
    append('"');
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // In chunks, each with room for its worst case (six bytes a unit, \uXXXX), so that a long text
    // never asks for six times its size at once. A pair split by a chunk's end is written whole.
    constexpr qsizetype chunk = 2048;
    while (p != end) {
        const char16_t *const chunkEnd = end - p > chunk ? p + chunk : end;
        // The extra unit is for the low half of a pair that the chunk's end splits, which is read
        // past chunkEnd; hence also the < in the loop below.
        char *out = reserveMore((chunkEnd - p + 1) * 6);
        while (p < chunkEnd) {
            const char16_t c = *p++;
            if (c < 0x80) {
                if (c >= 0x20 && c != u'"' && c != u'\\')
                    *out++ = char(c);
                else
                    out = writeEscapedAscii(out, c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (!QChar::isSurrogate(c)) {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p)) {
                const char32_t u = QChar::surrogateToUcs4(c, *p++);
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            } else {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = hexDigits[c >> 12];
                *out++ = hexDigits[(c >> 8) & 0xF];
                *out++ = hexDigits[(c >> 4) & 0xF];
                *out++ = hexDigits[c & 0xF];
            }
        }
        commit(out);
    }
    append('"');
}

void JsonTextBuffer::appendString(QLatin1StringView text)
{
    // Six bytes is the longest escape, and the 2 are the quotes. Characters from 0x80 up take two
    // bytes, since Latin-1 codes are the code points themselves: E9 becomes C3 A9.
    char *out = reserveMore(text.size() * 6 + 2);
    *out++ = '"';
    for (const char ch : text) {
        const uchar c = uchar(ch);
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\')
                *out++ = char(c);
            else
                out = writeEscapedAscii(out, c);
        } else {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    *out++ = '"';
    commit(out);
}

void JsonTextBuffer::appendInteger(qint64 value)
{
    // The longest value, -9223372036854775808, has exactly 20 characters, so to_chars cannot run
    // out of room.
    char *out = reserveMore(20);
    commit(std::to_chars(out, out + 20, value).ptr);
}

void JsonTextBuffer::appendNumber(double value)
{
    // A whole value in the range of exactIntegralValue is written without a fraction or exponent:
    // 3.0 becomes 3. Other finite values get the shortest digits that read back as the same
    // double.
    qint64 integer;
    if (exactIntegralValue(value, &integer))
        appendInteger(integer);
    else
        append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void JsonTextBuffer::appendBase64String(QByteArrayView bytes)
{
    // Four characters for every three bytes begun, plus the quotes: 4 bytes need 8 + 2. The base64
    // alphabet holds nothing that must be escaped, so the text is written as it is.
    char *out = reserveMore((bytes.size() + 2) / 3 * 4 + 2);
    *out++ = '"';
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const auto *const end = p + bytes.size();
    for (; end - p >= 3; p += 3) {
        const quint32 group = quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
        *out++ = base64Alphabet[group >> 18];
        *out++ = base64Alphabet[(group >> 12) & 0x3F];
        *out++ = base64Alphabet[(group >> 6) & 0x3F];
        *out++ = base64Alphabet[group & 0x3F];
    }
    if (end - p == 1) {
        const quint32 group = quint32(p[0]) << 16;
        *out++ = base64Alphabet[group >> 18];
        *out++ = base64Alphabet[(group >> 12) & 0x3F];
        *out++ = '=';
        *out++ = '=';
    } else if (end - p == 2) {
        // The missing low byte counts as zero, and the character made only from it is replaced by
        // padding: 4D 61 becomes TWE=.
        const quint32 group = quint32(p[0]) << 16 | quint32(p[1]) << 8;
        *out++ = base64Alphabet[group >> 18];
        *out++ = base64Alphabet[(group >> 12) & 0x3F];
        *out++ = base64Alphabet[(group >> 6) & 0x3F];
        *out++ = '=';
    }
    *out++ = '"';
    commit(out);
}

// ---------------------------------------------------------------------------------------------
// Reading

class JsonTree::Parser
{
public:
    Parser(JsonTree &tree)
        : m_tree(tree)
        , m_nodes(tree.m_nodes)
    {
    }

    bool parse(const char *begin, const char *end);

private:
    // One container whose closing bracket has not come yet. It names its node by index, since the
    // node array may move as it grows.
    struct Open
    {
        quint32 node;
        quint32 count;
        quint32 lastKey; // objects: the previous key's node
        bool object;
        bool sorted; // objects: every key so far plain ASCII and above the one before
    };

    bool parseString(const char *&p, Kind kind = Kind::String);
    bool parseNumber(const char *&p);
    bool parseKey(const char *&p, Open &open);
    bool hasDuplicateKeys(const Open &open) const;
    // `next` is right at once for a value without contents; parse() moves it for a container when
    // that closes. Callers keep the index and not a reference, because a later append may move the
    // nodes.
    quint32 add(Kind kind, quint32 begin)
    {
        Node node;
        node.kind = kind;
        node.flags = 0;
        node.begin = begin;
        node.end = begin;
        node.integer = 0;
        m_nodes.append(node);
        const auto index = quint32(m_nodes.size() - 1);
        m_nodes[index].next = index + 1;
        return index;
    }

    JsonTree &m_tree;
    QVarLengthArray<Node, 96> &m_nodes;
    const char *m_begin = nullptr;
    const char *m_end = nullptr;
};

// Adds the node before the end of the string is known and fills it in at the closing quote; on
// failure the node stays unfinished and parseText clears them all. The text between the quotes is
// left encoded, and `flags` tells string() later how much decoding it needs: 0 means the bytes are
// the characters.
bool JsonTree::Parser::parseString(const char *&p, Kind kind)
{
    // p is at the opening quote.
    const quint32 index = add(kind, quint32(p + 1 - m_begin));
    quint8 flags = 0;
    const auto *u = reinterpret_cast<const uchar *>(p + 1);
    const auto *const end = reinterpret_cast<const uchar *>(m_end);
    for (;;) {
        while (u != end && stringByteClasses[*u] == 0)
            ++u;
        if (u == end)
            return false;
        switch (stringByteClasses[*u]) {
        case 1:
            if (*u == '"') {
                m_nodes[index].end = quint32(reinterpret_cast<const char *>(u) - m_begin);
                m_nodes[index].flags = flags;
                p = reinterpret_cast<const char *>(u + 1);
                return true;
            }
            // A backslash: the escapes JSON defines, nothing else.
            flags |= Escaped;
            if (end - u < 2)
                return false;
            // Only the form is checked here, so half of a surrogate pair passes and is later
            // decoded to that one unit. These length checks are what lets string() read an escape
            // without testing for the end.
            if (u[1] == 'u') {
                if (end - u < 6)
                    return false;
                for (int i = 2; i < 6; ++i)
                    if (hexValue(char(u[i])) < 0)
                        return false;
                u += 6;
            } else if (u[1] == '"' || u[1] == '\\' || u[1] == '/' || u[1] == 'b' || u[1] == 'f' || u[1] == 'n'
                       || u[1] == 'r' || u[1] == 't') {
                u += 2;
            } else {
                return false;
            }
            break;
        case 2:
            return false; // Qt takes raw control characters; its own reading decides.
        default: {
            const int length = utf8SequenceLength(u, end);
            if (!length)
                return false;
            flags |= NonAscii;
            u += length;
        }
        }
    }
}

// Walks the number by JSON's grammar and only then converts it, because from_chars alone would
// take forms that JSON forbids, such as inf.
bool JsonTree::Parser::parseNumber(const char *&p)
{
    const char *const start = p;
    const char *s = p;
    if (*s == '-')
        ++s;
    if (s == m_end)
        return false;
    // After a leading 0 the walk stops, so in 01 the 1 is left over and parse() refuses it where a
    // separator should stand.
    if (*s == '0')
        ++s;
    else if (*s >= '1' && *s <= '9')
        while (s != m_end && isDigit(*s))
            ++s;
    else
        return false;
    bool plainInteger = true;
    if (s != m_end && *s == '.') {
        plainInteger = false;
        ++s;
        if (s == m_end || !isDigit(*s))
            return false;
        while (s != m_end && isDigit(*s))
            ++s;
    }
    if (s != m_end && (*s == 'e' || *s == 'E')) {
        plainInteger = false;
        ++s;
        if (s != m_end && (*s == '+' || *s == '-'))
            ++s;
        if (s == m_end || !isDigit(*s))
            return false;
        while (s != m_end && isDigit(*s))
            ++s;
    }
    // The outermost value is a container, so a number that ends the text means it was cut short.
    if (s == m_end)
        return false;

    const quint32 index = add(Kind::Integer, quint32(start - m_begin));
    m_nodes[index].end = quint32(s - m_begin);
    p = s;
    // A whole number too large for qint64 falls through to the double: 9223372036854775808 ends as
    // Kind::Double, while 1e3 takes the same way and ends as Integer 1000.
    if (plainInteger) {
        qint64 integer;
        const auto [ptr, ec] = std::from_chars(start, s, integer);
        if (ec == std::errc() && ptr == s) {
            m_nodes[index].integer = integer;
            return true;
        }
    }
    double value;
    const auto [ptr, ec] = std::from_chars(start, s, value);
    // Out of range (either way): Qt refuses those, with its own error.
    if (ec != std::errc() || ptr != s)
        return false;
    qint64 integer;
    if (integralValue(value, &integer)) {
        m_nodes[index].integer = integer;
    } else {
        m_nodes[index].kind = Kind::Double;
        m_nodes[index].number = value;
    }
    return true;
}

// Leaves p at the first character of the value. The caller must have counted the members before
// this one, since `count` tells whether `lastKey` is set.
bool JsonTree::Parser::parseKey(const char *&p, Open &open)
{
    if (*p != '"')
        return false;
    const quint32 key = quint32(m_nodes.size());
    if (!parseString(p))
        return false;
    const Node &node = m_nodes[key];
    if (open.sorted) {
        if (node.flags) {
            open.sorted = false;
        } else if (open.count > 0) {
            const Node &last = m_nodes[open.lastKey];
            const QByteArrayView previous(m_begin + last.begin, last.end - last.begin);
            const QByteArrayView current(m_begin + node.begin, node.end - node.begin);
            // Equal keys are not in rising order, so they too end the sorted state and lead to the
            // full check.
            open.sorted = previous.compare(current) < 0;
        }
    }
    open.lastKey = key;
    while (p != m_end && isSpace(*p))
        ++p;
    if (p == m_end || *p != ':')
        return false;
    ++p;
    while (p != m_end && isSpace(*p))
        ++p;
    return p != m_end;
}

// Needs the nodes of `open` to be the last in the array, which holds at the moment it closes: the
// walk ends at the array's size. Sorting brings equal keys side by side, so neighbours are all
// that must be compared.
bool JsonTree::Parser::hasDuplicateKeys(const Open &open) const
{
    QVarLengthArray<quint32, 32> keys;
    for (quint32 i = open.node + 1; i < m_nodes.size(); i = m_nodes[i + 1].next)
        keys.append(i);
    std::sort(keys.begin(), keys.end(), [&](quint32 a, quint32 b) { return m_tree.compareKeys(a, b) < 0; });
    return std::adjacent_find(keys.begin(), keys.end(),
                              [&](quint32 a, quint32 b) { return m_tree.compareKeys(a, b) == 0; })
        != keys.end();
}

// Keeps open containers on its own stack instead of calling itself, so nesting costs no call
// stack. The outer loop reads one value each time round, the inner one deals with the commas and
// closing brackets after it.
bool JsonTree::Parser::parse(const char *begin, const char *end)
{
    m_begin = begin;
    m_end = end;
    const char *p = begin;
    while (p != end && isSpace(*p))
        ++p;
    if (p == end || (*p != '{' && *p != '['))
        return false;

    QVarLengthArray<Open, 16> open;
    for (;;) {
        // p is at the start of a value.
        switch (*p) {
        case '{':
        case '[': {
            if (open.size() == maxDepth)
                return false;
            const bool object = *p == '{';
            const quint32 node = add(object ? Kind::Object : Kind::Array, quint32(p - begin));
            ++p;
            while (p != end && isSpace(*p))
                ++p;
            if (p == end)
                return false;
            open.append(Open{node, 0, 0, object, true});
            if (*p == (object ? '}' : ']'))
                break; // closed below
            if (object && !parseKey(p, open.back()))
                return false;
            continue;
        }
        case '"':
            if (!parseString(p))
                return false;
            break;
        case 't':
            if (end - p < 4 || std::memcmp(p, "true", 4) != 0)
                return false;
            add(Kind::True, quint32(p - begin));
            p += 4;
            break;
        case 'f':
            if (end - p < 5 || std::memcmp(p, "false", 5) != 0)
                return false;
            add(Kind::False, quint32(p - begin));
            p += 5;
            break;
        case 'n':
            if (end - p < 4 || std::memcmp(p, "null", 4) != 0)
                return false;
            add(Kind::Null, quint32(p - begin));
            p += 4;
            break;
        default:
            if (!parseNumber(p))
                return false;
        }

        // After a value: separators and closing brackets, as many as follow.
        for (;;) {
            if (open.isEmpty()) {
                while (p != end && isSpace(*p))
                    ++p;
                if (p != end)
                    return false;
                m_tree.m_root = 0;
                m_tree.m_hasRoot = true;
                return true;
            }
            Open &top = open.back();
            while (p != end && isSpace(*p))
                ++p;
            if (p == end)
                return false;
            if (*p == (top.object ? '}' : ']')) {
                // Counted here, so that an empty container (which skipped to this point) counts none.
                if (quint32(m_nodes.size()) > top.node + 1)
                    ++top.count;
                // The node is completed here: `next` skips all its contents, and `end` lies past
                // the bracket, so begin to end is a text toJsonValue() can hand to Qt.
                Node &node = m_nodes[top.node];
                node.next = quint32(m_nodes.size());
                node.end = quint32(p + 1 - begin);
                node.count = top.count;
                ++p;
                // Keys in strictly rising order cannot repeat, so the sort is needed only for the
                // others. It comes before removeLast(), as `top` is gone after that.
                if (top.object && !top.sorted && top.count > 1 && hasDuplicateKeys(top))
                    return false; // Qt keeps the last of equal keys: its reading decides.
                open.removeLast();
                continue;
            }
            if (*p != ',')
                return false;
            // Counted before parseKey, which reads a count above 0 as `lastKey` being set. [1,2,3]
            // gets 2 from its commas and 1 at the bracket.
            ++top.count;
            ++p;
            while (p != end && isSpace(*p))
                ++p;
            if (p == end)
                return false;
            if (top.object && !parseKey(p, top))
                return false;
            break;
        }
    }
}

// On failure no nodes and no root are left, so an earlier document never shows through.
bool JsonTree::parseText(QByteArray text)
{
    m_nodes.clear();
    m_hasRoot = false;
    // The parser keeps offsets in 32 bits.
    if (text.size() >= std::numeric_limits<quint32>::max())
        return false;
    // The text is stored before parsing, because comparing keys reads it through the tree and the
    // node offsets refer to it.
    m_text = std::move(text);
    if (!Parser(*this).parse(m_text.constData(), m_text.constData() + m_text.size())) {
        m_nodes.clear();
        return false;
    }
    return true;
}

// A refusal by the first parse says only that the text is outside the subset, so the error
// reported is Qt's. A repeated key, for instance, comes back from Qt as a single one and parses
// the second time.
bool JsonTree::read(const QByteArray &text, QString *error)
{
    if (parseText(text))
        return true;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return false;
    }
    // Qt's compact text is in the subset parsed above, with Qt's decisions (last of equal keys,
    // raw control characters, lenient escapes and numbers, byte order mark) already made.
    const QByteArray canonical = document.toJson(QJsonDocument::Compact);
    if (parseText(canonical))
        return true;
    if (error)
        *error = QStringLiteral("unreadable document");
    return false;
}

void JsonTree::assign(const QJsonValue &value)
{
    if (value.isObject()) {
        parseText(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    } else if (value.isArray()) {
        parseText(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    } else if (!value.isUndefined()) {
        // A single value, read as the only element of an array.
        if (parseText(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))) {
            // Node 0 is the array made for the purpose and node 1 the value itself.
            m_root = 1;
        }
    } else {
        m_nodes.clear();
        m_hasRoot = false;
    }
}

// Without flags the key is plain ASCII, so its bytes equal its UTF-16 units one for one and no
// string has to be built.
bool JsonTree::keyEquals(const Node &key, QStringView text) const
{
    if (key.flags)
        return string(key) == text;
    const qsizetype length = key.end - key.begin;
    if (length != text.size())
        return false;
    const char *bytes = m_text.constData() + key.begin;
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < length; ++i)
        if (char16_t(uchar(bytes[i])) != units[i])
            return false;
    return true;
}

int JsonTree::compareKeys(quint32 a, quint32 b) const
{
    const Node &x = m_nodes[a];
    const Node &y = m_nodes[b];
    if (!x.flags && !y.flags)
        return QByteArrayView(m_text.constData() + x.begin, x.end - x.begin)
            .compare(QByteArrayView(m_text.constData() + y.begin, y.end - y.begin));
    return QStringView(string(x)).compare(QStringView(string(y)));
}

QString JsonTree::string(const Node &node) const
{
    const char *const begin = m_text.constData() + node.begin;
    const qsizetype length = node.end - node.begin;
    if (!(node.flags & Escaped)) {
        if (node.flags & NonAscii)
            return QString::fromUtf8(begin, length);
        return QString::fromLatin1(begin, length);
    }
    // UTF-16 never needs more units than UTF-8 has bytes; each escape stands for one unit, as in Qt.
    QString out(length, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    char16_t *const first = o;
    const char *p = begin;
    const char *const end = begin + length;
    while (p != end) {
        const uchar c = uchar(*p);
        if (c == '\\') {
            const char e = p[1];
            switch (e) {
            case 'u':
                *o++ = char16_t(hexValue(p[2]) << 12 | hexValue(p[3]) << 8 | hexValue(p[4]) << 4 | hexValue(p[5]));
                p += 6;
                continue;
            case 'b':
                *o++ = u'\b';
                break;
            case 'f':
                *o++ = u'\f';
                break;
            case 'n':
                *o++ = u'\n';
                break;
            case 'r':
                *o++ = u'\r';
                break;
            case 't':
                *o++ = u'\t';
                break;
            default:
                *o++ = char16_t(e); // quote, backslash, slash
            }
            p += 2;
        } else if (c < 0x80) {
            *o++ = c;
            ++p;
        } else {
            // Well-formed (checked while parsing).
            char32_t u;
            // The lead byte gives the length, and its marker bits are masked off: C3 A9 gives 0x03
            // << 6 | 0x29 = 0xE9.
            if (c < 0xE0) {
                u = char32_t(c & 0x1F) << 6 | (uchar(p[1]) & 0x3F);
                p += 2;
            } else if (c < 0xF0) {
                u = char32_t(c & 0x0F) << 12 | char32_t(uchar(p[1]) & 0x3F) << 6 | (uchar(p[2]) & 0x3F);
                p += 3;
            } else {
                u = char32_t(c & 0x07) << 18 | char32_t(uchar(p[1]) & 0x3F) << 12 | char32_t(uchar(p[2]) & 0x3F) << 6
                    | (uchar(p[3]) & 0x3F);
                p += 4;
            }
            if (QChar::requiresSurrogates(u)) {
                *o++ = QChar::highSurrogate(u);
                *o++ = QChar::lowSurrogate(u);
            } else {
                *o++ = char16_t(u);
            }
        }
    }
    // The string was sized by bytes, so it is cut to the units written: \n takes two bytes and
    // gives one.
    out.truncate(o - first);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Views

QJsonValue::Type JsonView::type() const
{
    if (!m_tree)
        return QJsonValue::Undefined;
    switch (m_tree->m_nodes[m_index].kind) {
    case JsonTree::Kind::Null:
        return QJsonValue::Null;
    case JsonTree::Kind::False:
    case JsonTree::Kind::True:
        return QJsonValue::Bool;
    case JsonTree::Kind::Integer:
    case JsonTree::Kind::Double:
        return QJsonValue::Double;
    case JsonTree::Kind::String:
        return QJsonValue::String;
    case JsonTree::Kind::Array:
        return QJsonValue::Array;
    case JsonTree::Kind::Object:
        return QJsonValue::Object;
    }
    return QJsonValue::Undefined;
}

bool JsonView::toBool() const
{
    return m_tree && m_tree->m_nodes[m_index].kind == JsonTree::Kind::True;
}

double JsonView::toDouble() const
{
    if (!m_tree)
        return 0;
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.kind == JsonTree::Kind::Integer)
        return double(node.integer);
    if (node.kind == JsonTree::Kind::Double)
        return node.number;
    return 0;
}

// Goes by the value and not the spelling: 2.0 and 1e3 were made Integer by the parser and count as
// whole.
std::optional<qint64> JsonView::wholeNumber() const
{
    if (!m_tree || m_tree->m_nodes[m_index].kind != JsonTree::Kind::Integer)
        return std::nullopt;
    return m_tree->m_nodes[m_index].integer;
}

QString JsonView::toString() const
{
    if (!m_tree || m_tree->m_nodes[m_index].kind != JsonTree::Kind::String)
        return {};
    return m_tree->string(m_tree->m_nodes[m_index]);
}

std::optional<QLatin1StringView> JsonView::plainAscii() const
{
    if (!m_tree)
        return std::nullopt;
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    // Any escape refuses the string, even one that stands for ASCII, because the view shows the
    // text's own bytes. It is valid as long as the tree keeps that text.
    if (node.kind != JsonTree::Kind::String || node.flags)
        return std::nullopt;
    return QLatin1StringView(m_tree->m_text.constData() + node.begin, node.end - node.begin);
}

QJsonValue JsonView::toJsonValue() const
{
    if (!m_tree)
        return QJsonValue(QJsonValue::Undefined);
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    switch (node.kind) {
    case JsonTree::Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case JsonTree::Kind::False:
        return false;
    case JsonTree::Kind::True:
        return true;
    case JsonTree::Kind::Integer:
        return node.integer;
    case JsonTree::Kind::Double:
        return node.number;
    case JsonTree::Kind::String:
        return m_tree->string(node);
    case JsonTree::Kind::Array:
    case JsonTree::Kind::Object:
        break;
    }
    // A container's text is a document of its own: Qt reads it as it read the whole.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(m_tree->m_text.constData() + node.begin, node.end - node.begin));
    if (node.kind == JsonTree::Kind::Array)
        return document.array();
    return document.object();
}

qsizetype JsonView::size() const
{
    if (!m_tree)
        return 0;
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    return node.kind == JsonTree::Kind::Array || node.kind == JsonTree::Kind::Object ? node.count : 0;
}

JsonView::Elements JsonView::elements() const
{
    // The range of nodes runs from the first child to past the last descendant; in an empty array
    // both ends are equal. Anything but an array gives an empty range.
    if (!isArray())
        return Elements(m_tree, 0, 0);
    return Elements(m_tree, m_index + 1, m_tree->m_nodes[m_index].next);
}

JsonView JsonView::member(QStringView key) const
{
    if (!m_tree)
        return {};
    const auto &nodes = m_tree->m_nodes;
    if (nodes[m_index].kind != JsonTree::Kind::Object)
        return {};
    const quint32 end = nodes[m_index].next;
    // Steps from key to key over whole values: in {"a":{"b":1},"b":2} the search for b goes from
    // node 1 to node 5 and never sees the inner b at 3. No second match is possible, as repeated
    // keys do not survive parsing.
    for (quint32 i = m_index + 1; i < end; i = nodes[i + 1].next) {
        if (m_tree->keyEquals(nodes[i], key))
            return JsonView(m_tree, i + 1);
    }
    return {};
}

QList<std::pair<QString, JsonView>> JsonView::sortedMembers() const
{
    QList<std::pair<QString, JsonView>> members;
    if (!isObject())
        return members;
    const auto &nodes = m_tree->m_nodes;
    members.reserve(nodes[m_index].count);
    // Names are decoded before the sort, so the order is that of the real characters, by UTF-16
    // unit, and not that of the text.
    for (quint32 i = m_index + 1; i < nodes[m_index].next; i = nodes[i + 1].next)
        members.append({m_tree->string(nodes[i]), JsonView(m_tree, i + 1)});
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return members;
}

// ---------------------------------------------------------------------------------------------

namespace JsonText {

// Takes the kind of view plainAscii() gives, so base64 text can be decoded without a QString
// between.
std::optional<QByteArray> strictBase64(QLatin1StringView text)
{
    return Base64Text::strictDecode(text);
}

} // namespace JsonText

} // namespace quillstead
