#include "platform/Desktop/UrlSchemeHandler.h"

#include "platform/Desktop/DesktopProgram.h"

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

QCoro::Task<std::optional<SchemeHandler>> UrlSchemeHandler::lookup(QString scheme)
{
    return lookup(std::move(scheme), QStringLiteral("xdg-mime"));
}

QCoro::Task<std::optional<SchemeHandler>> UrlSchemeHandler::lookup(QString scheme, QString program)
{
    // Named, not temporaries in the awaited call: GCC 12 cannot place them in the frame.
    QStringList arguments{QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme};
    QCoro::Task<ProgramRun> running
        = DesktopProgram::run(std::move(program), std::move(arguments), answerLimit, DesktopProgram::WhenSilent::kill);
    const ProgramRun query = co_await std::move(running);
    if (!query.succeeded())
        co_return std::nullopt;
    const QString desktopId = QString::fromUtf8(query.output).trimmed();
    if (desktopId.isEmpty())
        co_return std::nullopt;
    SchemeHandler handler{desktopId, {}};
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (!file.isEmpty()) {
        QSettings entry(file, QSettings::IniFormat);
        handler.executable = executableOfExecLine(entry.value(QStringLiteral("Desktop Entry/Exec")).toString());
    }
    co_return handler;
}

} // namespace quillstead
