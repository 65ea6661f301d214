#pragma once

#include <QByteArray>

#include <optional>

namespace quillstead {

// A successful answer of the seed-defaults call: what the backend created for the account.
struct SeedDefaultsAnswer
{
    bool cronCreated = false;
    bool sessionCreated = false;

    // None when the body is not a JSON object; a flag that is missing or not `true` reads as false.
    static std::optional<SeedDefaultsAnswer> read(const QByteArray &body);
    bool operator==(const SeedDefaultsAnswer &) const = default;
};

} // namespace quillstead
