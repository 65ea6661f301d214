/*
 * Converts the preference to and from its saved string. fromRawValue searches by calling rawValue,
 * so each spelling lives in one switch.
 */
#pragma once

#include <QString>

#include <optional>

namespace quillstead {

// Which transcription model tier the user prefers; stored by its raw value.
enum class TranscriptionModelPreference { automatic, accurate, fast };

namespace TranscriptionModelPreferences {

inline QString rawValue(TranscriptionModelPreference preference)
{
    switch (preference) {
    case TranscriptionModelPreference::automatic:
        return QStringLiteral("automatic");
    case TranscriptionModelPreference::accurate:
        return QStringLiteral("accurate");
    case TranscriptionModelPreference::fast:
        return QStringLiteral("fast");
    }
    return QStringLiteral("automatic");
}

inline std::optional<TranscriptionModelPreference> fromRawValue(const QString &raw)
{
    // A new enum value has to join this list as well as the switch, or its saved string reads back
    // as nullopt. The match is exact: "Fast" gives nullopt.
    for (const auto preference : {TranscriptionModelPreference::automatic, TranscriptionModelPreference::accurate,
                                  TranscriptionModelPreference::fast}) {
        if (rawValue(preference) == raw)
            return preference;
    }
    return std::nullopt;
}

} // namespace TranscriptionModelPreferences
} // namespace quillstead
