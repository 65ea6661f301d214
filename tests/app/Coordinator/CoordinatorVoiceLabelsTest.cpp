/*
 * Checks the voice object that fills an empty CoordinatorServices: its labels come from the shared
 * HotkeyBinding. The test installs a binding of its own over temporary defaults, reads both
 * labels, rebinds both keys and compares what the two callbacks received.
 */
#include "app/Coordinator/CoordinatorServices.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;

// Until the voice services are built, the coordinator's stand-in names the bound keys and follows
// their changes.
TEST(CoordinatorVoiceLabels, TheStandInNamesTheBoundKeysAndFollowsTheirChanges)
{
    // Taken before the binding exists, so the wait at the end is for a return to this count, not
    // to zero, and tasks already running do not hold it up.
    const int detachedBefore = detachedTasksRunning();
    test::ScopedTempDefaults temp;
    // Stored before the binding is constructed on the same defaults; it is the value behind the F5
    // label expected below.
    temp.store().set(HotkeyBinding::dictationDefaultsKey, 96);
    UserSettingsStore settings(temp.store());
    HotkeyBinding binding(temp.store(), settings);
    SharedInstance<HotkeyBinding>::ScopedOverride installed(&binding);

    CoordinatorServices services;
    services.withNullsForMissing();
    VoiceServices &voice = *services.voice;
    EXPECT_EQ(voice.assistantKeyLabel(), QStringLiteral("Right Alt"));
    EXPECT_EQ(voice.dictationKeyLabel(), QStringLiteral("F5"));

    std::vector<QString> assistantKeyLabels, dictationLabels;
    voice.onAssistantKeyLabelChanged = [&](const QString &label) { assistantKeyLabels.push_back(label); };
    voice.onDictationKeyLabelChanged = [&](const QString &label) { dictationLabels.push_back(label); };
    binding.update({XKB_KEY_k, {KeyModifiers::shift | KeyModifiers::super}});
    binding.updateDictation({XKB_KEY_Super_R});
    binding.updateDictation({XKB_KEY_Super_R}); // unchanged: nothing
    // One label for each real change: the dictation key is updated twice with the same key, yet
    // its list holds a single entry.
    EXPECT_EQ(assistantKeyLabels, std::vector<QString>{QStringLiteral("Shift+Super+K")});
    EXPECT_EQ(dictationLabels, std::vector<QString>{QStringLiteral("Right Super")});
    EXPECT_EQ(voice.assistantKeyLabel(), QStringLiteral("Shift+Super+K"));
    // The two sends hold the settings store: let them end before it goes.
    ASSERT_TRUE(test::processEventsUntil([&] { return detachedTasksRunning() <= detachedBefore; }));
}
