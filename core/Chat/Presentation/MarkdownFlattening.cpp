/*
 * Removes markdown markup line by line. flatten splits the text and tracks fences; a line outside
 * them goes to flattenLine, which drops the heading mark and sets code spans aside, and the pieces
 * around the spans go to flattenInline for links, then emphasis. The patterns are static, so they
 * are built once and shared by later calls.
 */
#include "core/Chat/Presentation/MarkdownFlattening.h"

#include "core/Services/Coding/HorizontalSpace.h"
#include "core/Services/Coding/Utf16.h"

#include <QRegularExpression>
#include <QStringList>

namespace quillstead::MarkdownFlattening {

namespace {

// Word characters and white space as Unicode defines them, so accented words count as words.
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &linkRegex()
{
    // Group 1 is the label, possibly empty, and group 2 the address. An image's "!" and a quoted
    // title are matched outside both groups, so they vanish with the brackets.
    static const QRegularExpression regex(QStringLiteral(R"re(!?\[([^\]\n]*)\]\(([^)\s]+)(?:\s+"[^"]*")?\))re"),
                                          unicode);
    return regex;
}

QString flattenLinks(const QString &text)
{
    if (!text.contains(u'['))
        return text;
    QString out;
    qsizetype last = 0;
    auto it = linkRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString label = trimHorizontal(match.capturedView(1)).toString();
        const QString url = match.captured(2);
        // Avoids empty text before the brackets and an address shown twice: "[Docs](x)" gives
        // "Docs (x)", while "[](x)" and "[x](x)" give "x".
        if (label.isEmpty() || label == url)
            out += url;
        else
            out += label + QStringLiteral(" (") + url + u')';
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString flattenInline(const QString &piece)
{
    if (piece.isEmpty())
        return piece;
    QString text = flattenLinks(piece);
    // Compiled once, and tried only on a line holding its mark: a text of many lines comes here once a
    // line, and compiling took far longer than matching (a log of 4 MB held its copy for seconds).
    struct Emphasis
    {
        QChar mark;
        QRegularExpression regex;
    };
    // Double marks must go before single ones: "***a***" first becomes "*a*", then "a", whereas
    // the single pattern refuses a neighbouring star. It refuses word characters outside the marks
    // too, so "snake_case_name" keeps its underscores.
    static const QList<Emphasis> emphases = [] {
        QList<Emphasis> compiled;
        for (const auto &[mark, pattern] : {
                 std::pair{u'*', R"(\*\*(.+?)\*\*)"},
                 std::pair{u'_', R"(__(.+?)__)"},
                 std::pair{u'~', R"(~~(.+?)~~)"},
                 std::pair{u'*', R"((?<![*\w])\*(?![\s*])(.+?)(?<![\s*])\*(?![*\w]))"},
                 std::pair{u'_', R"((?<![_\w])_(?![\s_])(.+?)(?<![\s_])_(?![_\w]))"},
             }) {
            compiled.append({QChar(mark), QRegularExpression(QString::fromLatin1(pattern), unicode)});
            compiled.last().regex.optimize();
        }
        return compiled;
    }();
    for (const Emphasis &emphasis : emphases) {
        if (emphasis.regex.isValid() && text.contains(emphasis.mark))
            text.replace(emphasis.regex, QStringLiteral("\\1"));
    }
    return text;
}

QString flattenLine(const QString &line)
{
    // White space must follow the one to six hashes, so "#tag" is left alone; group 1 puts the
    // indentation back.
    static const QRegularExpression heading(QStringLiteral(R"(^(\s{0,3})#{1,6}\s+)"), unicode);
    QString rest = line;
    if (rest.contains(u'#'))
        rest.replace(heading, QStringLiteral("\\1"));

    QString out;
    while (true) {
        const qsizetype open = rest.indexOf(u'`');
        const qsizetype close = open < 0 ? -1 : rest.indexOf(u'`', open + 1);
        // No backtick, or one without a partner: the whole rest is ordinary text and ends the
        // loop.
        if (close < 0) {
            out += flattenInline(rest);
            break;
        }
        out += flattenInline(rest.left(open));
        // Copied with both backticks and past flattenInline, so stars inside a span survive.
        out += QStringView(rest).mid(open, close - open + 1);
        rest = rest.mid(close + 1);
        if (rest.isEmpty())
            break;
    }
    return out;
}

} // namespace

QString flatten(const QString &text)
{
    // Done before any matching, since QRegularExpression needs well-formed UTF-16 to match.
    QStringList lines = Utf16::replacingLoneSurrogates(text).split(u'\n');
    bool inCode = false;
    for (QString &line : lines) {
        const QStringView trimmed = trimHorizontal(line);
        if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
            // The fence line itself is kept. A fence that is not closed leaves the lines after it
            // unflattened.
            inCode = !inCode;
            continue;
        }
        if (!inCode)
            line = flattenLine(line);
    }
    QString joined = lines.join(u'\n');
    static const QRegularExpression blankRun(QStringLiteral("\n{3,}"));
    joined.replace(blankRun, QStringLiteral("\n\n"));
    return joined.trimmed();
}

} // namespace quillstead::MarkdownFlattening
