#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace quillstead {

// How a desktop helper program's run ended.
struct ProgramRun
{
    enum class Kind { finished, missing, failedToStart, crashed, silent };

    Kind kind = Kind::missing;
    int exitCode = 0;
    QByteArray output; // standard output, when it finished

    bool succeeded() const { return kind == Kind::finished && exitCode == 0; }
};

// The desktop's helper programs (the URL opener, the MIME associations), run without waiting on
// them: a child process whose end resumes the caller.
namespace DesktopProgram {

enum class WhenSilent { keepRunning, kill };

// Runs `program` (a name found on PATH, or a path) with `arguments` and standard input closed. Resumes
// when it ends or when `limit` has passed on the shared clock (silent): it is then killed, or kept
// running when what it started may still be working (an opener that stays with its browser).
QCoro::Task<ProgramRun> run(QString program, QStringList arguments, std::chrono::milliseconds limit,
                            WhenSilent whenSilent);

} // namespace DesktopProgram

} // namespace quillstead
