/*
 * Turns inline markdown into shown text plus runs that carry style and link, and on request
 * reports where the code spans lie in the source. Parser scans the source once from left to right
 * into a flat list of nodes; code spans, autolinks and brackets are settled during that scan,
 * emphasis afterwards over the nodes. A link settles the emphasis of its own label the moment it
 * closes, so the final emphasis pass sees that label as finished. The nodes are then joined into
 * one string, and the runs cover it without gaps or overlaps. Markup that finds no partner stays
 * in the text as written.
 */
#include "core/Chat/Markdown/MarkdownInline.h"

#include <QStringView>

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quillstead {

namespace {

// Appends a run, or lengthens the last one when style and link are the same, so neighbours differ.
void appendRun(QList<InlineRun> &runs, InlineRun run)
{
    // Callers cut pieces without checking whether they are empty; dropping those here keeps
    // zero-length runs out of every list built through this function.
    if (run.length == 0)
        return;
    if (!runs.isEmpty()) {
        InlineRun &last = runs.last();
        // Only the length grows, and positions are not compared, so runs have to arrive in text
        // order with each one starting where the last ended.
        if (last.styles == run.styles && last.link == run.link) {
            last.length += run.length;
            return;
        }
    }
    runs.append(std::move(run));
}

} // namespace

// Takes the text literally, without reading markup. Empty text gives no runs at all rather than
// one empty run.
InlineText InlineText::plain(const QString &text)
{
    InlineText result{text, {}};
    if (!text.isEmpty())
        result.runs.append(InlineRun{0, text.size(), {}, {}});
    return result;
}

// Puts a link on the part of the range that has none yet; runs that already carry a link pass
// through unchanged, and styles are kept. With one run over 0 to 10, start 3 and length 4, the
// result is three runs: 0 to 3, 3 to 7 with the link, and 7 to 10.
void InlineText::linkBareRange(qsizetype start, qsizetype length, const QUrl &url)
{
    start = std::clamp<qsizetype>(start, 0, text.size());
    // The lower bound is the clamped start, so a negative length ends up as an empty range and
    // returns below instead of producing a reversed one.
    const qsizetype end = std::clamp<qsizetype>(start + length, start, text.size());
    if (start == end)
        return;
    QList<InlineRun> updated;
    // The range has two edges and each can split at most one run, so the list grows by two at
    // most.
    updated.reserve(runs.size() + 2);
    for (const InlineRun &run : std::as_const(runs)) {
        const qsizetype runEnd = run.start + run.length;
        // A run that merely touches the range has no character in it, hence the comparisons that
        // include equality.
        if (!run.link.isEmpty() || runEnd <= start || run.start >= end) {
            appendRun(updated, run);
            continue;
        }
        const qsizetype inStart = std::max(run.start, start);
        const qsizetype inEnd = std::min(runEnd, end);
        // The three pieces must go in this order to stay contiguous. The outer two are empty when
        // the run lies wholly inside the range, and appendRun drops them.
        appendRun(updated, InlineRun{run.start, inStart - run.start, run.styles, {}});
        appendRun(updated, InlineRun{inStart, inEnd - inStart, run.styles, url});
        appendRun(updated, InlineRun{inEnd, runEnd - inEnd, run.styles, {}});
    }
    runs = std::move(updated);
}

namespace MarkdownInline {

namespace {

// A node holds link or image only while its "[" or "![" waits for a "]"; none stands for every
// other node, settled openers included.
enum class Bracket : quint8 { none, link, image };

// One stretch of output. Plain text, code spans, autolinks, delimiter runs and bracket openers
// share this type, so a delimiter or bracket that never matches becomes ordinary text just by
// clearing its delimiter or bracket field.
struct Node
{
    // What will be shown. Matched delimiters are chopped off and a matched bracket is cleared, so
    // what remains here is literal.
    QString text;
    InlineStyles styles;
    int link = -1;          // index into Parser::links
    char16_t delimiter = 0; // '*', '_' or '~' while the node is a delimiter run in play
    int count = 0;          // delimiters left in the run
    // The length as written. It stays fixed while count falls, because the multiple-of-three rule
    // in processEmphasis is about the run in the source.
    int originalCount = 0;
    bool canOpen = false;
    bool canClose = false;
    Bracket bracket = Bracket::none;
};

struct BracketOpener
{
    // Index into Parser::m_nodes. A pointer would dangle once the vector grows.
    int node;
};

// The ASCII characters a backslash can escape: the four ranges around the digits and the two
// letter ranges.
bool isAsciiPunctuation(char16_t ch)
{
    return (ch >= 0x21 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60)
        || (ch >= 0x7B && ch <= 0x7E);
}

// The characters that can start markup ("!" only before "[").
bool isSpecial(char16_t ch)
{
    switch (ch) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'~':
    case u'[':
    case u']':
    case u'!':
    case u'<':
        return true;
    default:
        return false;
    }
}

// The ends of the source count as whitespace too, since codePointBefore and codePointAt report a
// line feed there.
bool isUnicodeWhitespace(char32_t ch)
{
    return ch == u'\t' || ch == u'\n' || ch == u'\f' || ch == u'\r' || QChar::category(ch) == QChar::Separator_Space;
}

bool isUnicodePunctuation(char32_t ch)
{
    // ASCII is decided by range, so "$" and "+" count although Unicode files them as symbols. The
    // test also makes the narrowing cast lossless.
    if (ch < 0x80)
        return isAsciiPunctuation(char16_t(ch));
    switch (QChar::category(ch)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// Good for one call of run or codeSpans: nodes, brackets and backtick cursors are not reset
// between calls. It keeps a view, so the source must outlive it.
class Parser
{
public:
    explicit Parser(QStringView source)
        : m_source(source)
    {
    }

    InlineText run()
    {
        scan();
        // With -1 as the bottom the pass starts at node 0. It has to follow the whole scan, since
        // a closer may stand anywhere after its opener.
        processEmphasis(-1);
        return assemble();
    }

    // Uses the same scan as run, so escapes, link destinations and autolinks hide backticks in the
    // same way: "[a](`b`)" has no code span. Emphasis cannot change where code lies, so that pass
    // is left out.
    QList<MarkdownRange> codeSpans(bool openEnded)
    {
        // An engaged list, even an empty one, is what tells handleBackticks to record ranges.
        m_codeSpans = QList<MarkdownRange>();
        m_openEnded = openEnded;
        scan();
        return *std::exchange(m_codeSpans, std::nullopt);
    }

private:
    QStringView m_source;
    std::vector<Node> m_nodes;
    std::vector<BracketOpener> m_brackets;
    qsizetype m_linkBracketsInactiveBelow = 0; // stack positions below this hold spent "[" openers
    QList<QUrl> m_links;
    // Where the backtick runs of each length start, found in one pass at the first backtick; the
    // cursor skips runs before the current position, so finding closers stays linear.
    struct RunStarts
    {
        QList<qsizetype> starts;
        // Moves forward only. That is enough because the scan never returns to an earlier
        // position.
        qsizetype cursor = 0;
    };
    QHash<qsizetype, RunStarts> m_backtickRuns;
    bool m_backtickRunsIndexed = false;
    std::optional<QList<MarkdownRange>> m_codeSpans; // source ranges of the spans, when asked for
    bool m_openEnded = false;

    void appendText(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (!m_nodes.empty()) {
            Node &last = m_nodes.back();
            // Text may only join a node that is plain and settled. Joining a live delimiter run
            // would break the match between its text and its count, and joining a styled or linked
            // node would spread that style or link.
            if (last.delimiter == 0 && last.bracket == Bracket::none && !last.styles && last.link < 0) {
                last.text.append(text);
                return;
            }
        }
        Node node;
        node.text = text.toString();
        m_nodes.push_back(std::move(node));
    }

    // Reads a whole code point, joining surrogate pairs, so that characters beyond the first 65536
    // are classified by their real category. A lone surrogate is returned as it is.
    char32_t codePointBefore(qsizetype at) const
    {
        if (at <= 0)
            return u'\n';
        const QChar ch = m_source[at - 1];
        if (ch.isLowSurrogate() && at >= 2 && m_source[at - 2].isHighSurrogate())
            return QChar::surrogateToUcs4(m_source[at - 2], ch);
        return ch.unicode();
    }

    char32_t codePointAt(qsizetype at) const
    {
        if (at >= m_source.size())
            return u'\n';
        const QChar ch = m_source[at];
        if (ch.isHighSurrogate() && at + 1 < m_source.size() && m_source[at + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(ch, m_source[at + 1]);
        return ch.unicode();
    }

    void scan()
    {
        const qsizetype size = m_source.size();
        qsizetype textStart = 0;
        qsizetype at = 0;
        while (at < size) {
            const char16_t ch = m_source[at].unicode();
            if (!isSpecial(ch)) {
                ++at;
                continue;
            }
            // Flushes the ordinary text before the special character first, so nodes stay in
            // source order. Each handler returns a position past `at`, which keeps the loop
            // moving.
            appendText(m_source.mid(textStart, at - textStart));
            at = handleSpecial(at);
            textStart = at;
        }
        appendText(m_source.mid(textStart));
    }

    // Handles the special character at `at`; returns where scanning goes on.
    qsizetype handleSpecial(qsizetype at)
    {
        const char16_t ch = m_source[at].unicode();
        switch (ch) {
        case u'\\':
            return handleBackslash(at);
        case u'`':
            return handleBackticks(at);
        case u'*':
        case u'_':
        case u'~':
            return handleDelimiterRun(at);
        case u'[':
            pushBracket(at, 1, Bracket::link);
            return at + 1;
        case u'!':
            if (at + 1 < m_source.size() && m_source[at + 1] == u'[') {
                // Both characters go into one node, so they vanish together if this becomes an
                // image and show together if it does not.
                pushBracket(at, 2, Bracket::image);
                return at + 2;
            }
            appendText(m_source.mid(at, 1));
            return at + 1;
        case u']':
            return handleCloseBracket(at);
        case u'<':
            return handleAutolink(at);
        default:
            appendText(m_source.mid(at, 1));
            return at + 1;
        }
    }

    // Consumes the escaped character along with the backslash, so it never reaches handleSpecial.
    // An escaped line feed keeps the line feed, and a backslash before anything else, as in "a\b",
    // is shown.
    qsizetype handleBackslash(qsizetype at)
    {
        if (at + 1 < m_source.size()) {
            const char16_t next = m_source[at + 1].unicode();
            if (isAsciiPunctuation(next) || next == u'\n') {
                appendText(m_source.mid(at + 1, 1));
                return at + 2;
            }
        }
        appendText(m_source.mid(at, 1));
        return at + 1;
    }

    qsizetype runLength(qsizetype at, char16_t ch) const
    {
        qsizetype end = at;
        while (end < m_source.size() && m_source[end] == QChar(ch))
            ++end;
        return end - at;
    }

    // Indexes whole runs of the raw source, ignoring backslashes, because an escape has no effect
    // inside code: in "`a\`" the second backtick closes the span.
    void indexBacktickRuns()
    {
        m_backtickRunsIndexed = true;
        qsizetype at = 0;
        while ((at = m_source.indexOf(u'`', at)) >= 0) {
            const qsizetype length = runLength(at, u'`');
            m_backtickRuns[length].starts.append(at);
            at += length;
        }
    }

    // A span closes at the next run of exactly the same length. For "``a`b``" the runs of length 2
    // start at 0 and 5; the cursor passes 0, the closer is 5, the content is "a`b", and the
    // recorded range starts at 0 with length 7.
    qsizetype handleBackticks(qsizetype at)
    {
        if (!m_backtickRunsIndexed)
            indexBacktickRuns();
        const qsizetype length = runLength(at, u'`');
        const qsizetype contentStart = at + length;
        if (auto runs = m_backtickRuns.find(length); runs != m_backtickRuns.end()) {
            while (runs->cursor < runs->starts.size() && runs->starts[runs->cursor] < contentStart)
                ++runs->cursor;
            if (runs->cursor < runs->starts.size()) {
                const qsizetype closer = runs->starts[runs->cursor];
                if (m_codeSpans)
                    m_codeSpans->append({at, closer + length - at});
                appendCodeSpan(m_source.mid(contentStart, closer - contentStart));
                return closer + length;
            }
        }
        if (m_codeSpans && m_openEnded) {
            // Its closing may still come: everything after it may yet be code.
            m_codeSpans->append({at, m_source.size() - at});
            return m_source.size();
        }
        // The whole run becomes text at once. Advancing by one character would let its tail open a
        // shorter span.
        appendText(m_source.mid(at, length));
        return contentStart;
    }

    // Line feeds become spaces, then one space is taken from each side if both are there and the
    // content is not all spaces. That lets code start or end with a backtick: " `` " gives "``".
    void appendCodeSpan(QStringView content)
    {
        QString code = content.toString();
        code.replace(u'\n', u' ');
        if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ')
            && std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c != u' '; }))
            code = code.mid(1, code.size() - 2);
        Node node;
        node.text = std::move(code);
        node.styles = InlineStyle::code;
        m_nodes.push_back(std::move(node));
    }

    qsizetype handleDelimiterRun(qsizetype at)
    {
        const char16_t ch = m_source[at].unicode();
        const qsizetype length = runLength(at, ch);
        // One or two tildes can strike text through; a longer run is plain text.
        if (ch == u'~' && length > 2) {
            appendText(m_source.mid(at, length));
            return at + length;
        }
        const char32_t before = codePointBefore(at);
        const char32_t after = codePointAt(at + length);
        const bool beforeSpace = isUnicodeWhitespace(before);
        const bool afterSpace = isUnicodeWhitespace(after);
        const bool beforePunct = isUnicodePunctuation(before);
        const bool afterPunct = isUnicodePunctuation(after);
        // A run leans on the text after it (left flanking) or before it (right flanking). In "a
        // *b" a space precedes and a letter follows, so the run can open but not close.
        const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
        Node node;
        node.text = m_source.mid(at, length).toString();
        node.delimiter = ch;
        node.count = node.originalCount = int(length);
        if (ch == u'_') {
            // Underscores are stricter, so words stay whole: in "snake_case" the run flanks both
            // ways with no punctuation beside it and can neither open nor close, where a "*" could
            // do both.
            node.canOpen = leftFlanking && (!rightFlanking || beforePunct);
            node.canClose = rightFlanking && (!leftFlanking || afterPunct);
        } else {
            node.canOpen = leftFlanking;
            node.canClose = rightFlanking;
        }
        // A run such as the "*" in "2 * 3" is text from here on, and following text may join its
        // node.
        if (!node.canOpen && !node.canClose)
            node.delimiter = 0;
        m_nodes.push_back(std::move(node));
        return at + length;
    }

    // The node must be stored before the opener, whose index is that of the last node.
    void pushBracket(qsizetype at, qsizetype length, Bracket kind)
    {
        Node node;
        node.text = m_source.mid(at, length).toString();
        node.bracket = kind;
        m_nodes.push_back(std::move(node));
        m_brackets.push_back(BracketOpener{int(m_nodes.size()) - 1});
    }

    // Advances `at` in place over spaces and tabs and, if allowed, one line feed. A second line
    // feed stops it, so a link tail cannot reach across an empty line.
    void skipSpaces(qsizetype &at, bool allowLineBreak) const
    {
        bool sawBreak = false;
        while (at < m_source.size()) {
            const QChar ch = m_source[at];
            if (ch == u' ' || ch == u'\t') {
                ++at;
            } else if (ch == u'\n' && allowLineBreak && !sawBreak) {
                sawBreak = true;
                ++at;
            } else {
                break;
            }
        }
    }

    // Drops the backslash only before ASCII punctuation; the loop then copies the next character
    // without looking at it, so "\\" yields one backslash.
    static QString unescaped(QStringView text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text[at] == u'\\' && at + 1 < text.size() && isAsciiPunctuation(text[at + 1].unicode()))
                ++at;
            out.append(text[at]);
        }
        return out;
    }

    // The "(destination "title")" part of an inline link starting at `at`; its end and destination.
    std::optional<std::pair<qsizetype, QString>> linkTail(qsizetype at) const
    {
        // Only reads, and returns nothing on any mismatch, so the caller can treat the "]" as text
        // and scan the same characters again as ordinary markup.
        const qsizetype size = m_source.size();
        if (at >= size || m_source[at] != u'(')
            return std::nullopt;
        ++at;
        skipSpaces(at, true);
        QString destination;
        // The angle bracket form allows spaces and unbalanced parentheses, but no line feed and no
        // unescaped "<".
        if (at < size && m_source[at] == u'<') {
            const qsizetype start = ++at;
            while (at < size && m_source[at] != u'>') {
                const QChar ch = m_source[at];
                if (ch == u'<' || ch == u'\n')
                    return std::nullopt;
                at += (ch == u'\\' && at + 1 < size) ? 2 : 1;
            }
            if (at >= size)
                return std::nullopt;
            destination = unescaped(m_source.mid(start, at - start));
            ++at;
        } else {
            const qsizetype start = at;
            // Counts open parentheses so that balanced ones belong to the destination: "(a(b)c)"
            // gives "a(b)c", and the ")" met at depth 0 ends it.
            int depth = 0;
            while (at < size) {
                const QChar ch = m_source[at];
                if (ch.unicode() <= 0x20 || ch.unicode() == 0x7F)
                    break;
                if (ch == u'\\' && at + 1 < size && isAsciiPunctuation(m_source[at + 1].unicode())) {
                    at += 2;
                    continue;
                }
                if (ch == u'(') {
                    ++depth;
                } else if (ch == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++at;
            }
            if (depth != 0)
                return std::nullopt;
            destination = unescaped(m_source.mid(start, at - start));
        }
        const qsizetype beforeTitle = at;
        skipSpaces(at, true);
        // A title counts only if whitespace separates it from the destination. It is checked for a
        // proper end and then dropped, as the result holds just the destination.
        if (at < size && at > beforeTitle && (m_source[at] == u'"' || m_source[at] == u'\'' || m_source[at] == u'(')) {
            const QChar close = m_source[at] == u'(' ? QChar(u')') : m_source[at];
            ++at;
            while (at < size && m_source[at] != close) {
                if (m_source[at] == u'(' && close == u')')
                    return std::nullopt;
                at += (m_source[at] == u'\\' && at + 1 < size) ? 2 : 1;
            }
            if (at >= size)
                return std::nullopt;
            ++at;
            skipSpaces(at, true);
        }
        if (at >= size || m_source[at] != u')')
            return std::nullopt;
        return std::make_pair(at + 1, destination);
    }

    // Each "]" takes the innermost opener off the stack, whether or not a link comes of it. In "[a
    // [b](u) c](v)" the inner pair links and sets the limit to 1; the outer "[" sits at position
    // 0, below the limit, so its brackets and "(v)" stay text.
    qsizetype handleCloseBracket(qsizetype at)
    {
        if (m_brackets.empty()) {
            appendText(m_source.mid(at, 1));
            return at + 1;
        }
        const BracketOpener opener = m_brackets.back();
        m_brackets.pop_back();
        // After the pop the stack size equals the opener's own position. Images are exempt, so an
        // image may have a link in its label.
        const bool spent = m_nodes[size_t(opener.node)].bracket == Bracket::link
            && qsizetype(m_brackets.size()) < m_linkBracketsInactiveBelow;
        // The limit must shrink with the stack, or a new "[" pushed later at a reused position
        // would wrongly count as spent.
        m_linkBracketsInactiveBelow = std::min(m_linkBracketsInactiveBelow, qsizetype(m_brackets.size()));
        if (spent) {
            m_nodes[size_t(opener.node)].bracket = Bracket::none;
            appendText(m_source.mid(at, 1));
            return at + 1;
        }
        const auto tail = linkTail(at + 1);
        Node &open = m_nodes[size_t(opener.node)];
        if (!tail) {
            // Has to come before appendText, which may grow m_nodes and invalidate `open`. It also
            // lets the "]" join the opener's node when nothing stands between them.
            open.bracket = Bracket::none;
            appendText(m_source.mid(at, 1));
            return at + 1;
        }
        const bool image = open.bracket == Bracket::image;
        open.text.clear();
        open.bracket = Bracket::none;
        // Settles the label on its own before the link is applied, so emphasis cannot cross its
        // edge: in "*[a*](u)" the inner star stays text. An outer pair can still style the whole
        // link later.
        processEmphasis(opener.node);
        const int link = int(m_links.size());
        m_links.append(QUrl(tail->second));
        // The tail has not been scanned yet, so the nodes after the opener are exactly the label.
        // Those already linked, such as an autolink in it, keep their own destination.
        for (size_t index = size_t(opener.node) + 1; index < m_nodes.size(); ++index) {
            if (m_nodes[index].link < 0)
                m_nodes[index].link = link;
        }
        if (!image) // links hold no links: every "[" still open below this one is spent
            m_linkBracketsInactiveBelow = qsizetype(m_brackets.size());
        return tail->first;
    }

    static bool isSchemeCharacter(QChar ch, bool first)
    {
        const char16_t u = ch.unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (first)
            return letter;
        return letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'.' || u == u'-';
    }

    static bool isEmailLocalCharacter(QChar ch)
    {
        const char16_t u = ch.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || QStringView(u".!#$%&'*+/=?^_`{|}~-").contains(ch);
    }

    // Splits at the first "@"; a second one fails the label check. Domain labels hold 1 to 63
    // letters, digits or inner hyphens, and a single label is enough, so "a@b" passes.
    static bool isEmailAddress(QStringView text)
    {
        const qsizetype at = text.indexOf(u'@');
        if (at <= 0 || at + 1 >= text.size())
            return false;
        for (const QChar ch : text.left(at)) {
            if (!isEmailLocalCharacter(ch))
                return false;
        }
        for (const QStringView label : text.mid(at + 1).split(u'.')) {
            if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
                return false;
            for (const QChar ch : label) {
                const char16_t u = ch.unicode();
                if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'))
                    return false;
            }
        }
        return true;
    }

    qsizetype handleAutolink(qsizetype at)
    {
        const qsizetype size = m_source.size();
        qsizetype end = at + 1;
        // Whitespace, control characters and another "<" end the search, so an autolink never
        // spans words or lines.
        while (end < size && m_source[end] != u'>') {
            const char16_t u = m_source[end].unicode();
            if (u <= 0x20 || u == u'<' || u == 0x7F)
                break;
            ++end;
        }
        if (end < size && m_source[end] == u'>') {
            const QStringView inner = m_source.mid(at + 1, end - at - 1);
            const qsizetype colon = inner.indexOf(u':');
            // The colon's index is the length of the scheme, so 2 to 32 characters are allowed and
            // "<a:b>" is not a link.
            bool scheme = colon >= 2 && colon <= 32;
            for (qsizetype i = 0; scheme && i < colon; ++i)
                scheme = isSchemeCharacter(inner[i], i == 0);
            const bool email = !scheme && isEmailAddress(inner);
            if (scheme || email) {
                Node node;
                node.text = inner.toString();
                node.link = int(m_links.size());
                // The shown text stays the bare address; "mailto:" goes only into the destination.
                m_links.append(QUrl(email ? QStringLiteral("mailto:") + node.text : node.text));
                m_nodes.push_back(std::move(node));
                return end + 1;
            }
        }
        // Only the "<" is used up, so markup after it is still read.
        appendText(m_source.mid(at, 1));
        return at + 1;
    }

    static int typeIndex(char16_t delimiter) { return delimiter == u'*' ? 0 : delimiter == u'_' ? 1 : 2; }

    // CommonMark's "process emphasis" over the delimiter runs after node `bottom`.
    void processEmphasis(int bottom)
    {
        // For each kind of closer, the node index at or below which a search has already failed.
        // Kind, length modulo three and the ability to open decide which openers fit, so closers
        // that agree on these share a limit and do not repeat the search.
        int openersBottom[3][3][2];
        for (auto &byType : openersBottom)
            for (auto &byLength : byType)
                byLength[0] = byLength[1] = bottom;
        const int count = int(m_nodes.size());
        for (int closerIndex = bottom + 1; closerIndex < count; ++closerIndex) {
            Node &closer = m_nodes[size_t(closerIndex)];
            if (closer.delimiter == 0 || !closer.canClose)
                continue;
            // A closer can serve several pairs. In "***a***" the first round uses two from each
            // side for strong, the second the one left for emphasis. No nodes are added here, so
            // the references stay valid.
            while (closer.count > 0) {
                int &floor
                    = openersBottom[typeIndex(closer.delimiter)][closer.originalCount % 3][closer.canOpen ? 1 : 0];
                int openerIndex = -1;
                for (int index = closerIndex - 1; index > floor && index > bottom; --index) {
                    const Node &candidate = m_nodes[size_t(index)];
                    if (candidate.delimiter != closer.delimiter || !candidate.canOpen || candidate.count == 0)
                        continue;
                    // Tildes pair only with a run of the same length and are used up whole, so
                    // "~~a~" stays text.
                    if (closer.delimiter == u'~') {
                        if (candidate.count != closer.count)
                            continue;
                    } else if ((candidate.canClose || closer.canOpen)
                               && (candidate.originalCount + closer.originalCount) % 3 == 0
                               && !(candidate.originalCount % 3 == 0 && closer.originalCount % 3 == 0)) {
                        continue;
                    }
                    openerIndex = index;
                    break;
                }
                if (openerIndex < 0) {
                    // The limit stops just before this run, as it may itself open for a later
                    // closer. If it cannot open, it is done and becomes text.
                    floor = closerIndex - 1;
                    if (!closer.canOpen)
                        closer.delimiter = 0;
                    break;
                }
                Node &opener = m_nodes[size_t(openerIndex)];
                int used;
                InlineStyle style;
                if (closer.delimiter == u'~') {
                    used = closer.count;
                    style = InlineStyle::strikethrough;
                } else {
                    used = (opener.count >= 2 && closer.count >= 2) ? 2 : 1;
                    style = used == 2 ? InlineStyle::strong : InlineStyle::emphasis;
                }
                for (int index = openerIndex + 1; index < closerIndex; ++index) {
                    // Styles add up, so nested pairs combine. Leftover delimiters between the pair
                    // are styled like the text around them.
                    Node &inside = m_nodes[size_t(index)];
                    inside.styles |= style;
                    inside.delimiter = 0; // delimiters between the pair can no longer match
                }
                opener.count -= used;
                opener.text.chop(used);
                closer.count -= used;
                closer.text.chop(used);
                if (opener.count == 0)
                    opener.delimiter = 0;
            }
            if (closer.count == 0)
                closer.delimiter = 0;
        }
        // Retires what is left, so runs inside a finished link label cannot pair with runs outside
        // it in a later pass.
        for (int index = bottom + 1; index < count; ++index)
            m_nodes[size_t(index)].delimiter = 0;
    }

    InlineText assemble()
    {
        InlineText result;
        qsizetype length = 0;
        for (const Node &node : m_nodes)
            length += node.text.size();
        result.text.reserve(length);
        for (const Node &node : m_nodes) {
            // Used-up delimiters and the brackets of finished links have no text left.
            if (node.text.isEmpty())
                continue;
            const QUrl link = node.link >= 0 ? m_links[node.link] : QUrl();
            // The start is taken before the text is appended, which makes each run begin where the
            // previous one ended.
            appendRun(result.runs, InlineRun{result.text.size(), node.text.size(), node.styles, link});
            result.text.append(node.text);
        }
        return result;
    }
};

} // namespace

// Text without markup skips the parser; the result is the same single unstyled run it would build.
InlineText attributed(const QString &markdown)
{
    // A "!" without a "[" is text, and any "[" is special on its own.
    const bool plain = std::none_of(markdown.cbegin(), markdown.cend(),
                                    [](QChar ch) { return ch != u'!' && isSpecial(ch.unicode()); });
    if (plain)
        return InlineText::plain(markdown);
    return Parser(markdown).run();
}

// The ranges count from the start of `markdown`, include the backticks, and come out sorted and
// disjoint because the scan only moves forward. Without a backtick there is nothing to find, even
// with openEnded.
QList<MarkdownRange> codeSpans(QStringView markdown, bool openEnded)
{
    if (!markdown.contains(u'`'))
        return {};
    return Parser(markdown).codeSpans(openEnded);
}

} // namespace MarkdownInline

} // namespace quillstead
