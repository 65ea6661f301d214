/*
 * Checks how a GlobalKeysState becomes what a person reads: an optional notice with title and
 * body, a report line, a status line, and the hint given instead of an instruction to hold a key.
 * The table tests build states by hand and pass them to the GlobalKeysRules functions, so they
 * need no desktop; the last test only asks the key source classes which kind they are. Notices are
 * compared mostly with the GlobalKeysCopy texts, while report, status and hint lines are spelled
 * out, so rewording one of those means editing its row here as well.
 */
#include "app/Services/Account/GlobalKeysState.h"

#include "platform/Input/PortalGlobalKeySource.h"
#include "platform/Input/X11GlobalKeySource.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Availability = GlobalKeysState::Availability;
using Source = GlobalKeysState::Source;
namespace Copy = GlobalKeysCopy;

// The desktop name is read as a colon-separated list whose entries are compared whole and without
// regard to case. "ubuntu:GNOME" has the entry GNOME and gets the extra sentence;
// "GNOME-Flashback" is a single entry that merely begins that way and gets the general body. In
// these rows the desktop matters only for Availability::none: a refusal reads the same on GNOME
// and KDE.
TEST(GlobalKeysRules, EachAvailabilityOnEachDesktopReadsAsItself)
{
    // On GNOME one more sentence follows the general body, joined by a single space; both the
    // order and the space are part of what is expected.
    const QString noneOnGnome = Copy::noneBody + QStringLiteral(" ") + Copy::gnomeLater;
    const struct
    {
        const char *name;
        Availability availability;
        const char *desktop;
        // An empty optional stands for no notice at all, which is what a working source and one
        // still waiting for its answer must give.
        std::optional<QString> title;
        std::optional<QString> body;
    } rows[] = {
        {"serving", Availability::available, "KDE", {}, {}},
        {"still asking", Availability::unknown, "GNOME", {}, {}},
        {"no keys on a wlroots desktop", Availability::none, "sway", Copy::noneTitle, Copy::noneBody},
        {"no keys, no desktop named", Availability::none, "", Copy::noneTitle, Copy::noneBody},
        {"no keys on GNOME", Availability::none, "GNOME", Copy::noneTitle, noneOnGnome},
        {"no keys on Ubuntu's GNOME", Availability::none, "ubuntu:GNOME", Copy::noneTitle, noneOnGnome},
        {"no keys on GNOME Classic", Availability::none, "GNOME-Classic:GNOME", Copy::noneTitle, noneOnGnome},
        {"lower-case GNOME", Availability::none, "gnome", Copy::noneTitle, noneOnGnome},
        {"a name that only contains GNOME", Availability::none, "GNOME-Flashback", Copy::noneTitle, Copy::noneBody},
        {"refused on GNOME", Availability::declined, "GNOME", Copy::declinedTitle, Copy::declinedBody},
        {"refused on KDE", Availability::declined, "KDE", Copy::declinedTitle, Copy::declinedBody},
        {"taken without a key", Availability::unassigned, "KDE", Copy::unassignedTitle, Copy::unassignedBody},
    };
    for (const auto &row : rows) {
        // The fourth member of the state, the list of unreachable keys, is left out and so is
        // empty; a bound key that never fires has its own test below.
        const auto notice
            = GlobalKeysRules::notice({Source::portal, row.availability, QString::fromLatin1(row.desktop)});
        // The notice is turned into an optional title before comparing, so a missing notice fails
        // the row by name instead of being dereferenced.
        EXPECT_EQ(notice ? std::optional(notice->title) : std::nullopt, row.title) << row.name;
        EXPECT_EQ(notice ? std::optional(notice->body) : std::nullopt, row.body) << row.name;
    }
}

// Guards the wording rather than the logic. The checks look for fragments, so a text may be
// rephrased as long as it still points to the place where the person can act.
TEST(GlobalKeysRules, TheTextsSayWhereToGoInTheAppsVoice)
{
    EXPECT_TRUE(Copy::noneBody.contains(QLatin1String("doesn't let applications use hotkeys")));
    EXPECT_TRUE(Copy::noneBody.contains(QLatin1String("microphone button"))) << "a way on without hotkeys";
    EXPECT_TRUE(Copy::declinedBody.contains(QLatin1String("Shortcuts settings")));
    // Only the first twelve characters of the title are compared, so a body that opens like the
    // title fails even when it goes on differently.
    EXPECT_FALSE(Copy::declinedBody.startsWith(Copy::declinedTitle.left(12))) << "the body does not repeat the title";
    EXPECT_TRUE(Copy::unassignedBody.contains(QLatin1String("Shortcuts settings")));
    // No raw enumeration names and no other system's places in what a person reads.
    const QString raw[] = {QStringLiteral("unassigned"), QStringLiteral("declined"), QStringLiteral("unknown"),
                           QStringLiteral("System Settings"), QStringLiteral("portal")};
    // A text is checked only if it is named in this list, so a new one has to be added by hand.
    // The search ignores case and matches inside words: "Portal" at the start of a sentence would
    // fail too.
    for (const QString &text : {Copy::noneTitle, Copy::noneBody, Copy::gnomeLater, Copy::declinedTitle,
                                Copy::declinedBody, Copy::unassignedTitle, Copy::unassignedBody}) {
        for (const QString &word : raw)
            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << text.toStdString();
    }
}

