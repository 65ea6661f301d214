#include "platform/Desktop/DesktopProgram.h"

#include "core/Services/Async/AsyncTimeout.h"
#include "core/Services/Async/Completion.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace quillstead {

QCoro::Task<ProgramRun> DesktopProgram::run(QString program, QStringList arguments, std::chrono::milliseconds limit,
                                            WhenSilent whenSilent)
{
    const QString path = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty() || !QFileInfo(path).isExecutable())
        co_return ProgramRun{ProgramRun::Kind::missing};

    // Owned by its own end: a program kept running past the limit outlives this frame.
    auto *process = new QProcess;
    process->setProgram(path);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // What it says on its error channel goes to the log, as a program the desktop starts would.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Completion<ProgramRun> ended;
    QObject::connect(process, &QProcess::finished, process, [process, ended](int code, QProcess::ExitStatus status) {
        ended.complete(status == QProcess::NormalExit
                           ? ProgramRun{ProgramRun::Kind::finished, code, process->readAllStandardOutput()}
                           : ProgramRun{ProgramRun::Kind::crashed});
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, ended](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        ended.complete(ProgramRun{ProgramRun::Kind::failedToStart});
        process->deleteLater();
    });
    const QPointer<QProcess> running(process);
    process->start();
    // The timed wait is made apart from its co_await: GCC 12 destroyed the temporaries of a co_await
    // in a try block twice when it threw, and these hold references to the completion.
    QCoro::Task<ProgramRun> ends = withTimeout<ProgramRun>(limit, [ended](CancellationToken) { return ended.wait(); });
    try {
        co_return co_await std::move(ends);
    } catch (const AsyncTimeoutError &) {
    }
    if (whenSilent == WhenSilent::kill && running)
        running->kill(); // its end deletes it
    co_return ProgramRun{ProgramRun::Kind::silent};
}

} // namespace quillstead
