/*
 * Decides whether an uploaded file becomes a Google Doc and what that document is called.
 * convertedName asks targetMime first, so a name changes only when its type is one that converts.
 * Neither function keeps state, and both strip edges through the same helper.
 */
#include "core/Actions/Plugins/DriveImportConversion.h"

#include <QRegularExpression>

namespace quillstead::DriveImportConversion {

namespace {

QString trimmedOfBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QString> targetMime(const std::optional<QString> &source)
{
    if (!source)
        return std::nullopt;
    // The first non-empty piece before a ";"; a text of nothing but ";" stays whole.
    QString type = *source;
    // For "text/html; charset=utf-8" the piece kept is "text/html".
    for (const QString &piece : source->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        type = piece;
        break;
    }
    type = trimmedOfBlanks(type).toLower();
    if (type == QLatin1String("text/markdown") || type == QLatin1String("text/x-markdown")
        || type == QLatin1String("text/html"))
        return googleDocMime;
    return std::nullopt;
}

QString convertedName(const QString &name, const std::optional<QString> &sourceMime)
{
    if (!targetMime(sourceMime))
        return name;
    static const QRegularExpression extension(QStringLiteral("\\.(md|markdown|html?)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at the end, so only the last extension goes: "notes.html.md" becomes
    // "notes.html".
    QString stripped = name;
    stripped.remove(extension);
    stripped = trimmedOfBlanks(stripped);
    // A file named just ".md" would end up with no name, so it keeps ".md".
    return stripped.isEmpty() ? name : stripped;
}

} // namespace quillstead::DriveImportConversion
