#include "core/Services/OrgAccess.h"

#include "core/Services/JsonMember.h"

namespace quillstead {

std::optional<OrgMembership> OrgMembership::decode(const QByteArray &json, QString *error)
{
    return decodeJsonObject<OrgMembership>(json, error, [](JsonMemberReader &read, OrgMembership &membership) {
        return read.optionalStringList("org_permissions", membership.org_permissions)
               && read.optionalBool("is_org_admin", membership.is_org_admin);
    });
}

bool OrgAccess::has(const QString &permission, const std::optional<OrgMembership> &membership)
{
    if (!membership)
        return false;
    if (membership->org_permissions)
        return membership->org_permissions->contains(permission, Qt::CaseSensitive);
    return membership->is_org_admin.value_or(false);
}

bool OrgAccess::canManageMembers(const std::optional<OrgMembership> &membership)
{
    return has(membersManage, membership);
}

} // namespace quillstead
