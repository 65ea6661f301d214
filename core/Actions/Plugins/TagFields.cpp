/*
 * Reads and checks the text fields of action tags for the proposal plans, and words the line shown
 * for a rejected tag. The helpers keep no state and are meant to be chained: trim first, then
 * shorten or test, and turn an empty text into an absent value last. Site names take the longest
 * path, through URL parsing, cutting and a whole-text pattern.
 */
#include "core/Actions/Plugins/TagFields.h"

#include "core/Services/Coding/Graphemes.h"

#include <QRegularExpression>
#include <QUrl>

namespace quillstead::TagFieldRules {

QString trimmed(const TagFields &fields, const QString &name)
{
    return fields.value(name).trimmed();
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool matchesWhole(const QString &pattern, const QString &text)
{
    // \z as well: "$" alone also matches before a final line feed.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

QString oneLine(const QString &text, qsizetype maxCharacters)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (Graphemes::count(line) > maxCharacters)
        line = Graphemes::left(line, maxCharacters);
    return line;
}

QString errorLine(const QString &kind, const QString &reason)
{
    // The two-argument form fills both places in one pass, so a "%1" inside the reason stays as
    // written.
    return QStringLiteral("_\u2717 %1 failed: %2_").arg(kind, reason);
}

QString missingRecipientOrMessage(const QString &to, const QString &body)
{
    if (to.isEmpty() && body.isEmpty())
        return QStringLiteral("missing recipient and message");
    if (to.isEmpty())
        return QStringLiteral("missing recipient");
    if (body.isEmpty())
        return QStringLiteral("missing message");
    return {};
}

std::optional<QString> normalizeSite(const QString &raw, bool dropWww)
{
    QString site = raw.trimmed().toLower();
    if (site.contains(QLatin1String("://"))) {
        const QUrl url(site);
        if (url.isValid() && !url.host().isEmpty())
            site = url.host();
    }
    const qsizetype slash = site.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        site = site.left(slash);
    if (dropWww && site.startsWith(QLatin1String("www.")))
        site = site.mid(4);
    if (!matchesWhole(QStringLiteral("^[a-z0-9.-]{3,253}$"), site) || site.contains(QLatin1String("..")))
        return std::nullopt;
    return site;
}

} // namespace quillstead::TagFieldRules
