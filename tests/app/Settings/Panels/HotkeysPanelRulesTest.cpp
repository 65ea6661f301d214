#include "app/Settings/Panels/HotkeysPanelRules.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Section = HotkeysPanelRules::HotkeySection;

namespace {

constexpr quint16 rightOption = 61;
constexpr quint16 rightCommand = 54;
constexpr quint16 f5 = 96;
constexpr quint16 commandF5 = 0x100 | f5;
constexpr quint16 optionF5 = 0x400 | f5;

} // namespace

TEST(HotkeysPanelRules, CollisionsAreRefusedWithTheOtherKeysNameAndChangeNothing)
{
    const struct
    {
        const char *name;
        quint16 delegateKey;
        quint16 dictationKey;
        Section section;
        quint16 proposed;
        std::optional<QString> refusal;
    } rows[] = {
        {"delegateTakesTheDictationKey", rightOption, rightCommand, Section::delegate, rightCommand,
         QStringLiteral("Right Super is already your dictation key — pick another.")},
        {"dictationTakesTheDelegateKey", rightOption, rightCommand, Section::dictation, rightOption,
         QStringLiteral("Right Alt is already your Ondi key — pick another.")},
        {"differentModifiersOnOneKeyAreAccepted", commandF5, rightCommand, Section::dictation, optionF5, std::nullopt},
        {"aBareKeyCollidesWithItsCombo", optionF5, rightCommand, Section::dictation, f5,
         QStringLiteral("F5 is already your Ondi key — pick another.")},
        {"theKeyTheSectionHoldsIsAccepted", rightOption, rightCommand, Section::delegate, rightOption, std::nullopt},
    };
    for (const auto &row : rows) {
        test::ScopedTempDefaults temp;
        test::ScopedAppConfig config{{}}; // nothing is sent anywhere
        UserSettingsStore settings(temp.store());
        temp.store().set(HotkeyBinding::defaultsKey, qint64(row.delegateKey));
        temp.store().set(HotkeyBinding::dictationDefaultsKey, qint64(row.dictationKey));
        HotkeyBinding binding(temp.store(), settings);
        const auto refusal = HotkeysPanelRules::capture(binding, row.section, row.proposed);
        EXPECT_EQ(refusal, row.refusal) << row.name;
        const bool accepted = !refusal;
        const quint16 expectedDelegate = accepted && row.section == Section::delegate ? row.proposed : row.delegateKey;
        const quint16 expectedDictation
            = accepted && row.section == Section::dictation ? row.proposed : row.dictationKey;
        EXPECT_EQ(binding.keyCode(), expectedDelegate) << row.name;
        EXPECT_EQ(binding.dictationKeyCode(), expectedDictation) << row.name;
    }
}
