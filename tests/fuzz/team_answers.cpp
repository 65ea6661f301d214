// The account backend's team, invitation, referral and billing-status answers.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/OrgAccess.h"
#include "core/Services/Account/TeamView.h"

using namespace quillstead;

namespace {

// Decodes the body as T and requires an error text whenever that is refused; a success is not
// looked at further. The entry point runs the same body through each answer type in turn, then
// puts a membership that decodes through the access rules.
template <typename T>
void read(const QByteArray &body, const char *what)
{
    QString error;
    if (!T::decode(body, &error) && error.isEmpty())
        fuzz::fail("a refused answer without a reason", QString::fromLatin1(what));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    read<TeamView>(body, "team");
    read<InviteResponse>(body, "invite");
    read<JoinResponse>(body, "join");
    read<ReferralStatus>(body, "referral");
    read<FriendInviteResponse>(body, "friend invite");
    read<OrgMembership>(body, "membership");
    // Decoded a second time because read keeps no value; the access rules run only on a membership
    // that is present.
    if (const auto membership = OrgMembership::decode(body)) {
        (void)OrgAccess::canManageMembers(membership);
        (void)OrgAccess::has(QStringLiteral("members.manage"), membership);
    }
    return 0;
}
