#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillstead {

// Reading one report file of the logs folder for the client log's harvest.
namespace CrashReportFile {

inline constexpr int maxFrames = 25;
inline constexpr int rawCharacters = 1000;

// What is read of a report: the program's own reports are far smaller, and a report is never read
// whole into memory, so a huge or endless file (a hang report of 200 MB, a device) costs no more.
inline constexpr qint64 headBytes = 256 * 1024;
inline constexpr qint64 tailBytes = 16 * 1024;

// The bytes of the report at `path`: all of them when they fit in headBytes + tailBytes, else its
// first headBytes and its last tailBytes, each cut at a character boundary, around a line
// "[… <n> bytes left out …]". None when it is not a regular file or cannot be read.
std::optional<QByteArray> read(const QString &path);
// The file's bytes as text; none when they are not valid UTF-8.
std::optional<QString> text(const QByteArray &bytes);
// What a crash report contributes: its summary, else the start of its raw text.
QString eventText(const QString &ipsContents);

} // namespace CrashReportFile

} // namespace quillstead
