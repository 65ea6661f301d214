/*
 * Decodes the settings object in two passes over the same reader: first the typed values, then
 * which known keys were there and which of them were null. The second pass is needed because an
 * optional field is none both for a missing key and for a null one. The four Present flags are
 * derived last, from the sets that the second pass fills.
 */
#include "core/Services/Account/UserSettingsHydrate.h"

#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QJsonDocument>

namespace quillstead {

// Drives the presence pass, so the names must agree with the keys read in decode(). A key read
// there but not listed here would get its value, yet has() would still answer false for it.
const QStringList &UserSettingsHydrate::memberNames()
{
    static const QStringList names{
        QStringLiteral("hotkey_keycode"),
        QStringLiteral("dictation_keycode"),
        QStringLiteral("reminder_self_recipient"),
        QStringLiteral("tone_consent_enabled"),
        QStringLiteral("slack_mirror_state"),
        QStringLiteral("onboarding_completed_at"),
        QStringLiteral("chat_model"),
        QStringLiteral("catchup_model"),
        QStringLiteral("dictation_vocab"),
        QStringLiteral("email_footer_enabled"),
        QStringLiteral("email_formatting"),
    };
    return names;
}

std::optional<UserSettingsHydrate> UserSettingsHydrate::fromJson(const QJsonObject &object, QString *error)
{
    // Goes through text so that both entry points share one set of decoding rules.
    return decode(QJsonDocument(object).toJson(QJsonDocument::Compact), error);
}

std::optional<UserSettingsHydrate> UserSettingsHydrate::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<UserSettingsHydrate>(
        json, error, [](const JsonReader &in, UserSettingsHydrate &r) {
            r.hotkey_keycode = in.optional<qint64>(u"hotkey_keycode");
            r.dictation_keycode = in.optional<qint64>(u"dictation_keycode");
            r.reminder_self_recipient = in.optional<QString>(u"reminder_self_recipient");
            r.tone_consent_enabled = in.optional<bool>(u"tone_consent_enabled");
            r.slack_mirror_state = in.optional<QString>(u"slack_mirror_state");
            r.onboarding_completed_at = in.optional<QString>(u"onboarding_completed_at");
            r.chat_model = in.optional<QString>(u"chat_model");
            r.catchup_model = in.optional<QString>(u"catchup_model");
            r.dictation_vocab = in.optional<QList<QString>>(u"dictation_vocab");
            r.email_footer_enabled = in.optional<bool>(u"email_footer_enabled");
            // Presence is tracked for "email_formatting" as a whole; a null font or colour inside
            // it looks the same as a missing one.
            r.email_formatting = JsonObjectDecoding::object<EmailFormattingWire>(
                in, u"email_formatting", [](const JsonReader &style, EmailFormattingWire &wire) {
                    wire.font_family = style.optional<QString>(u"font_family");
                    wire.font_size = style.optional<QString>(u"font_size");
                    wire.color = style.optional<QString>(u"color");
                });
            // Presence is read after the values, from whether the object holds the key at all.
            for (const QString &name : memberNames()) {
                // QJsonValue separates undefined (no such key) from null. For {"chat_model":null}
                // the value is none, has() and isNull() are true and chatModelPresent is true; for
                // {} all three are false.
                const QJsonValue value = in.value(name);
                if (value.isUndefined())
                    continue;
                r.presentMembers.insert(name);
                if (value.isNull())
                    r.nullMembers.insert(name);
            }
            // These read presentMembers through has(), so they must follow the loop.
            r.chatModelPresent = r.has(QStringLiteral("chat_model"));
            r.catchupModelPresent = r.has(QStringLiteral("catchup_model"));
            r.dictationVocabPresent = r.has(QStringLiteral("dictation_vocab"));
            r.emailFormattingPresent = r.has(QStringLiteral("email_formatting"));
        });
}

} // namespace quillstead
