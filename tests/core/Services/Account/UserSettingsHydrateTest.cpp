/*
 * Checks how the settings record is decoded from JSON, above all that absent, null and given
 * values stay distinguishable. Each value is optional, and presence is tracked beside it through
 * flags and through lookups by JSON key. Wrong types are not skipped: one of them refuses the
 * whole record and fills in an error text.
 */
#include "core/Services/Account/UserSettingsHydrate.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(UserSettingsHydrate, EmptyObjectHasNothingAndNoPresence)
{
    const auto record = UserSettingsHydrate::decode("{}");
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, UserSettingsHydrate{});
    EXPECT_FALSE(record->chatModelPresent || record->catchupModelPresent || record->dictationVocabPresent
                 || record->emailFormattingPresent);
}

TEST(UserSettingsHydrate, DecodesEveryMemberAndIgnoresUnknownOnes)
{
    // slack_mirror_state holds JSON inside a string and must come back as that string, not parsed.
    // The timestamp also stays text, and unknown keys such as server_only do no harm.
    const auto record = UserSettingsHydrate::decode(R"({
        "hotkey_keycode": 49, "dictation_keycode": 54, "reminder_self_recipient": "+15551234",
        "tone_consent_enabled": true, "slack_mirror_state": "{\"a\":1}",
        "onboarding_completed_at": "2026-03-01T09:30:00Z", "chat_model": "m1", "catchup_model": "m2",
        "dictation_vocab": ["Acme"], "email_footer_enabled": false,
        "email_formatting": {"font_family": "Georgia", "font_size": null},
        "context_gather_enabled": true, "server_only": {"x": 1}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hotkey_keycode, 49);
    EXPECT_EQ(record->dictation_keycode, 54);
    EXPECT_EQ(record->reminder_self_recipient, QStringLiteral("+15551234"));
    EXPECT_EQ(record->tone_consent_enabled, true);
    EXPECT_EQ(record->slack_mirror_state, QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(record->onboarding_completed_at, QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(record->chat_model, QStringLiteral("m1"));
    EXPECT_EQ(record->catchup_model, QStringLiteral("m2"));
    EXPECT_EQ(record->dictation_vocab, QStringList{QStringLiteral("Acme")});
    EXPECT_EQ(record->email_footer_enabled, false);
    ASSERT_TRUE(record->email_formatting);
    EXPECT_EQ(record->email_formatting->font_family, QStringLiteral("Georgia"));
    EXPECT_FALSE(record->email_formatting->font_size);
    EXPECT_TRUE(record->chatModelPresent && record->catchupModelPresent && record->dictationVocabPresent
                && record->emailFormattingPresent);
    EXPECT_EQ(record->presentMembers.size(), 11);
    // The null font_size sits inside email_formatting; only null members at the top level are
    // listed here.
    EXPECT_TRUE(record->nullMembers.isEmpty());
}

TEST(UserSettingsHydrate, NullMeansPresentWithoutAValue)
{
    const auto record = UserSettingsHydrate::decode(
        R"({"chat_model": null, "dictation_vocab": [], "email_formatting": {}, "hotkey_keycode": null})");
    ASSERT_TRUE(record);
    // chat_model was sent as null and catchup_model not at all. Neither has a value, so only the
    // presence flag tells a cleared setting from one the server did not mention.
    EXPECT_FALSE(record->chat_model);
    EXPECT_TRUE(record->chatModelPresent);
    EXPECT_FALSE(record->catchupModelPresent);
    // An empty list is a real value and not a null, and the same holds for the empty formatting
    // object below.
    EXPECT_EQ(record->dictation_vocab, QStringList{});
    EXPECT_TRUE(record->dictationVocabPresent);
    EXPECT_EQ(record->email_formatting, EmailFormattingWire{});
    EXPECT_TRUE(record->emailFormattingPresent);
    // The lookups take the JSON key, which also covers members such as hotkey_keycode that have no
    // flag checked here.
    EXPECT_TRUE(record->isNull(QStringLiteral("hotkey_keycode")));
    EXPECT_TRUE(record->isNull(QStringLiteral("chat_model")));
    EXPECT_FALSE(record->isNull(QStringLiteral("dictation_vocab")));
    EXPECT_FALSE(record->has(QStringLiteral("dictation_keycode")));
}

TEST(UserSettingsHydrate, WrongTypesFailTheWholeRecordWithAReason)
{
    // One bad member is enough: in the first row chat_model is valid, yet the record is refused.
    // Numbers are not coerced either, so 4.5 is no keycode and 1 is no boolean.
    const struct
    {
        const char *name;
        QByteArray json;
        // Text the error must contain, usually the offending key. For nested input it is the inner
        // key, "color", that has to appear.
        const char *mentions;
    } rows[] = {
        {"keycodeAsString", R"({"hotkey_keycode": "49", "chat_model": "ok"})", "hotkey_keycode"},
        {"keycodeFractional", R"({"dictation_keycode": 4.5})", "dictation_keycode"},
        {"consentAsNumber", R"({"tone_consent_enabled": 1})", "tone_consent_enabled"},
        {"vocabWithNumber", R"({"dictation_vocab": ["a", 2]})", "dictation_vocab"},
        {"formattingAsString", R"({"email_formatting": "serif"})", "email_formatting"},
        {"formattingMemberAsNumber", R"({"email_formatting": {"color": 3}})", "color"},
        {"notAnObject", R"([1])", "object"},
        {"notJson", "{", "JSON"},
    };
    for (const auto &row : rows) {
        // Declared inside the loop so that a message left by an earlier row cannot satisfy the
        // check for this one.
        QString error;
        EXPECT_FALSE(UserSettingsHydrate::decode(row.json, &error)) << row.name;
        EXPECT_TRUE(error.contains(QLatin1String(row.mentions))) << row.name << ": " << error.toStdString();
    }
}
