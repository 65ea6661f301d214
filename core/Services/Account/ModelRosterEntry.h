#pragma once

// One chat model the settings picker offers, and how its output price compares with the reference
// model's.

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillstead {

class JsonReader;

struct ModelRosterEntry
{
    struct Rates
    {
        double input = 0;  // US dollars per million prompt tokens
        double output = 0; // per million generated tokens
        bool operator==(const Rates &) const = default;
    };

    QString id;
    QString displayName;
    QString description;
    qint64 sortOrder = 0;
    Rates ratesUsdPerMTok;

    // Every key required; a null or a value of another type fails. None on failure.
    static std::optional<ModelRosterEntry> decode(const QByteArray &json);
    // The same for one object of a larger answer; throws DecodingError.
    static void read(const JsonReader &in, ModelRosterEntry &entry);

    // "About half the credits of Sonnet", "About 1.5× the credits of Sonnet"...; none when either rate
    // is not above 0 (or no number), when the two are within 5 %, or when the ratio is too large to
    // write.
    std::optional<QString> costHint(double sonnetOutputRate) const;

    bool operator==(const ModelRosterEntry &) const = default;
};

} // namespace quillstead
