#include "platform/Desktop/UrlSchemeHandler.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace quillstead {

QString UrlSchemeHandler::executableOfExecLine(const QString &exec)
{
    const QStringList words = QProcess::splitCommand(exec);
    if (words.isEmpty())
        return {};
    const QString program = words.first();
    if (QFileInfo(program).isAbsolute())
        return program;
    return QStandardPaths::findExecutable(program);
}

std::optional<SchemeHandler> UrlSchemeHandler::lookup(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(2000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        return std::nullopt;
    }
    const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    if (desktopId.isEmpty())
        return std::nullopt;
    SchemeHandler handler{desktopId, {}};
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (!file.isEmpty()) {
        QSettings entry(file, QSettings::IniFormat);
        handler.executable = executableOfExecLine(entry.value(QStringLiteral("Desktop Entry/Exec")).toString());
    }
    return handler;
}

} // namespace quillstead
