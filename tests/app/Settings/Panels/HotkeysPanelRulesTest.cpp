/*
 * Checks the rule that keeps the delegate and dictation hot keys apart, one table row for each
 * case. A row stores both starting keys in encoded form, builds a HotkeyBinding from them and
 * proposes a key for one section. A refusal comes back as text and must leave both keys as they
 * were; an accepted key gives no text and replaces only that section's own.
 */
#include "app/Settings/Panels/HotkeysPanelRules.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyStoredCodes.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Section = HotkeysPanelRules::HotkeySection;

namespace {

constexpr KeyChord rightAlt{XKB_KEY_Alt_R};
constexpr KeyChord rightSuper{XKB_KEY_Super_R};
constexpr KeyChord f5{XKB_KEY_F5};
constexpr KeyChord superF5{XKB_KEY_F5, {KeyModifiers::super}};
constexpr KeyChord altF5{XKB_KEY_F5, {KeyModifiers::alt}};

} // namespace

TEST(HotkeysPanelRules, CollisionsAreRefusedWithTheOtherKeysNameAndChangeNothing)
{
    // Two combos on one key can coexist when their modifiers differ, as Super+F5 and Alt+F5 do,
    // but bare F5 is refused while Alt+F5 is held. Proposing the key a section already has is no
    // collision.
    const struct
    {
        const char *name;
        KeyChord delegateKey;
        KeyChord dictationKey;
        Section section;
        KeyChord proposed;
        std::optional<QString> refusal;
    } rows[] = {
        {"delegateTakesTheDictationKey", rightAlt, rightSuper, Section::delegate, rightSuper,
         QStringLiteral("Right Super is already your dictation key — pick another.")},
        {"dictationTakesTheDelegateKey", rightAlt, rightSuper, Section::dictation, rightAlt,
         QStringLiteral("Right Alt is already your Ondi key — pick another.")},
        {"differentModifiersOnOneKeyAreAccepted", superF5, rightSuper, Section::dictation, altF5, std::nullopt},
        {"aBareKeyCollidesWithItsCombo", altF5, rightSuper, Section::dictation, f5,
         QStringLiteral("F5 is already your Ondi key — pick another.")},
        {"theKeyTheSectionHoldsIsAccepted", rightAlt, rightSuper, Section::delegate, rightAlt, std::nullopt},
    };
    for (const auto &row : rows) {
        test::ScopedTempDefaults temp;
        test::ScopedAppConfig config{{}}; // nothing is sent anywhere
        UserSettingsStore settings(temp.store());
        // Stored before the binding is built, which takes its starting keys from here. The encoded
        // value is dereferenced directly, so a row may only use keys that have a stored code.
        temp.store().set(HotkeyBinding::defaultsKey, qint64(*HotkeyStoredCodes::encode(row.delegateKey)));
        temp.store().set(HotkeyBinding::dictationDefaultsKey, qint64(*HotkeyStoredCodes::encode(row.dictationKey)));
        HotkeyBinding binding(temp.store(), settings);
        const auto refusal = HotkeysPanelRules::capture(binding, row.section, row.proposed);
        EXPECT_EQ(refusal, row.refusal) << row.name;
        const bool accepted = !refusal;
        const KeyChord expectedDelegate = accepted && row.section == Section::delegate ? row.proposed : row.delegateKey;
        const KeyChord expectedDictation
            = accepted && row.section == Section::dictation ? row.proposed : row.dictationKey;
        EXPECT_EQ(binding.keyCode(), expectedDelegate) << row.name;
        EXPECT_EQ(binding.dictationKeyCode(), expectedDictation) << row.name;
    }
}
