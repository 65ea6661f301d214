/*
 * Runs the URL opener and the scheme handler lookup against small shell scripts that stand in for
 * the desktop's helper programs. Each script fixes what a helper prints, how it exits or whether
 * it stays running, and the tests check the answer derived from that. The calls return coroutine
 * tasks, so resultOf drives the event loop until a task has finished. A manual clock lets the time
 * limits pass without real waiting.
 */
#include "platform/Desktop/UrlOpener.h"
#include "platform/Desktop/UrlSchemeHandler.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

#include <signal.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using Outcome = UrlOpener::Outcome;

// A desktop helper played by a shell script in a temporary folder.
QString script(const test::TempDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + '\n');
    // Closing writes out the buffered text and lets go of the file; Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The task's result once it is done, driving the event loop; the manual clock moves only when told,
// once the program has started its wait and `ready` holds.
template <typename T>
std::optional<T> resultOf(
    QCoro::Task<T> task, test::ManualClock *clock = nullptr, std::chrono::milliseconds advance = 0ms,
    std::function<bool()> ready = [] { return true; })
{
    std::optional<T> result;
    // The task is a parameter, not a capture, so it is moved into the coroutine's own frame and
    // stays alive while the coroutine is suspended.
    auto collect = [](QCoro::Task<T> running, std::optional<T> &into) -> QCoro::Task<void> {
        into = co_await std::move(running);
    };
    detach(collect(std::move(task), result), "UrlOpenerTest.collect");
    if (clock) {
        // A task that finishes without ever sleeping ends this wait too, through its result.
        test::processEventsUntil([&] { return (clock->pendingSleeps() > 0 && ready()) || result.has_value(); });
        clock->advance(advance);
    }
    test::processEventsUntil([&] { return result.has_value(); });
    // Still empty if the task never finished, which compares unequal to every expected outcome.
    return result;
}

TEST(UrlOpener, TellsWhetherThePageOpened)
{
    test::ScopedManualClock time;
    test::TempDir dir;
    const QUrl page(QStringLiteral("https://id.example/launch?state=a%20b&nonce=n"));
    const QString received = dir.filePath(QStringLiteral("received"));
    struct Row
    {
        const char *name;
        QString program;
        Outcome outcome;
    };
    // The script prints through '%s', so the %20 in the address is not taken as a format and no
    // newline is added; the file can then be compared byte for byte.
    const Row rows[] = {
        {"opened", script(dir, "opens", "printf '%s' \"$1\" > " + received.toUtf8()), Outcome::opened},
        {"no browser: the opener's exit status 3",
         script(dir, "no-method", "echo 'xdg-open: no method available for opening' >&2; exit 3"), Outcome::failed},
        {"no opener at all", dir.filePath(QStringLiteral("absent")), Outcome::missing},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(resultOf(UrlOpener::open(page, UrlOpener::answerLimit, row.program)), row.outcome);
    }
    QFile given(received);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    EXPECT_EQ(given.readAll(), page.toEncoded());
}

// An opener that stays with its browser says nothing: past the limit the page counts as not shown,
// and the opener is left running (it may be showing the page).
TEST(UrlOpener, AnOpenerSilentPastTheLimitIsLeftRunning)
{
    test::ScopedManualClock time;
    test::TempDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // The shell writes its own process id and exec keeps that id, so the file names the sleeping
    // process itself.
    const QString stays = script(dir, "stays", "echo $$ > " + pidFile.toUtf8() + "; exec sleep 30");
    // The limit and the advance are both 5s, so one step reaches the limit. Waiting for a
    // non-empty file matters because the redirection creates it before the id is written.
    EXPECT_EQ(resultOf(UrlOpener::open(QUrl(QStringLiteral("https://id.example/")), 5s, stays), &time.clock, 5s,
                       [&] { return QFile(pidFile).size() > 0; }),
              Outcome::silent);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    // Unreadable text converts to 0, and kill with 0 would signal the test's own process group.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only checks that the process exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "the opener was stopped";
    ::kill(pid, SIGTERM);
}

TEST(UrlSchemeHandler, AsksTheMimeAssociationsWithoutWaiting)
{
    test::ScopedManualClock time;
    test::TempDir dir;
    // Answers only the exact query expected; other arguments exit with 5 and print no handler.
    const QString answers = script(dir, "xdg-mime",
                                   "[ \"$1 $2 $3\" = 'query default x-scheme-handler/quillstead' ] || exit 5\n"
                                   "echo com.quillstead.Quillstead.desktop");
    const auto handler = resultOf(UrlSchemeHandler::lookup(QStringLiteral("quillstead"), answers));
    // The outer optional says that the task finished, the inner one that a handler was found.
    ASSERT_TRUE(handler && *handler);
    EXPECT_EQ((*handler)->desktopId, UrlSchemeHandler::ownDesktopId);

    struct Row
    {
        const char *name;
        QString program;
    };
    // The first row succeeds but prints nothing, so an empty answer must also count as no handler.
    const Row rows[] = {
        {"none registered", script(dir, "none", "exit 0")},
        {"it fails", script(dir, "fails", "exit 4")},
        {"it is missing", dir.filePath(QStringLiteral("absent"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto none = resultOf(UrlSchemeHandler::lookup(QStringLiteral("quillstead"), row.program));
        ASSERT_TRUE(none);
        EXPECT_FALSE(*none);
    }

    // Silent past its limit: none, and it is stopped.
    const auto silent
        = resultOf(UrlSchemeHandler::lookup(QStringLiteral("quillstead"), script(dir, "hangs", "exec sleep 30")),
                   &time.clock, UrlSchemeHandler::answerLimit);
    ASSERT_TRUE(silent);
    EXPECT_FALSE(*silent);
}

} // namespace
} // namespace quillstead
