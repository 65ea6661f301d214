/*
 * Recognises resume messages by their fixed wording and shortens a message to its first line for
 * the chip.
 */
#include "core/Chat/Transport/SteeringMessage.h"

#include "core/Services/Coding/Graphemes.h"

namespace quillstead {

namespace {
QStringView firstLine(const QString &text)
{
    const qsizetype newline = text.indexOf(u'\n');
    return newline < 0 ? QStringView(text) : QStringView(text).left(newline);
}
} // namespace

bool SteeringMessage::isResume(const QString &text)
{
    if (text.startsWith(writeResumePrefix) || text.startsWith(approvalResumePrefix))
        return true;
    return firstLine(text).contains(connectResumeMarker);
}

QString SteeringMessage::chipLine(const QString &text)
{
    const Graphemes line(firstLine(text).toString());
    if (line.count() <= chipMaxChars)
        return line.left(line.count());
    // The ellipsis comes on top of the limit: a count of 141 gives 140 plus the mark.
    return line.left(chipMaxChars) + QChar(0x2026);
}

} // namespace quillstead