// The line is built from the source and the availability alone, so the desktop stays empty here.
// Both parts are worded for people: declined comes out as "Refused" and unassigned as "Taken by
// the desktop without a key".
TEST(GlobalKeysRules, TheReportLineNamesTheSourceAndItsState)
{
    const struct
    {
        Source source;
        Availability availability;
        const char *line;
    } rows[] = {
        {Source::x11, Availability::available, "Global keys: X11 — Available"},
        {Source::x11, Availability::none, "Global keys: X11 — Not offered by this desktop"},
        {Source::portal, Availability::unknown, "Global keys: Desktop portal — Still asking the desktop"},
        {Source::portal, Availability::unassigned, "Global keys: Desktop portal — Taken by the desktop without a key"},
        {Source::portal, Availability::declined, "Global keys: Desktop portal — Refused"},
        {Source::none, Availability::none, "Global keys: No key source — Not offered by this desktop"},
    };
    // The expected lines hold a dash outside ASCII, so they are decoded as UTF-8; read as Latin-1,
    // its three bytes would become three characters and no row would match.
    for (const auto &row : rows)
        EXPECT_EQ(GlobalKeysRules::reportLine({row.source, row.availability, {}}), QString::fromUtf8(row.line))
            << row.line;
}

// A bound key that never fires outranks both available and unknown, but not a refusal: with the
// hotkeys declined, naming one key would distract from the real obstacle. One key is named in the
// title and takes "fires"; two share a general title, are joined by "and" and take "fire".
TEST(GlobalKeysRules, ABoundKeyTheDesktopNeverDeliversIsSaidPlainlyNotAvailable)
{
    using Why = HoldKeyReach::Why;
    const GlobalKeysState::UnreachableKey super{QStringLiteral("Right Super"), Why::superAloneOnKde};
    const GlobalKeysState::UnreachableKey altGr{QStringLiteral("Right Alt"), Why::rightAltIsAltGr};
    // The body has one sentence for each unreachable key, in the order of the list, and then the
    // advice to pick another. That advice comes once at the end even when two keys are listed, as
    // bothBody shows.
    const QString superBody = Copy::superAloneOnKdeBody.arg(super.name) + u' ' + Copy::pickAnother;
    const QString bothBody = Copy::superAloneOnKdeBody.arg(super.name) + u' '
        + Copy::rightAltIsAltGrBody.arg(altGr.name) + u' ' + Copy::pickAnother;
    const struct
    {
        const char *name;
        Availability availability;
        std::vector<GlobalKeysState::UnreachableKey> unreachable;
        std::optional<QString> title;
        std::optional<QString> body;
        const char *line;
    } rows[] = {
        {"every key reaches Ondi", Availability::available, {}, {}, {}, "Desktop portal — Available"},
        {"Super alone under KDE",
         Availability::available,
         {super},
         QStringLiteral("Right Super can't reach Ondi here"),
         superBody,
         "Desktop portal — Right Super never fires here"},
        {"both keys, before the desktop answered",
         Availability::unknown,
         {super, altGr},
         Copy::unreachableKeysTitle,
         bothBody,
         "Desktop portal — Right Super and Right Alt never fire here"},
        {"refused: the refusal is what matters",
         Availability::declined,
         {super},
         Copy::declinedTitle,
         Copy::declinedBody,
         "Desktop portal — Refused"},
    };
    for (const auto &row : rows) {
        // KDE is the desktop in each row, yet the reason comes from the Why stored with the key:
        // the rules word a verdict that was reached before and handed to them.
        const GlobalKeysState state{Source::portal, row.availability, QStringLiteral("KDE"), row.unreachable};
        const auto notice = GlobalKeysRules::notice(state);
        EXPECT_EQ(notice ? std::optional(notice->title) : std::nullopt, row.title) << row.name;
        EXPECT_EQ(notice ? std::optional(notice->body) : std::nullopt, row.body) << row.name;
        // The status line is the report line without its "Global keys: " prefix: the same refusal
        // reads "Global keys: Desktop portal — Refused" there and "Desktop portal — Refused" here.
        EXPECT_EQ(GlobalKeysRules::statusLine(state), QString::fromUtf8(row.line)) << row.name;
    }
}

