/*
 * Checks which keyring program is chosen for a desktop: first the rule alone, given a desktop name
 * and two installed flags, then the lookup that takes those facts from the environment. For the
 * lookup, a temporary folder stands in for the system, with PATH and XDG_DATA_DIRS pointing into
 * it. A test installs a program there by writing a small file.
 */
#include "platform/Keychain/KeyringTool.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A program of the other desktop looks after another keyring: naming it would send the person to the
// wrong place, so the strip says "your keyring" instead.
TEST(KeyringToolRules, TheDesktopsOwnProgramIsNamedOnlyWhereItIsInstalled)
{
    struct Row
    {
        const char *name;
        const char *desktop;
        bool passwordsAndKeys;
        bool kdeWalletManager;
        KeyringTool named;
    };
    // With both programs installed the desktop's name decides: "ubuntu:GNOME" gives
    // passwordsAndKeys, "KDE" gives kdeWalletManager and "sway" gives none.
    const Row rows[] = {
        {"GNOME with Passwords and Keys", "GNOME", true, false, KeyringTool::passwordsAndKeys},
        {"Ubuntu's desktop names GNOME second", "ubuntu:GNOME", true, true, KeyringTool::passwordsAndKeys},
        {"GNOME without it: the KDE one is for another keyring", "GNOME", false, true, KeyringTool::none},
        {"Xfce keeps GNOME Keyring", "XFCE", true, false, KeyringTool::passwordsAndKeys},
        {"KDE with its wallet manager", "KDE", true, true, KeyringTool::kdeWalletManager},
        {"KDE without it", "KDE", true, false, KeyringTool::none},
        {"an unknown desktop with one of them", "sway", false, true, KeyringTool::kdeWalletManager},
        {"an unknown desktop with both: either may be the keyring", "sway", true, true, KeyringTool::none},
        {"no desktop named, nothing installed", "", false, false, KeyringTool::none},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(
            KeyringToolRules::choose(QString::fromLatin1(row.desktop), row.passwordsAndKeys, row.kdeWalletManager),
            row.named)
            << row.name;
    }
}

// A desktop of the test's own: its name, and a PATH and application folders that hold only what the
// test installs.
class ScopedDesktop
{
public:
    explicit ScopedDesktop(const QByteArray &desktop)
        : m_desktop("XDG_CURRENT_DESKTOP", desktop)
        , m_path("PATH", folder.filePath(QStringLiteral("bin")).toUtf8())
        , m_dataDirs("XDG_DATA_DIRS", folder.filePath(QStringLiteral("share")).toUtf8())
    {
        // Both folders start out empty, the state that the check with nothing installed relies on.
        QDir(folder.path()).mkpath(QStringLiteral("bin"));
        QDir(folder.path()).mkpath(QStringLiteral("share/applications"));
    }

    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs the void return type.
    void installProgram(const QString &name)
    {
        QFile file(folder.filePath(QStringLiteral("bin/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // A search of PATH passes over files that cannot be executed, so the owner's execute bit
        // has to be set.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void installDesktopFile(const QString &name)
    {
        QFile file(folder.filePath(QStringLiteral("share/applications/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QFile flushes and closes at the end of its scope, so the entry can be found once this
        // returns.
        file.write("[Desktop Entry]\nType=Application\n");
    }

    test::TempDir folder; // first: the variables point into it

private:
    test::ScopedEnv m_desktop;
    test::ScopedEnv m_path;
    test::ScopedEnv m_dataDirs;
};

// Each desktop has a block of its own, so the first is gone before the second sets the same
// variables.
TEST(KeyringTools, AProgramIsFoundOnThePathOrByItsApplicationEntry)
{
    {
        ScopedDesktop gnome("GNOME");
        EXPECT_EQ(KeyringTools::installed(), KeyringTool::none) << "nothing installed";
        // The answer changes after the install within one process, so installed() has to look
        // again and not keep its first result.
        gnome.installProgram(QStringLiteral("seahorse"));
        EXPECT_EQ(KeyringTools::installed(), KeyringTool::passwordsAndKeys);
    }
    {
        ScopedDesktop kde("KDE");
        // No program is put on PATH here: the application entry alone has to be enough.
        kde.installDesktopFile(QStringLiteral("org.kde.kwalletmanager5.desktop"));
        EXPECT_EQ(KeyringTools::installed(), KeyringTool::kdeWalletManager);
    }
}

} // namespace
