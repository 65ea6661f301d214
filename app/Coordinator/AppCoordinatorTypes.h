#pragma once

#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Coding/WireEnum.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace quillstead {

// The coordinator's phase. Two phases are equal when they are of one case, and two approving phases
// only when their message ids are equal too. Never stored or sent; logs print name().
struct CoordinatorPhase
{
    Q_GADGET
public:
    enum class Case { launching, onboarding, idle, recording, sending, dictating, approving };
    Q_ENUM(Case)

    Case value = Case::launching;
    QString messageId; // approving only

    static CoordinatorPhase launching() { return {Case::launching, {}}; }
    static CoordinatorPhase onboarding() { return {Case::onboarding, {}}; }
    static CoordinatorPhase idle() { return {Case::idle, {}}; }
    static CoordinatorPhase recording() { return {Case::recording, {}}; }
    static CoordinatorPhase sending() { return {Case::sending, {}}; }
    static CoordinatorPhase dictating() { return {Case::dictating, {}}; }
    static CoordinatorPhase approving(const QString &messageId) { return {Case::approving, messageId}; }

    bool is(Case c) const { return value == c; }
    // The case name, with the message id for approving: "approving(messageId: m1)".
    QString name() const;
    bool operator==(const CoordinatorPhase &other) const
    {
        return value == other.value && (value != Case::approving || messageId == other.messageId);
    }
};

// What kind of voice turn runs; the raw values are analytics' "turn_kind".
enum class TurnKind { command, dictation, practice };
// Where the user started the voice turn; the raw values are analytics' "input_method".
enum class VoiceEntryPoint { hotkey, composer, voiceEdit, omi };

template <>
struct WireEnumTraits<TurnKind>
{
    static constexpr std::string_view typeName = "TurnKind";
    static constexpr std::array cases{std::pair{TurnKind::command, std::string_view("command")},
                                      std::pair{TurnKind::dictation, std::string_view("dictation")},
                                      std::pair{TurnKind::practice, std::string_view("practice")}};
    static constexpr bool jsonCodable = false;
};

template <>
struct WireEnumTraits<VoiceEntryPoint>
{
    static constexpr std::string_view typeName = "VoiceEntryPoint";
    static constexpr std::array cases{std::pair{VoiceEntryPoint::hotkey, std::string_view("hotkey")},
                                      std::pair{VoiceEntryPoint::composer, std::string_view("composer")},
                                      std::pair{VoiceEntryPoint::voiceEdit, std::string_view("voice_edit")},
                                      std::pair{VoiceEntryPoint::omi, std::string_view("omi")}};
    static constexpr bool jsonCodable = false;
};

} // namespace quillstead
