/*
 * Checks that dictation settings survive storage and that an older preset value is folded into the
 * verbatim switch. The table test writes raw values, reopens the file as a second Defaults and
 * builds the settings from that, so parsing, default values and migration are covered together.
 * The second test goes the other way, from setters to stored values.
 */
#include "app/Services/Voice/DictationSettings.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;
namespace K = DictationSettingsKeys;

namespace {

TEST(DictationSettings, ReadsEachSettingAndMigratesThePreset)
{
    const struct
    {
        const char *name;
        // Raw values as they might lie in the file, including unusable ones: a word that is no
        // known model, or text where a switch belongs. These fall back to the default, so "nope"
        // for slack tagging reads as true and not as off.
        std::vector<std::pair<QString, QVariant>> stored;
        bool verbatim, screenContext, slackAutoTag;
        TranscriptionModelPreference speechModel;
    } rows[] = {
        {"nothing stored", {}, false, true, true, TranscriptionModelPreference::automatic},
        {"a verbatim preset",
         {{K::preset, QStringLiteral("verbatim")}},
         true,
         true,
         true,
         TranscriptionModelPreference::automatic},
        {"another preset",
         {{K::preset, QStringLiteral("styled")}},
         false,
         true,
         true,
         TranscriptionModelPreference::automatic},
        {"the verbatim key wins over the preset",
         {{K::verbatim, false}, {K::preset, QStringLiteral("verbatim")}},
         false,
         true,
         true,
         TranscriptionModelPreference::automatic},
        {"an unknown model reads as automatic",
         {{K::speechModel, QStringLiteral("turbo")}},
         false,
         true,
         true,
         TranscriptionModelPreference::automatic},
        {"a stored model",
         {{K::speechModel, QStringLiteral("fast")}},
         false,
         true,
         true,
         TranscriptionModelPreference::fast},
        {"slack tagging stored as a string",
         {{K::slackAutoTag, QStringLiteral("nope")}},
         false,
         true,
         true,
         TranscriptionModelPreference::automatic},
        {"switches stored off",
         {{K::slackAutoTag, false}, {K::screenContext, false}},
         false,
         false,
         false,
         TranscriptionModelPreference::automatic},
    };
    for (const auto &row : rows) {
        // A fresh store per row, since the migration changes what is stored and would otherwise
        // affect the next row.
        test::ScopedTempDefaults temp;
        for (const auto &[key, value] : row.stored)
            temp.store().set(key, value);
        // Read back from the file, as the next start would.
        temp.store().sync();
        Defaults reread(temp.iniPath());
        // Building the object performs the migration as well as the reading, which is why the two
        // checks on reread further down must come after it.
        const DictationSettings settings(reread);
        EXPECT_EQ(settings.verbatim(), row.verbatim) << row.name;
        EXPECT_EQ(settings.screenContext(), row.screenContext) << row.name;
        EXPECT_EQ(settings.slackAutoTag(), row.slackAutoTag) << row.name;
        EXPECT_EQ(settings.speechModel(), row.speechModel) << row.name;
        // Looks at the store instead of the object: with preset "verbatim" and no switch stored,
        // the key itself must now hold true.
        EXPECT_EQ(reread.boolean(K::verbatim), row.verbatim) << row.name << ": the migrated switch is written";
        // The old key goes even where it was overruled. Were it kept, there would be two sources
        // for one setting.
        EXPECT_FALSE(reread.contains(K::preset)) << row.name;
    }
}

// The four setters each move a value away from its default, so a setter that did not write would
// show up as the default in the second object. No sync is called in between.
TEST(DictationSettings, ChangesAreWrittenAtOnce)
{
    test::ScopedTempDefaults temp;
    DictationSettings settings(temp.store());
    settings.setVerbatim(true);
    settings.setScreenContext(false);
    settings.setSlackAutoTag(false);
    settings.setSpeechModel(TranscriptionModelPreference::accurate);
    const DictationSettings next(temp.store());
    EXPECT_TRUE(next.verbatim());
    EXPECT_FALSE(next.screenContext());
    EXPECT_FALSE(next.slackAutoTag());
    EXPECT_EQ(next.speechModel(), TranscriptionModelPreference::accurate);
    // The model is stored by name. This spelling has to stay readable, because an unknown name
    // silently becomes automatic.
    EXPECT_EQ(temp.store().string(K::speechModel), QStringLiteral("accurate"));
}

} // namespace
