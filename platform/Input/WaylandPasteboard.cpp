#include "platform/Input/WaylandPasteboard.h"

#include "core/Services/Async/OffThread.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QProcess>
#include <QStandardPaths>

namespace quillstead {

namespace {

const QString textType = QStringLiteral("text/plain;charset=utf-8");

// Runs on the worker. wl-copy returns once the selection is set (it serves it from a child of its
// own), so a paste chord sent after it pastes this text.
bool copy(const QString &program, const QString &text, bool primary)
{
    QStringList arguments{QStringLiteral("--type"), textType};
    if (primary)
        arguments << QStringLiteral("--primary");
    QProcess process;
    // The serving child must not hold pipes of ours open.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(WaylandPasteboard::programWaitMs)) {
        qCWarning(Log::app, "wayland clipboard: %s did not start", qPrintable(program));
        return false;
    }
    process.write(text.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(WaylandPasteboard::programWaitMs)) {
        qCWarning(Log::app, "wayland clipboard: %s did not finish; stopped", qPrintable(program));
        process.kill();
        process.waitForFinished(WaylandPasteboard::programWaitMs);
        return false;
    }
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        qCWarning(Log::app, "wayland clipboard: %s failed (exit %d)", qPrintable(program), process.exitCode());
    return ok;
}

// The clipboard's text; nothing when it holds none (or no text offered as UTF-8).
std::optional<QString> pasted(const QString &program)
{
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("--no-newline"), QStringLiteral("--type"), textType});
    if (!process.waitForFinished(WaylandPasteboard::programWaitMs)) {
        process.kill();
        process.waitForFinished(WaylandPasteboard::programWaitMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

WaylandPasteboard::WaylandPasteboard()
    : m_copyProgram(QStandardPaths::findExecutable(QStringLiteral("wl-copy")))
    , m_pasteProgram(QStandardPaths::findExecutable(QStringLiteral("wl-paste")))
{
    m_worker.setMaxThreadCount(1);
    if (m_copyProgram.isEmpty())
        qCWarning(Log::app, "wayland clipboard: no wl-copy on PATH (package wl-clipboard); nothing can be pasted");
    if (m_pasteProgram.isEmpty())
        qCWarning(Log::app, "wayland clipboard: no wl-paste on PATH; the clipboard is not restored after a paste");
}

WaylandPasteboard::~WaylandPasteboard()
{
    m_worker.waitForDone();
}

void WaylandPasteboard::copyLater(const QString &text, bool primary)
{
    if (!canSet()) {
        qCWarning(Log::app, "wayland clipboard: no wl-copy; the text is not on the clipboard");
        return;
    }
    m_worker.start([program = m_copyProgram, text, primary] { copy(program, text, primary); });
}

void WaylandPasteboard::setText(const QString &text)
{
    // The user now pastes this by hand: nothing is to be restored over it.
    m_placed.reset();
    m_saved.reset();
    m_text = text;
    copyLater(text, false);
}

void WaylandPasteboard::setPrimaryText(const QString &text)
{
    copyLater(text, true);
}

QCoro::Task<bool> WaylandPasteboard::placeForPaste(QString text)
{
    if (!canSet()) {
        qCWarning(Log::app, "wayland clipboard: no wl-copy; nothing to paste");
        co_return false;
    }
    struct Outcome
    {
        std::optional<QString> previous;
        bool copied = false;
    };
    std::function<Outcome()> work = [copyProgram = m_copyProgram, pasteProgram = m_pasteProgram, text] {
        Outcome outcome;
        outcome.previous = pasted(pasteProgram);
        outcome.copied = copy(copyProgram, text, false);
        return outcome;
    };
    const Outcome outcome = co_await runOffThread<Outcome>(m_worker, std::move(work));
    if (!outcome.copied)
        co_return false;
    // Text placed by an earlier paste and never restored is ours, not the user's.
    if (!(outcome.previous && m_placed && *outcome.previous == *m_placed))
        m_saved = outcome.previous;
    m_placed = text;
    m_text = text;
    co_return true;
}

void WaylandPasteboard::restoreAfterPaste()
{
    const std::optional<QString> saved = std::exchange(m_saved, std::nullopt);
    m_placed.reset();
    if (!saved)
        return;
    m_text = *saved;
    copyLater(*saved, false);
}

} // namespace quillstead
