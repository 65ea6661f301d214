/*
 * Finds the brackets of a JSON text by turning each 64-byte block into bit masks, then dropping
 * the bits that fall inside strings. containers() makes this pass once and lists what it finds in
 * order of opening; members() and objectElements() take that list together with the same text and
 * use it to jump over nested values instead of scanning them again. Positions are byte offsets
 * into the text, and the keys and strings handed out are views of it, so the text has to outlive
 * them.
 */
#include "core/Services/Coding/JsonOutline.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillstead::JsonOutline {

namespace {

// 64 bytes at a time, one bit a byte: a document of megabytes is mostly string bytes, which are
// passed over without a stop.
constexpr qsizetype blockSize = 64;

// Bit i of each mask stands for byte i of the block, so the lowest set bit is the earliest byte.
// The masks are raw: escaped quotes and brackets inside strings are still in them.
struct BlockBits
{
    quint64 quotes = 0;
    quint64 backslashes = 0;
    quint64 openings = 0;
    quint64 closings = 0;
};

BlockBits classify(const char *block)
{
    BlockBits bits;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i brace = _mm_set1_epi8('{');
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i closeBrace = _mm_set1_epi8('}');
    const __m128i closeBracket = _mm_set1_epi8(']');
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + part * 16));
        const int shift = part * 16;
        // movemask gives one bit for each of the 16 bytes, and the widening to 64 bits comes
        // before the shift: a quote at byte 37 is bit 5 of part 2 and lands at 5 + 32 = 37.
        bits.quotes |= quint64(quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << shift;
        bits.backslashes |= quint64(quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash)))) << shift;
        bits.openings
            |= quint64(quint16(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, brace), _mm_cmpeq_epi8(v, bracket)))))
            << shift;
        bits.closings |= quint64(quint16(_mm_movemask_epi8(
                             _mm_or_si128(_mm_cmpeq_epi8(v, closeBrace), _mm_cmpeq_epi8(v, closeBracket)))))
            << shift;
    }
#else
    for (int i = 0; i < blockSize; ++i) {
        const quint64 bit = quint64(1) << i;
        switch (block[i]) {
        case '"':
            bits.quotes |= bit;
            break;
        case '\\':
            bits.backslashes |= bit;
            break;
        case '{':
        case '[':
            bits.openings |= bit;
            break;
        case '}':
        case ']':
            bits.closings |= bit;
            break;
        default:
            break;
        }
    }
#endif
    return bits;
}

// Each bit set from its own on holds the parity of the bits up to it: set inside a string when the
// bits are its quotes (the opening one counts, the closing one does not).
quint64 prefixParity(quint64 bits)
{
    // Each step doubles the distance a bit has spread, so six steps cover 64 bits. Quotes at bits
    // 2 and 5 give bits 2, 3 and 4.
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// The argument must not be zero, for which the builtin has no defined result; both loops that call
// this stop at zero.
int lowestBit(quint64 bits)
{
    return __builtin_ctzll(bits);
}

} // namespace

