/*
 * Checks which hold keys are reported as out of reach, and for what reason. The first test derives
 * the KDE flag from the desktop's list of names; the second builds its desktops by hand, so that
 * key source, KDE flag and layout flag can be combined freely.
 */
#include "platform/Input/HoldKeyReach.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = GlobalKeySource::Kind;
using Why = HoldKeyReach::Why;

TEST(HoldKeyReach, TheDesktopIsKdeWhereItsListNamesIt)
{
    EXPECT_TRUE(HoldKeyReach::desktopOf(Kind::portal, QStringLiteral("KDE"), false).kde);
    // Names are split at the colon and compared whole, without case. A search for the letters
    // alone would also accept `KDE-ish` below.
    EXPECT_TRUE(HoldKeyReach::desktopOf(Kind::portal, QStringLiteral("ubuntu:kde"), false).kde);
    EXPECT_FALSE(HoldKeyReach::desktopOf(Kind::portal, QStringLiteral("GNOME"), false).kde);
    EXPECT_FALSE(HoldKeyReach::desktopOf(Kind::portal, QStringLiteral("KDE-ish"), false).kde);
}

TEST(HoldKeyReach, KeysTheDesktopTakesAndNeverDelivers)
{
    // In order: the key source, whether the desktop is KDE, whether Right Alt is AltGr.
    const HoldKeyReach::Desktop kde{Kind::portal, true, false};
    const HoldKeyReach::Desktop kdeGerman{Kind::portal, true, true};
    const HoldKeyReach::Desktop gnome{Kind::portal, false, false};
    const HoldKeyReach::Desktop x11{Kind::x11, true, false};
    const HoldKeyReach::Desktop x11German{Kind::x11, false, true};
    // Both flags are set, so Kind::none alone has to silence the reasons.
    const HoldKeyReach::Desktop noKeys{Kind::none, true, true};
    // Super alone is lost just where the portal and KDE meet, so the rows change one of the two at
    // a time. The AltGr reason follows the layout and holds for the portal and X11 alike.
    const struct
    {
        const char *name;
        KeyChord chord;
        HoldKeyReach::Desktop desktop;
        std::optional<Why> why;
    } rows[] = {
        {"Right Super alone under KDE", {XKB_KEY_Super_R, {}}, kde, Why::superAloneOnKde},
        {"Left Super alone under KDE", {XKB_KEY_Super_L, {}}, kde, Why::superAloneOnKde},
        {"a combo with Super under KDE", {XKB_KEY_F5, {KeyModifiers::super}}, kde, std::nullopt},
        {"Right Super on X11 under a KDE session", {XKB_KEY_Super_R, {}}, x11, std::nullopt},
        {"Right Super under another desktop's portal", {XKB_KEY_Super_R, {}}, gnome, std::nullopt},
        {"Right Alt on a US layout", {XKB_KEY_Alt_R, {}}, kde, std::nullopt},
        {"Right Alt on an AltGr layout under KDE", {XKB_KEY_Alt_R, {}}, kdeGerman, Why::rightAltIsAltGr},
        {"Right Alt on an AltGr layout on X11", {XKB_KEY_Alt_R, {}}, x11German, Why::rightAltIsAltGr},
        {"Left Alt on an AltGr layout", {XKB_KEY_Alt_L, {}}, kdeGerman, std::nullopt},
        {"a function key anywhere", {XKB_KEY_F8, {}}, kdeGerman, std::nullopt},
        {"no global keys at all: nothing to single out", {XKB_KEY_Alt_R, {}}, noKeys, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(HoldKeyReach::unreachable(row.chord, row.desktop), row.why) << row.name;
}

} // namespace
} // namespace quillstead
