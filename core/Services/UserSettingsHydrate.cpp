#include "core/Services/UserSettingsHydrate.h"

#include "core/Services/JsonMember.h"

namespace quillstead {

const QStringList &UserSettingsHydrate::memberNames()
{
    static const QStringList names{
        QStringLiteral("hotkey_keycode"),       QStringLiteral("dictation_keycode"),
        QStringLiteral("reminder_self_recipient"), QStringLiteral("tone_consent_enabled"),
        QStringLiteral("slack_mirror_state"),   QStringLiteral("onboarding_completed_at"),
        QStringLiteral("chat_model"),           QStringLiteral("catchup_model"),
        QStringLiteral("dictation_vocab"),      QStringLiteral("email_footer_enabled"),
        QStringLiteral("email_formatting"),
    };
    return names;
}

std::optional<UserSettingsHydrate> UserSettingsHydrate::fromJson(const QJsonObject &object, QString *error)
{
    UserSettingsHydrate record;
    JsonMemberReader read(object, error);
    std::optional<QJsonObject> formatting;
    const bool ok = read.optionalInteger("hotkey_keycode", record.hotkey_keycode)
                    && read.optionalInteger("dictation_keycode", record.dictation_keycode)
                    && read.optionalString("reminder_self_recipient", record.reminder_self_recipient)
                    && read.optionalBool("tone_consent_enabled", record.tone_consent_enabled)
                    && read.optionalString("slack_mirror_state", record.slack_mirror_state)
                    && read.optionalString("onboarding_completed_at", record.onboarding_completed_at)
                    && read.optionalString("chat_model", record.chat_model)
                    && read.optionalString("catchup_model", record.catchup_model)
                    && read.optionalStringList("dictation_vocab", record.dictation_vocab)
                    && read.optionalBool("email_footer_enabled", record.email_footer_enabled)
                    && read.optionalObject("email_formatting", formatting);
    if (!ok)
        return std::nullopt;

    if (formatting) {
        EmailFormattingWire wire;
        JsonMemberReader style(*formatting, error, QStringLiteral("email_formatting"));
        if (!style.optionalString("font_family", wire.font_family) || !style.optionalString("font_size", wire.font_size)
            || !style.optionalString("color", wire.color))
            return std::nullopt;
        record.email_formatting = wire;
    }

    for (const QString &name : memberNames()) {
        if (!object.contains(name))
            continue;
        record.presentMembers.insert(name);
        if (object.value(name).isNull())
            record.nullMembers.insert(name);
    }
    record.chatModelPresent = record.has(QStringLiteral("chat_model"));
    record.catchupModelPresent = record.has(QStringLiteral("catchup_model"));
    record.dictationVocabPresent = record.has(QStringLiteral("dictation_vocab"));
    record.emailFormattingPresent = record.has(QStringLiteral("email_formatting"));
    return record;
}

std::optional<UserSettingsHydrate> UserSettingsHydrate::decode(const QByteArray &json, QString *error)
{
    const auto object = parseJsonObject(json, error);
    if (!object)
        return std::nullopt;
    return fromJson(*object, error);
}

} // namespace quillstead
