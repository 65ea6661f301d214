#include "platform/Desktop/DisplayAvailability.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFixtures.h"

#include <QLocalServer>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

using namespace quillstead;

namespace {

using test::ScopedEnv;

TEST(DisplayAvailability, ADisplayCountsOnlyWhenItAnswers)
{
    test::TempDir runtime;
    QLocalServer compositor; // stands in for a Wayland compositor's socket
    ASSERT_TRUE(compositor.listen(runtime.filePath(QStringLiteral("wayland-test"))));

    struct Row
    {
        const char *name;
        std::optional<QByteArray> qpa, x11, wayland;
        const char *message; // a part of the message, or none when the display is available
    };
    const std::vector<Row> rows = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"an X display that does not exist", std::nullopt, ":987", std::nullopt, "no display answers at DISPLAY=:987"},
        {"a Wayland socket that does not exist", std::nullopt, std::nullopt, "wayland-gone",
         "no display answers at WAYLAND_DISPLAY=wayland-gone"},
        {"neither answers", std::nullopt, ":987", "wayland-gone",
         "no display answers at DISPLAY=:987 or WAYLAND_DISPLAY=wayland-gone"},
        {"a Wayland socket that accepts", std::nullopt, ":987", "wayland-test", nullptr},
        {"a chosen platform plugin", "offscreen", ":987", std::nullopt, nullptr},
    };
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    for (const Row &row : rows) {
        ScopedEnv qpa("QT_QPA_PLATFORM", row.qpa);
        ScopedEnv x11("DISPLAY", row.x11);
        ScopedEnv wayland("WAYLAND_DISPLAY", row.wayland);
        const QString message = DisplayAvailability::missingDisplayMessage();
        if (row.message) {
            EXPECT_TRUE(message.contains(QLatin1String(row.message))) << row.name << ": " << message.toStdString();
        } else {
            EXPECT_TRUE(message.isEmpty()) << row.name << ": " << message.toStdString();
        }
    }
}

#ifdef QUILLSTEAD_HAVE_X11
// A server that takes the connection and closes it unanswered, as one refusing our credentials does.
// It listens where the X library looks first on Linux, the abstract socket of a display number no
// one uses, so it needs no rights on the system's socket folder.
TEST(DisplayAvailability, AnXServerThatHangsUpIsNoDisplay)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    int display = 4700;
    for (; display < 4800; ++display) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(display);
        std::memcpy(address.sun_path + 1, name.constData(), name.size()); // sun_path[0] = 0: abstract
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(server, reinterpret_cast<const sockaddr *>(&address), length) == 0)
            break;
    }
    ASSERT_LT(display, 4800) << "no free display number";
    ASSERT_EQ(::listen(server, 1), 0);
    std::thread hangUp([server] {
        const int client = ::accept(server, nullptr, nullptr);
        if (client >= 0)
            ::close(client);
    });
    ScopedEnv qpa("QT_QPA_PLATFORM", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv x11("DISPLAY", ":" + QByteArray::number(display));
    const QString message = DisplayAvailability::missingDisplayMessage();
    ::shutdown(server, SHUT_RDWR); // ends the accept should nothing have connected
    hangUp.join();
    ::close(server);
    EXPECT_TRUE(message.contains(QLatin1String("no display answers at DISPLAY=:"))) << message.toStdString();
}

TEST(DisplayAvailabilityUnderX11, APrivateServerAnswers)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "needs an X server: runs on a private virtual one (scripts/keys-xvfb)";
    ScopedEnv qpa("QT_QPA_PLATFORM", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_TRUE(DisplayAvailability::missingDisplayMessage().isEmpty());
}
#endif

} // namespace