// What a screen that would tell the person to hold a key says instead: nothing while it reaches Ondi,
// and otherwise the fault with the way on that fits it. Another key is no help where the desktop
// serves none; without hotkeys, the microphone button is named only where one is at hand.
TEST(GlobalKeysRules, AKeyThatCannotReachOndiIsSaidWithTheWayOnThatFits)
{
    using Why = HoldKeyReach::Why;
    using Microphone = GlobalKeysRules::Microphone;
    // The one key the questions are about. reach() takes it beside the state because the state may
    // list other keys: with only Right Super unreachable, Right Alt still reaches.
    const QString key = QStringLiteral("Right Alt");
    const std::vector<GlobalKeysState::UnreachableKey> altGr{{key, Why::rightAltIsAltGr}};
    const struct
    {
        const char *name;
        Availability availability;
        std::vector<GlobalKeysState::UnreachableKey> unreachable;
        KeyReach reach;
        // The hint where the microphone button is on the same screen; the next column is the hint
        // where it is not. Only the row without hotkeys differs between the two, losing the part
        // after the dash.
        const char *atHand;
        const char *away; // none: as at hand
    } rows[] = {
        {"reaching", Availability::available, {}, KeyReach::reaches, "", nullptr},
        {"another key never fires",
         Availability::available,
         {{QStringLiteral("Right Super"), Why::superAloneOnKde}},
         KeyReach::reaches,
         "",
         nullptr},
        {"still asking the desktop", Availability::unknown, {}, KeyReach::reaches, "", nullptr},
        {"the key is AltGr", Availability::available, altGr, KeyReach::keyTaken,
         "Right Alt can't reach Ondi here — pick another in Settings → Hotkeys", nullptr},
        {"the key is AltGr, still asking", Availability::unknown, altGr, KeyReach::keyTaken,
         "Right Alt can't reach Ondi here — pick another in Settings → Hotkeys", nullptr},
        {"no hotkeys on this desktop",
         Availability::none,
         {},
         KeyReach::noHotkeys,
         "Hotkeys can't reach Ondi on this desktop — use the microphone button",
         "Hotkeys can't reach Ondi on this desktop"},
        {"refused",
         Availability::declined,
         {},
         KeyReach::refused,
         "Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings",
         nullptr},
        {"refused, and the key AltGr besides: another key would not help", Availability::declined, altGr,
         KeyReach::refused, "Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings", nullptr},
        {"taken without a key",
         Availability::unassigned,
         {},
         KeyReach::unassigned,
         "Your desktop hasn't set a key for Ondi yet — assign one in its Shortcuts settings",
         nullptr},
    };
    for (const auto &row : rows) {
        const GlobalKeysState state{Source::portal, row.availability, QStringLiteral("KDE"), row.unreachable};
        // The rows fix the order of the checks: a refusal wins over a taken key, a taken key
        // counts even while the desktop has not answered, and an unanswered desktop by itself is
        // no fault.
        const KeyReach reach = GlobalKeysRules::reach(state, key);
        EXPECT_EQ(reach, row.reach) << row.name;
        // The reach just computed goes in rather than the expected one, so a wrong verdict shows
        // up in the text as well, under the same row name.
        EXPECT_EQ(GlobalKeysRules::cannotReach(reach, key, Microphone::atHand), QString::fromUtf8(row.atHand))
            << row.name;
        // A null away column falls back to the other text, which asserts that the hint does not
        // depend on where the microphone button is.
        EXPECT_EQ(GlobalKeysRules::cannotReach(reach, key, Microphone::away),
                  QString::fromUtf8(row.away ? row.away : row.atHand))
            << row.name;
    }
}

// The three sources are only constructed, never installed or given a key, so kind() has to answer
// from a bare object.
TEST(GlobalKeysState, TheSourceIsNamedAfterTheOneThatRuns)
{
    NullGlobalKeySource null;
    EXPECT_EQ(null.kind(), Source::none);
    X11GlobalKeySource x11; // opens no display until installed
    EXPECT_EQ(x11.kind(), Source::x11);
    PortalGlobalKeySource portal; // asks the bus nothing until a key is registered
    EXPECT_EQ(portal.kind(), Source::portal);
}

} // namespace
} // namespace quillstead
