/*
 * Takes hand-off tags out of a reply in one left-to-right pass: the text between matches is copied
 * and each id that is not blank is collected.
 */
#include "core/Actions/ActionTags/ProjectHandoffTag.h"

#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead::ProjectHandoffTag {

QRegularExpression pattern()
{
    // White space is tabs, line breaks and Unicode separators; a vertical tab is none.
    return TagPatterns::anyCase(
        QStringLiteral(R"re(<(?:project|log)_handoff[\t\n\f\r\p{Z}]+(?:project|log)_id="([^"]*)"[\t\n\f\r\p{Z}]*/?>)re"
                       R"re(([\t\n\f\r\p{Z}]*</(?:project|log)_handoff>)?)re"));
}

Extracted extract(const QString &reply)
{
    // A cheap look for the shared literal. Without it the reply goes back as it came, lone
    // surrogates included.
    if (!reply.contains(QLatin1String("_handoff"), Qt::CaseInsensitive))
        return {reply, {}};
    const QString text = Utf16::replacingLoneSurrogates(reply);
    const QRegularExpression tag = pattern();
    Extracted result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch &match : TagPatterns::allMatches(tag, text)) {
        const QString id = match.captured(1).trimmed();
        if (!id.isEmpty())
            result.ids.append(id);
        result.stripped += QStringView(text).mid(copied, match.capturedStart(0) - copied);
        // Continuing after the whole match drops a closing tag along with its opening.
        copied = match.capturedEnd(0);
    }
    result.stripped += QStringView(text).mid(copied);
    return result;
}

} // namespace quillstead::ProjectHandoffTag
