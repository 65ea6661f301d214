#include "platform/Desktop/DisplayAvailability.h"
#include "tests/support/TempFixtures.h"

#include <QLocalServer>
#include <gtest/gtest.h>

#include <optional>

using namespace quillstead;

namespace {

// Sets or unsets one environment variable for the scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedEnv() { set(m_was); }

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char *m_name;
    std::optional<QByteArray> m_was;
};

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

} // namespace
