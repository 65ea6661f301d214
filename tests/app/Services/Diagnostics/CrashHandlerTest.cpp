/*
 * Crashes a real process and follows its report to the upload. The parent test starts this same
 * binary again, with environment variables that tell the child where to write and how to crash;
 * the child installs the handler and dies. The parent then checks the signal and the one report
 * file, lets a ClientLogger harvest and flush it as the next launch would, and joins the summary
 * from the backend's requests to look for the crashing function's name.
 */
#include "platform/Diagnostics/CrashHandler.h"

#include "app/Services/Diagnostics/ClientLogger.h"
#include "core/Services/Diagnostics/LogStore.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DevBackend.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

// Named at the next launch from the program's own symbol table, as the application's functions are.
extern "C" {

// The pointer itself is volatile, so it is loaded at run time and the compiler cannot act on its
// being null.
int *volatile quillsteadNowhere = nullptr;
volatile int quillsteadNoDepthLimit = -1; // a stop the compiler cannot prove unreachable

// On purpose: the sanitizer must let the write fault instead of reporting it.
__attribute__((noinline, visibility("default"), no_sanitize("null"))) void quillsteadCrashByNullWrite()
{
    *quillsteadNowhere = 42;
}

// Kept out of line and visible, so that it has a frame of its own and a symbol by which the report
// can name it.
__attribute__((noinline, visibility("default"))) void quillsteadCrashByAbort()
{
    std::abort();
}

// Never a tail call: the sum needs each frame's result, so every call keeps its frame.
__attribute__((noinline, visibility("default"))) int quillsteadCrashByStackOverflow(int depth)
{
    // Depth counts up from 0, so the stack ends long before this could match: at 512 bytes or more
    // a call, 8 MiB last for fewer than 16,384 calls.
    if (depth == quillsteadNoDepthLimit)
        return 0;
    // Volatile keeps the array in memory, so each call really uses up stack.
    volatile char room[512];
    room[depth % 512] = char(depth);
    return quillsteadCrashByStackOverflow(depth + 1) + room[(depth + 1) % 512];
}

} // extern "C"

namespace quillstead {
namespace {

// The child is this test binary run again with the crashing test selected and these set.
constexpr char childDirVariable[] = "QUILLSTEAD_CRASH_REPORT_DIR";
constexpr char childWayVariable[] = "QUILLSTEAD_CRASH_WAY";

TEST(CrashHandlerChild, CrashesAsAsked)
{
    // This variable is also the switch: in an ordinary run it is unset and the test skips itself
    // instead of crashing the whole suite.
    const QString dir = QString::fromLocal8Bit(qgetenv(childDirVariable));
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of the crash report test";
    ASSERT_TRUE(CrashHandler::install(dir, QStringLiteral("1.4.2"), QStringLiteral("318")));
    const QByteArray way = qgetenv(childWayVariable);
    if (way == "null-write")
        quillsteadCrashByNullWrite();
    else if (way == "abort")
        quillsteadCrashByAbort();
    else if (way == "stack-overflow")
        std::printf("%d\n", quillsteadCrashByStackOverflow(0));
    // Reached for an unknown way or a crash that did not happen. The child then exits normally,
    // and the parent's check for a crash exit fails.
    FAIL() << "did not crash: " << way.constData();
}

// One way to crash, with what the parent expects to find in the report for it.
struct CrashWay
{
    // Sent to the child as the way to crash and, with the dashes replaced, used as the test's
    // name.
    const char *name;
    const char *function;
    int signal;
    const char *exception;
    // The complete termination line, including the signal number at its end.
    const char *termination;
};

class CrashHandlerTest : public ::testing::TestWithParam<CrashWay>
{
protected:
    void SetUp() override
    {
        LogStore::shared().clear();
        ASSERT_TRUE(contacts.started);
    }

    // The whole summary of one report, put together again from its numbered events.
    QString uploadedSummary(const QString &name)
    {
        QString summary;
        for (const auto &request : contacts.backend.requests()) {
            // Takes the signed-in path alone, so an anonymous upload would leave the summary
            // empty.
            if (request.path != "/v1/client-logs")
                continue;
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
            for (const QJsonValue &value : body.value("events").toArray()) {
                const QJsonObject event = value.toObject();
                const QString text = event.value("event").toString();
                if (event.value("area").toString() != "crash" || !text.startsWith(name))
                    continue;
                const QString rest = text.mid(name.size());
                // Handles both forms: "name: text" for a single event and "name [2/3]: text" for a
                // part. The first "]: " ends the prefix, so a later one in the text does no harm.
                summary += rest.startsWith(": ") ? rest.mid(2) : rest.mid(rest.indexOf("]: ") + 3);
            }
        }
        return summary;
    }

