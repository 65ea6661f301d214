#pragma once

#include <QString>

#include <optional>

namespace quillstead::IntegrationsStatusParsing {

// One connected account of a provider, as the integration status lists it.
struct AccountStatus
{
    QString accountKey;
    std::optional<QString> label; // the account's address as shown to the user
    bool primary = false;         // the provider's default account
    QString status;               // "active" for a usable account

    bool operator==(const AccountStatus &) const = default;
};

} // namespace quillstead::IntegrationsStatusParsing
