#include "platform/Desktop/UrlOpener.h"

#include "platform/Desktop/DesktopProgram.h"

namespace quillstead {

QCoro::Task<UrlOpener::Outcome> UrlOpener::open(QUrl url, std::chrono::milliseconds limit)
{
    return open(std::move(url), limit, QStringLiteral("xdg-open"));
}

QCoro::Task<UrlOpener::Outcome> UrlOpener::open(QUrl url, std::chrono::milliseconds limit, QString program)
{
    // Named, not a temporary in the awaited call: GCC 12 cannot place it in the frame.
    QStringList arguments{url.toString(QUrl::FullyEncoded)};
    QCoro::Task<ProgramRun> running
        = DesktopProgram::run(std::move(program), std::move(arguments), limit, DesktopProgram::WhenSilent::keepRunning);
    const ProgramRun run = co_await std::move(running);
    switch (run.kind) {
    case ProgramRun::Kind::finished:
        co_return run.exitCode == 0 ? Outcome::opened : Outcome::failed;
    case ProgramRun::Kind::missing:
    case ProgramRun::Kind::failedToStart:
        co_return Outcome::missing;
    case ProgramRun::Kind::crashed:
        co_return Outcome::failed;
    case ProgramRun::Kind::silent:
        co_return Outcome::silent;
    }
    co_return Outcome::failed;
}

} // namespace quillstead
