/*
 * Checks that a recording's file lives exactly as long as its owner, by moving and assigning
 * owners and looking at the disk after each step.
 */
#include "core/Services/Audio/OwnedRecording.h"

#include "tests/support/TempFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <utility>

using namespace quillstead;

namespace {

// Creates the file for real, since the tests judge ownership by whether it still exists.
QString recorded(const test::TempDir &folder, const char *name)
{
    const QString path = folder.path() + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("RIFF");
    return path;
}

} // namespace

TEST(OwnedRecording, TheFileGoesWithItsLastOwnerNeverWithOneItMovedFrom)
{
    test::TempDir folder;
    const QString path = recorded(folder, "turn.wav");
    {
        OwnedRecording taken;
        {
            OwnedRecording first(path);
            taken = std::move(first);
        }
        EXPECT_TRUE(QFile::exists(path)) << "the owner it moved from deletes nothing";
        OwnedRecording moved(std::move(taken));
        EXPECT_EQ(moved.path(), path);
        // A moved-from owner holds no path, so its destructor has nothing to delete.
        EXPECT_FALSE(taken.path().has_value());
    }
    EXPECT_FALSE(QFile::exists(path));

    const QString older = recorded(folder, "older.wav");
    const QString newer = recorded(folder, "newer.wav");
    OwnedRecording owner(older);
    // The temporary hands newer over and dies at the end of this statement; only older may
    // disappear.
    owner = OwnedRecording(newer);
    EXPECT_FALSE(QFile::exists(older)) << "an owner assigned over lets go of its file";
    EXPECT_TRUE(QFile::exists(newer));

    const OwnedRecording none(std::nullopt); // no audio reached the recorder
    EXPECT_FALSE(none.path().has_value());
}
