#include "core/Services/Diagnostics/CrashReportFile.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/RegularFile.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Diagnostics/CrashReportSummary.h"

#include <QFile>

namespace quillstead {

namespace {

bool continuesCharacter(char byte)
{
    return (static_cast<uchar>(byte) & 0xC0) == 0x80;
}

} // namespace

std::optional<QByteArray> CrashReportFile::read(const QString &path)
{
    const RegularFile::Opened opened = RegularFile::open(path);
    if (!opened)
        return std::nullopt;
    QFile &file = *opened.file;
    // One byte more than fits tells a file that fits from one that does not, whatever its size said.
    std::optional<QByteArray> head = RegularFile::readHead(file, headBytes + tailBytes + 1);
    if (!head)
        return std::nullopt;
    if (head->size() <= headBytes + tailBytes)
        return head;
    const qint64 size = std::max(file.size(), qint64(head->size()));
    // A tail that starts inside a character starts after it; a valid text stays valid.
    if (!file.seek(size - tailBytes))
        return std::nullopt;
    std::optional<QByteArray> tail = RegularFile::readHead(file, tailBytes);
    if (!tail)
        return std::nullopt;
    qsizetype skipped = 0;
    while (skipped < 3 && skipped < tail->size() && continuesCharacter(tail->at(skipped)))
        ++skipped;
    QByteArray kept = utf8Head(*head, headBytes);
    const qint64 leftOut = size - kept.size() - (tail->size() - skipped);
    kept += "\n[\xE2\x80\xA6 " + QByteArray::number(leftOut) + " bytes left out \xE2\x80\xA6]\n";
    kept += QByteArrayView(*tail).sliced(skipped);
    return kept;
}

std::optional<QString> CrashReportFile::text(const QByteArray &bytes)
{
    // Strict: a report cut inside a character is unreadable, never silently shortened.
    return decodeUtf8Strict(bytes);
}

QString CrashReportFile::eventText(const QString &ipsContents)
{
    return CrashReportSummary::summarize(ipsContents, maxFrames).value_or(Graphemes::left(ipsContents, rawCharacters));
}

} // namespace quillstead