    test::ScopedAppPaths paths;
    test::ScopedTempDefaults defaults;
    test::ScopedContactsBackend contacts; // version 1.4.2 (318), as the child writes
};

TEST_P(CrashHandlerTest, TheNextLaunchUploadsTheReportNamingTheCrashingFunction)
{
    const CrashWay &way = GetParam();
    // Lies under this test's temporary paths, and the child is given it explicitly, so the report
    // lands where the logger below looks.
    const QString reportsDir = ClientLogger::diagnosticReportsDir();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childDirVariable), reportsDir);
    environment.insert(QString::fromLatin1(childWayVariable), QString::fromLatin1(way.name));
    // Under AddressSanitizer the fatal signals must reach the handler under test, not the sanitizer's.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS"))
            + QStringLiteral(":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"));
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] {
        const rlimit noCore{0, 0}; // the crash is on purpose: no core file for it
        // Resource limits survive the exec, so this holds for the test binary that the child
        // becomes.
        setrlimit(RLIMIT_CORE, &noCore);
    });
    // The filter keeps the child to the one crashing test; without it the child would run this
    // test too and start children of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CrashHandlerChild.CrashesAsAsked")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().constData();
    // For a process that a signal ended, this is the signal's number. The handler must therefore
    // write its report and still let the signal kill the process.
    EXPECT_EQ(child.exitCode(), way.signal) << "the child must still end by its own signal";

    // Hidden files are listed too, so a leftover working file beside the report would also fail
    // the count.
    const QStringList files = QDir(reportsDir).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << qPrintable(files.join(", "));
    const QString name = files.front();
    EXPECT_TRUE(QRegularExpression(R"(^Quillstead-\d{4}-\d\d-\d\d-\d{6}\.ips$)").match(name).hasMatch())
        << qPrintable(name);

    // Must exist before the flush: signed out, the logger would not use the path that
    // uploadedSummary() reads.
    test::FakeSignInAccess signIn;
    ClientLogger nextLaunch;
    QCoro::waitFor(nextLaunch.harvestCrashReports());
    QCoro::waitFor(nextLaunch.flush());

    const QString summary = uploadedSummary(name);
    const QStringList lines = summary.split('\n');
    // Stops here when the summary is too short, since the checks below index into its lines.
    ASSERT_GE(lines.size(), 5) << qPrintable(summary);
    EXPECT_TRUE(lines[0].startsWith("Quillstead 1.4.2 crashed at ")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("exception: %1 (%1)").arg(way.exception))) << qPrintable(lines[1]);
    EXPECT_EQ(lines[2], QString::fromLatin1(way.termination));
    EXPECT_EQ(lines[3], "faulting thread 0:");
    // Matches a frame such as "3 <binary> +0x1a2b quillsteadCrashByAbort + 17". The binary's name
    // is escaped because it may hold characters with a meaning in a pattern.
    const QRegularExpression namedFrame(
        QStringLiteral(R"(^\d+ %1 \+0x[0-9a-f]+ %2 \+ \d+$)")
            .arg(QRegularExpression::escape(QCoreApplication::applicationFilePath().section('/', -1)),
                 QString::fromLatin1(way.function)));
    bool named = false;
    // Looks through all lines, because the function need not be the top frame: after abort() the C
    // library's own frames lie above it.
    for (const QString &line : lines)
        named = named || namedFrame.match(line).hasMatch();
    EXPECT_TRUE(named) << qPrintable(summary);
}

// A stack overflow also arrives as SIGSEGV, but no handler can run on a stack that is used up, so
// this case passes just when the handler has a separate stack.
INSTANTIATE_TEST_SUITE_P(Ways, CrashHandlerTest,
                         ::testing::Values(CrashWay{"null-write", "quillsteadCrashByNullWrite", SIGSEGV, "SIGSEGV",
                                                    "termination: Segmentation fault: 11"},
                                           CrashWay{"abort", "quillsteadCrashByAbort", SIGABRT, "SIGABRT",
                                                    "termination: Aborted: 6"},
                                           CrashWay{"stack-overflow", "quillsteadCrashByStackOverflow", SIGSEGV,
                                                    "SIGSEGV", "termination: Segmentation fault: 11"}),
                         [](const ::testing::TestParamInfo<CrashWay> &info) {
                             std::string name;
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so "null-write" becomes "null_write".
                             for (const char *c = info.param.name; *c; ++c)
                                 name += *c == '-' ? '_' : *c;
                             return name;
                         });

} // namespace
} // namespace quillstead
