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
    static const QRegularExpression regex(QStringLiteral(R"re(!?\[([^\]\n]*)\]\(([^)\s]+)(?:\s+"[^"]*")?\))re"),
                                          unicode);
    return regex;
}

QString flattenLinks(const QString &text)
{
    QString out;
    qsizetype last = 0;
    auto it = linkRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString label = trimHorizontal(match.capturedView(1)).toString();
        const QString url = match.captured(2);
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
    static const char *const patterns[] = {
        R"(\*\*(.+?)\*\*)",
        R"(__(.+?)__)",
        R"(~~(.+?)~~)",
        R"((?<![*\w])\*(?![\s*])(.+?)(?<![\s*])\*(?![*\w]))",
        R"((?<![_\w])_(?![\s_])(.+?)(?<![\s_])_(?![_\w]))",
    };
    for (const char *pattern : patterns) {
        const QRegularExpression regex(QString::fromLatin1(pattern), unicode);
        if (regex.isValid())
            text.replace(regex, QStringLiteral("\\1"));
    }
    return text;
}

QString flattenLine(const QString &line)
{
    static const QRegularExpression heading(QStringLiteral(R"(^(\s{0,3})#{1,6}\s+)"), unicode);
    QString rest = line;
    rest.replace(heading, QStringLiteral("\\1"));

    QString out;
    while (true) {
        const qsizetype open = rest.indexOf(u'`');
        const qsizetype close = open < 0 ? -1 : rest.indexOf(u'`', open + 1);
        if (close < 0) {
            out += flattenInline(rest);
            break;
        }
        out += flattenInline(rest.left(open));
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
    QStringList lines = Utf16::replacingLoneSurrogates(text).split(u'\n');
    bool inCode = false;
    for (QString &line : lines) {
        const QStringView trimmed = trimHorizontal(line);
        if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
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