std::optional<QList<Container>> containers(QByteArrayView text, int maxDepth)
{
    QList<Container> found;
    QList<qsizetype> open; // indexes in `found` of the containers open down to maxDepth
    int depth = 0;
    bool escapeCarried = false; // the block before ended in a backslash that escapes
    quint64 inString = 0;       // all ones when the block before ended inside a string
    const char *const data = text.data();
    const qsizetype size = text.size();
    for (qsizetype base = 0; base < size; base += blockSize) {
        BlockBits bits;
        if (size - base >= blockSize) {
            bits = classify(data + base);
        } else {
            // Padded with zero bytes, which match none of the masks, so classify never reads past
            // the text.
            char tail[blockSize] = {};
            std::memcpy(tail, data + base, std::size_t(size - base));
            bits = classify(tail);
        }
        quint64 escaped = 0;
        if (bits.backslashes || escapeCarried) {
            quint64 backslashes = bits.backslashes;
            // The first byte is the one escaped by the block before; if it is a backslash itself,
            // it escapes nothing.
            if (escapeCarried) {
                escaped |= 1;
                backslashes &= ~quint64(1);
            }
            escapeCarried = false;
            while (backslashes) {
                const int at = lowestBit(backslashes);
                backslashes &= backslashes - 1;
                if (at == blockSize - 1) {
                    escapeCarried = true;
                } else {
                    escaped |= quint64(1) << (at + 1);
                    // An escaped backslash must not escape in turn: in \\" the first takes out the
                    // second, and the quote after them stays a real one.
                    backslashes &= ~(quint64(1) << (at + 1));
                }
            }
        }
        const quint64 strings = prefixParity(bits.quotes & ~escaped) ^ inString;
        // The top bit tells whether the last byte leaves a string open, and the next block's
        // parity is flipped by it.
        inString = (strings >> 63) ? ~quint64(0) : 0;
        for (quint64 structural = (bits.openings | bits.closings) & ~strings; structural;
             structural &= structural - 1) {
            const qsizetype at = base + lowestBit(structural);
            const char c = data[at];
            if (c == '{' || c == '[') {
                if (depth <= maxDepth) {
                    open.append(found.size());
                    found.append({at, 0, depth, c == '{'});
                }
                ++depth;
                continue;
            }
            // Lowered first, so that a closing bracket is compared at the depth its opening was
            // recorded with, and `open` has an entry to take exactly when that opening was
            // recorded. In {"a":[1]} the array becomes begin 5, end 8, depth 1.
            if (--depth < 0)
                return std::nullopt;
            if (depth <= maxDepth) {
                Container &closed = found[open.takeLast()];
                if (closed.object != (c == '}'))
                    return std::nullopt;
                closed.end = at + 1;
            }
        }
    }
    if (depth != 0 || inString || found.isEmpty())
        return std::nullopt;
    return found;
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<QList<Member>> members(QByteArrayView text, const QList<Container> &containers, qsizetype index)
{
    const Container &object = containers.at(index);
    if (!object.object)
        return std::nullopt;
    const char *const data = text.data();
    qsizetype at = object.begin + 1;
    const qsizetype last = object.end - 1; // the closing brace
    qsizetype child = index + 1;
    const auto skipSpace = [&] {
        while (at < last && isSpace(data[at]))
            ++at;
    };
    // From an opening quote: past the closing one.
    const auto skipString = [&]() -> bool {
        for (++at; at < last; ++at) {
            if (data[at] == '\\')
                ++at;
            else if (data[at] == '"')
                return ++at, true;
        }
        return false;
    };
    QList<Member> found;
    skipSpace();
    // An empty object has an empty list of members, which is not the same as none.
    if (at == last)
        return found;
    for (;;) {
        if (data[at] != '"')
            return std::nullopt;
        const qsizetype keyBegin = at + 1;
        if (!skipString())
            return std::nullopt;
        Member member;
        // `at` is past the closing quote, hence the 1 taken off: in {"ab":1} the key begins at 2
        // and `at` is 5, which leaves 2 bytes.
        member.key = text.sliced(keyBegin, at - 1 - keyBegin);
        skipSpace();
        if (at == last || data[at] != ':')
            return std::nullopt;
        ++at;
        skipSpace();
        if (at == last)
            return std::nullopt;
        member.valueBegin = at;
        if (data[at] == '"') {
            if (!skipString())
                return std::nullopt;
        } else if (data[at] == '{' || data[at] == '[') {
            // Skips what is nested in earlier values; the container that opens right here must
            // then be in the list, or its end is unknown.
            while (child < containers.size() && containers[child].begin < at)
                ++child;
            if (child == containers.size() || containers[child].begin != at)
                return std::nullopt;
            at = containers[child].end;
        } else {
            // Numbers and literals are not checked, only measured up to a comma, a blank or the
            // closing brace.
            while (at < last && data[at] != ',' && !isSpace(data[at]))
                ++at;
        }
        member.valueEnd = at;
        found.append(member);
        skipSpace();
        if (at == last)
            return found;
        if (data[at] != ',')
            return std::nullopt;
        ++at;
        skipSpace();
        if (at == last)
            return std::nullopt;
    }
}

namespace {

// Only blanks in text[from, to), with a comma once among them when `comma`.
bool onlyBlanks(const char *data, qsizetype from, qsizetype to, bool comma)
{
    bool separated = !comma;
    for (qsizetype at = from; at < to; ++at) {
        if (data[at] == ',' && !separated)
            separated = true;
        else if (!isSpace(data[at]))
            return false;
    }
    return separated;
}

// An empty string gives an empty view into the text that is not null, which keeps it apart from
// the null view of a refused value.
QByteArrayView plainString(QByteArrayView text, const Member &member)
{
    if (member.valueEnd - member.valueBegin < 2 || text[member.valueBegin] != '"')
        return {};
    const QByteArrayView inner = text.sliced(member.valueBegin + 1, member.valueEnd - member.valueBegin - 2);
    for (const char c : inner)
        if (c == '\\' || uchar(c) >= 0x80 || uchar(c) < 0x20)
            return {};
    return inner;
}

} // namespace

std::optional<QList<Element>> objectElements(QByteArrayView text, const QList<Container> &containers, qsizetype index,
                                             const QList<QByteArrayView> &keys)
{
    const Container &array = containers.at(index);
    if (array.object)
        return std::nullopt;
    QList<Element> found;
    qsizetype after = array.begin + 1; // where the text since the last element began
    for (qsizetype child = index + 1; child < containers.size() && containers[child].begin < array.end; ++child) {
        const Container &element = containers[child];
        if (element.depth != array.depth + 1)
            continue;
        // Anything between the elements but a comma is an element that is not an object.
        if (!element.object || !onlyBlanks(text.data(), after, element.begin, !found.isEmpty()))
            return std::nullopt;
        after = element.end;
        Element read{element.begin, element.end, QList<QByteArrayView>(keys.size())};
        if (const std::optional<QList<Member>> own = members(text, containers, child)) {
            for (qsizetype key = 0; key < keys.size(); ++key) {
                int seen = 0;
                for (const Member &member : *own) {
                    if (member.key == keys[key] && ++seen == 1)
                        read.plainStrings[key] = plainString(text, member);
                }
                // Which of several equal keys counts is the decoder's decision, so no value is
                // offered.
                if (seen > 1)
                    read.plainStrings[key] = {};
            }
        }
        found.append(read);
    }
    // Refuses a comma after the last element and, in an array without containers, anything but
    // blanks, so [1] gives none.
    if (!onlyBlanks(text.data(), after, array.end - 1, false))
        return std::nullopt;
    return found;
}

} // namespace quillstead::JsonOutline
