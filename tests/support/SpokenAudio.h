#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace quillstead::test {

// Runs a tool to its end: true when it exited with 0 within 30 s.
inline bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether the sentences below can be made here: espeak-ng speaks them and sox converts them.
inline bool canSpeak()
{
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

// `text` spoken by espeak-ng in `voice` at `wordsPerMinute` into the WAV at `path`, in espeak-ng's own
// format (22.05 kHz mono).
inline bool speak(const QString &text, const QString &voice, int wordsPerMinute, const QString &path)
{
    return runTool(QStringLiteral("espeak-ng"),
                   {QStringLiteral("-v"), voice, QStringLiteral("-s"), QString::number(wordsPerMinute),
                    QStringLiteral("-w"), path, text});
}

} // namespace quillstead::test
