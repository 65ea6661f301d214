#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// The style of outgoing mail as the backend sends it; values pass through unchecked (the store
// that keeps them validates each one).
struct EmailFormattingWire
{
    std::optional<QString> font_family;
    std::optional<QString> font_size;
    std::optional<QString> color;

    bool operator==(const EmailFormattingWire &) const = default;
};

// The user's settings object as read from "/v1/user/settings". Every member is optional: absent
// or null gives none, a member of another JSON type fails the whole record, unknown members are
// ignored. For four members the record also remembers whether the key was there at all, so that
// a value the server cleared (sent as null) differs from one it did not mention.
struct UserSettingsHydrate
{
    std::optional<qint64> hotkey_keycode;
    std::optional<qint64> dictation_keycode;
    std::optional<QString> reminder_self_recipient;
    std::optional<bool> tone_consent_enabled;
    std::optional<QString> slack_mirror_state;
    std::optional<QString> onboarding_completed_at;
    std::optional<QString> chat_model;
    std::optional<QString> catchup_model;
    std::optional<QStringList> dictation_vocab;
    std::optional<bool> email_footer_enabled;
    std::optional<EmailFormattingWire> email_formatting;
    bool chatModelPresent = false;
    bool catchupModelPresent = false;
    bool dictationVocabPresent = false;
    bool emailFormattingPresent = false;
    // Every known member the object held, null values included, and those it held as null.
    QSet<QString> presentMembers;
    QSet<QString> nullMembers;

    // Whether the object held the member, even with a null value.
    bool has(const QString &member) const { return presentMembers.contains(member); }
    // Whether the object held the member with a null value.
    bool isNull(const QString &member) const { return nullMembers.contains(member); }

    // Nothing when the text is not a JSON object or a member has the wrong type; `error` then
    // says what failed.
    static std::optional<UserSettingsHydrate> decode(const QByteArray &json, QString *error = nullptr);
    static std::optional<UserSettingsHydrate> fromJson(const QJsonObject &object, QString *error = nullptr);

    // The member names, in the record's order.
    static const QStringList &memberNames();

    bool operator==(const UserSettingsHydrate &) const = default;
};

} // namespace quillstead
