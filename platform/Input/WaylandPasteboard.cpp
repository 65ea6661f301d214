#include "platform/Input/WaylandPasteboard.h"

#include "core/Services/Async/OffThread.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QProcess>
#include <QStandardPaths>

namespace quillstead {

namespace {

bool isUtf8Text(const QString &type)
{
    return type.compare(WaylandPasteboard::textType, Qt::CaseInsensitive) == 0 || type == QLatin1String("UTF8_STRING");
}

// Runs on the worker. wl-copy returns once the selection is set (it serves it from a child of its
// own), so a paste chord sent after it pastes this text.
bool copy(const QString &program, const QString &type, const QByteArray &bytes, bool primary)
{
    QStringList arguments{QStringLiteral("--type"), type};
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
    process.write(bytes);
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

bool copy(const QString &program, const QString &text, bool primary)
{
    return copy(program, WaylandPasteboard::textType, text.toUtf8(), primary);
}

// wl-paste's standard output; nothing when it fails (an empty clipboard, no compositor).
std::optional<QByteArray> pasteOutput(const QString &program, const QStringList &arguments,
                                      int waitMs = WaylandPasteboard::programWaitMs)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(WaylandPasteboard::programWaitMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The clipboard's contents under the type that keeps them; nothing when it holds none.
std::optional<WaylandPasteboard::Contents> pasted(const QString &program)
{
    if (program.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> listed
        = pasteOutput(program, {QStringLiteral("--list-types")}, WaylandPasteboard::listWaitMs);
    if (!listed)
        return std::nullopt;
    const QStringList offered = QString::fromUtf8(*listed).split(u'\n', Qt::SkipEmptyParts);
    const std::optional<QString> type = WaylandPasteboard::typeToKeep(offered);
    if (!type)
        return std::nullopt;
    const std::optional<QByteArray> bytes
        = pasteOutput(program, {QStringLiteral("--no-newline"), QStringLiteral("--type"), *type});
    if (!bytes)
        return std::nullopt;
    // wl-copy offers the text aliases with UTF-8 text: one name keeps them all.
    return WaylandPasteboard::Contents{isUtf8Text(*type) ? WaylandPasteboard::textType : *type, *bytes};
}

} // namespace

struct WaylandPasteboard::PreRead
{
    std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
    std::optional<Contents> contents;
    bool done = false; // the worker runs one task at a time: a later task sees it set
};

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
    m_preRead.reset();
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
        std::optional<Contents> previous;
        bool copied = false;
    };
    std::shared_ptr<PreRead> preRead = std::exchange(m_preRead, nullptr);
    if (preRead && std::chrono::steady_clock::now() - preRead->made > preReadLifetime)
        preRead.reset();
    std::function<Outcome()> work = [copyProgram = m_copyProgram, pasteProgram = m_pasteProgram, text, preRead] {
        Outcome outcome;
        outcome.previous = preRead && preRead->done ? preRead->contents : pasted(pasteProgram);
        outcome.copied = copy(copyProgram, text, false);
        return outcome;
    };
    const Outcome outcome = co_await runOffThread<Outcome>(m_worker, std::move(work));
    if (!outcome.copied)
        co_return false;
    // Text placed by an earlier paste and never restored is ours, not the user's.
    const bool ours = outcome.previous && m_placed && outcome.previous->type == textType
        && outcome.previous->bytes == m_placed->toUtf8();
    if (!ours)
        m_saved = outcome.previous;
    m_placed = text;
    m_text = text;
    co_return true;
}

void WaylandPasteboard::prepareForPaste()
{
    if (!canSet() || m_pasteProgram.isEmpty())
        return;
    auto preRead = std::make_shared<PreRead>();
    m_preRead = preRead;
    m_worker.start([program = m_pasteProgram, preRead] {
        preRead->contents = pasted(program);
        preRead->done = true;
    });
}

void WaylandPasteboard::restoreAfterPaste()
{
    std::optional<Contents> saved = std::exchange(m_saved, std::nullopt);
    m_placed.reset();
    if (!saved)
        return;
    m_text = saved->type == textType ? QString::fromUtf8(saved->bytes) : QString();
    m_worker.start(
        [program = m_copyProgram, saved = std::move(*saved)] { copy(program, saved.type, saved.bytes, false); });
}

std::optional<QString> WaylandPasteboard::typeToKeep(const QStringList &offered)
{
    if (offered.isEmpty())
        return std::nullopt;
    // wl-copy offers UTF-8 text under every text alias too; any other single type it offers alone, so
    // rich text beside plain text goes back as the plain text, and an image as the image.
    for (const QString &type : offered) {
        if (isUtf8Text(type))
            return type;
    }
    for (const QString &type : offered) {
        if (type.startsWith(QLatin1String("image/")))
            return type;
    }
    return offered.first();
}

} // namespace quillstead
