#pragma once

// What the add-login sheet hands to the save action: the site in the vault's stored form, the user
// name trimmed, the password exactly as typed and the one-time-code key trimmed and upper-cased
// (none when empty). Nothing while any of them is unacceptable, which keeps Save disabled.

#include <QString>

#include <optional>

namespace quillstead::VaultAddLoginRules {

struct Login
{
    QString site;
    QString username;
    QString password;
    std::optional<QString> totpSecret;
    bool operator==(const Login &) const = default;
};

std::optional<Login> prepared(const QString &site, const QString &username, const QString &password,
                              const QString &totpSecret);

// The site field's placeholder.
inline const QString sitePlaceholder = QStringLiteral("Site (shop.example.com)");

} // namespace quillstead::VaultAddLoginRules
