#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// The part of the signed-in member's account status record that the app reads: what organisation
// checks need, and the invite kind the invite sheet's openers read.
struct OrgMembership
{
    // Absent when the backend sends none or null; an empty list still counts as carried.
    std::optional<QStringList> org_permissions;
    std::optional<bool> is_org_admin;
    // "team" for accounts that invite team members; anything else, or none, is a friend referral.
    std::optional<QString> invite_kind;

    // Other members of the answer are ignored.
    static std::optional<OrgMembership> decode(const QByteArray &json, QString *error = nullptr);
    bool operator==(const OrgMembership &) const = default;
};

// What the signed-in member may do in their organisation. Pure.
namespace OrgAccess {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString membersManage;

// A carried permission list decides alone (exact, case-sensitive names); without one, whether
// the member is an organisation admin. No membership: false.
bool has(const QString &permission, const std::optional<OrgMembership> &membership);
bool canManageMembers(const std::optional<OrgMembership> &membership);

} // namespace OrgAccess
} // namespace quillstead
