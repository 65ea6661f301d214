#include "core/Actions/ActionTags/ProjectHandoffTag.h"

#include "core/Services/Coding/Utf16.h"

#include <QRegularExpression>

namespace quillstead::ProjectHandoffTag {

Extracted extract(const QString &reply)
{
    if (!reply.contains(QLatin1String("_handoff"), Qt::CaseInsensitive))
        return {reply, {}};
    const QString text = Utf16::replacingLoneSurrogates(reply);
    // White space is tabs, line breaks and Unicode separators; a vertical tab is none.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<(?:project|log)_handoff[\t\n\f\r\p{Z}]+(?:project|log)_id="([^"]*)"[\t\n\f\r\p{Z}]*/?>)re"
                       R"re(([\t\n\f\r\p{Z}]*</(?:project|log)_handoff>)?)re"),
        QRegularExpression::CaseInsensitiveOption);
    if (!tag.isValid())
        return {text, {}};
    Extracted result;
    qsizetype copied = 0;
    for (auto matches = tag.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString id = match.captured(1).trimmed();
        if (!id.isEmpty())
            result.ids.append(id);
        result.stripped += QStringView(text).mid(copied, match.capturedStart(0) - copied);
        copied = match.capturedEnd(0);
    }
    result.stripped += QStringView(text).mid(copied);
    return result;
}

} // namespace quillstead::ProjectHandoffTag
