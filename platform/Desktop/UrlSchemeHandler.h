#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace quillstead {

// The desktop application that opens URLs of a scheme, as the freedesktop MIME associations say
// ("x-scheme-handler/<scheme>").
struct SchemeHandler
{
    QString desktopId;  // "com.quillstead.Quillstead.desktop"
    QString executable; // the program its Exec line starts; empty when it cannot be found
};

namespace UrlSchemeHandler {

// The desktop file id this application is installed under.
inline const QString ownDesktopId = QStringLiteral("com.quillstead.Quillstead.desktop");
// The id the hand-copied entry of earlier set-ups has: still this application's own.
inline const QString formerDesktopId = QStringLiteral("quillstead.desktop");

// xdg-mime is a shell script that reads every MIME list: a tenth of a second and more.
inline constexpr std::chrono::milliseconds answerLimit{2000};

// Asks xdg-mime without waiting on it; none when no application is registered, or xdg-mime is
// missing, fails or says nothing within the limit.
QCoro::Task<std::optional<SchemeHandler>> lookup(QString scheme);
// With another program than xdg-mime (tests).
QCoro::Task<std::optional<SchemeHandler>> lookup(QString scheme, QString program);
// The program an Exec line starts: its first word, unquoted, resolved through PATH when relative.
QString executableOfExecLine(const QString &exec);

} // namespace UrlSchemeHandler

} // namespace quillstead
