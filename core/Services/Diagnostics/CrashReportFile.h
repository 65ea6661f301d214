#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillstead {

// Reading one report file of the logs folder for the client log's harvest.
namespace CrashReportFile {

inline constexpr int maxFrames = 25;
inline constexpr int rawCharacters = 1000;

// The file's bytes as text; none when they are not valid UTF-8.
std::optional<QString> text(const QByteArray &bytes);
// What a crash report contributes: its summary, else the start of its raw text.
QString eventText(const QString &ipsContents);

} // namespace CrashReportFile

} // namespace quillstead
