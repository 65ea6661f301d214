/*
 * Decodes the membership record from JSON and answers permission questions from it, keeping no
 * state of its own. canManageMembers() is has() with a fixed permission name, so the rule for
 * lists and admins lives in one place.
 */
#include "core/Services/Account/OrgAccess.h"

#include "core/Services/Coding/JsonObjectDecoding.h"

namespace quillstead {
namespace OrgAccess {

const QString membersManage = QStringLiteral("members:manage");

} // namespace OrgAccess

std::optional<OrgMembership> OrgMembership::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<OrgMembership>(json, error, [](const JsonReader &in, OrgMembership &m) {
        m.org_permissions = in.optional<QList<QString>>(u"org_permissions");
        m.is_org_admin = in.optional<bool>(u"is_org_admin");
        // Only the sheet's choice rests on it: a value of another type means none, not a broken record.
        if (const QJsonValue kind = in.value(u"invite_kind"); kind.isString())
            m.invite_kind = kind.toString();
    });
}

bool OrgAccess::has(const QString &permission, const std::optional<OrgMembership> &membership)
{
    if (!membership)
        return false;
    // Presence decides, not content: an empty list refuses even an organisation admin, since
    // is_org_admin is read only when no list came.
    if (membership->org_permissions)
        return membership->org_permissions->contains(permission, Qt::CaseSensitive);
    return membership->is_org_admin.value_or(false);
}

bool OrgAccess::canManageMembers(const std::optional<OrgMembership> &membership)
{
    return has(membersManage, membership);
}

} // namespace quillstead
