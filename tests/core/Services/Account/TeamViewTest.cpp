/*
 * Feeds literal JSON to the decoders behind the team, invite, join, referral and membership
 * answers, and checks the member-management rule built on the membership record. Nothing here uses
 * the network: each decode returns an optional that is empty when the input is refused. The tests
 * fix where decoding is lenient and where it is strict, because the clients turn a refused record
 * into an error. OrgAccess then works on the decoded membership, where an absent permission list
 * and an empty one mean different things.
 */
#include "core/Services/Account/TeamView.h"
#include "core/Services/Account/OrgAccess.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(TeamView, TopLevelIsTolerant)
{
    // Absent and null top-level members are equivalent: both inputs must compare equal to a
    // default-constructed view.
    for (const QByteArray &json :
         {QByteArray("{}"), QByteArray(R"({"members":null,"pending_requests":null,"is_admin":null,
                                                 "auto_join":null,"org":null,"discoverable":null})")}) {
        const auto view = TeamView::decode(json);
        ASSERT_TRUE(view) << json.constData();
        EXPECT_EQ(*view, TeamView{}) << json.constData();
    }
}

TEST(TeamView, DecodesAFullRecordInOrder)
{
    // Unknown keys such as "extra" are ignored, array order is kept, and requested_at stays plain
    // text, so a value that is no date still decodes.
    const auto view = TeamView::decode(R"({
        "org": {"status": "active", "admin_sub": null},
        "members": [{"cognito_sub": "s1", "email": "a@x.com", "role": "admin", "extra": 1},
                    {"cognito_sub": "s2", "email": "b@x.com", "role": "member"}],
        "is_admin": true,
        "pending_requests": [{"cognito_sub": "s3", "email": "c@x.com", "requested_at": "yesterday-ish"}],
        "auto_join": true,
        "discoverable": {"domain": null, "org_exists": true, "request_pending": false}})");
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->org);
    EXPECT_EQ(view->org->status, QStringLiteral("active"));
    // The org is present although its admin_sub is null; the null empties that one field and not
    // the record around it.
    EXPECT_FALSE(view->org->admin_sub);
    ASSERT_EQ(view->members.size(), 2);
    EXPECT_EQ(view->members[1].id(), QStringLiteral("s2"));
    EXPECT_EQ(view->members[0].role, QStringLiteral("admin"));
    EXPECT_TRUE(view->is_admin);
    ASSERT_EQ(view->pending_requests.size(), 1);
    EXPECT_EQ(view->pending_requests[0].requested_at, QStringLiteral("yesterday-ish"));
    EXPECT_TRUE(view->auto_join);
    ASSERT_TRUE(view->discoverable);
    EXPECT_FALSE(view->discoverable->domain);
    EXPECT_TRUE(view->discoverable->org_exists);
}

TEST(TeamView, NestedRecordsAreStrict)
{
    // Leniency covers absent or null top-level members only. A wrong type fails even there, as
    // with is_admin "yes", and one incomplete entry fails the whole view: in the first row member
    // "a" is complete but "b" lacks its role.
    const struct
    {
        const char *name;
        QByteArray json;
    } rows[] = {
        {"memberWithoutRole",
         R"({"members":[{"cognito_sub":"a","email":"a@x","role":"m"},{"cognito_sub":"b","email":"b@x"}]})"},
        {"memberWithNullRole", R"({"members":[{"cognito_sub":"b","email":"b@x","role":null}]})"},
        {"requestWithoutEmail", R"({"pending_requests":[{"cognito_sub":"b"}]})"},
        {"discoverableWithoutFlags", R"({"discoverable":{"org_exists":true}})"},
        {"adminAsString", R"({"is_admin":"yes"})"},
        {"membersAsObject", R"({"members":{}})"},
        {"memberNotAnObject", R"({"members":["a"]})"},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(TeamView::decode(row.json)) << row.name;
}

TEST(TeamAnswers, InviteNeedsBothMembersAndJoinIsLenient)
{
    EXPECT_TRUE(InviteResponse::decode(R"({"invite_link":"https://l","token":"t"})"));
    EXPECT_FALSE(InviteResponse::decode(R"({"invite_link":"https://l"})"));
    EXPECT_EQ(JoinResponse::decode(R"({"status":"joined"})")->status, QStringLiteral("joined"));
    // Null gives a record without a status, whereas a number refuses the record. A caller wanting
    // a fallback has to handle both outcomes.
    EXPECT_FALSE(JoinResponse::decode(R"({"status":null})")->status);
    EXPECT_FALSE(JoinResponse::decode(R"({"status":3})"));
}

TEST(ReferralStatus, DecodesAndCountsPendingInvitees)
{
    const auto status = ReferralStatus::decode(R"({"code":"C","link":"https://r/C","converted":2,"pending":false,
        "referees":[{"email":"a@x","status":"converted"},{"sub":"s","email":"b@x","status":"pending"},
                    {"status":"Converted"}]})");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->converted, 2);
    EXPECT_EQ(status->pendingInvitees(), 2); // "Converted" is not exactly "converted"
    // id() prefers sub, then email. With neither, each call makes a new value, so such an id
    // cannot be used to find the same referee again.
    EXPECT_EQ((*status->referees)[1].id(), QStringLiteral("s"));
    EXPECT_EQ((*status->referees)[0].id(), QStringLiteral("a@x"));
    EXPECT_NE((*status->referees)[2].id(), (*status->referees)[2].id()); // fresh each read

    // A missing list stays distinct from an empty one but counts as zero invitees. The record's
    // own pending flag is true here and does not affect that count.
    const auto bare = ReferralStatus::decode(R"({"code":"C","link":"l","converted":0,"pending":true})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->referees);
    EXPECT_EQ(bare->pendingInvitees(), 0);

    // Starting from a complete object and dropping one key at a time ties each failure to that
    // key.
    for (const char *missing : {"code", "link", "converted", "pending"}) {
        QJsonObject object{{"code", "C"}, {"link", "l"}, {"converted", 1}, {"pending", false}};
        object.remove(QLatin1String(missing));
        EXPECT_FALSE(ReferralStatus::decode(QJsonDocument(object).toJson())) << missing;
    }
    // Status is the field a referee cannot lack; the third entry further up decoded with nothing
    // else.
    EXPECT_FALSE(ReferralStatus::decode(R"({"code":"C","link":"l","converted":0,"pending":true,
                                           "referees":[{"email":"a@x"}]})"));
}

TEST(FriendInviteResponse, NeedsOkAndLink)
{
    EXPECT_EQ(FriendInviteResponse::decode(R"({"ok":true,"invite_link":"https://x"})")->invite_link,
              QStringLiteral("https://x"));
    // Both keys are required, so a link without ok is refused just like ok without a link.
    EXPECT_FALSE(FriendInviteResponse::decode(R"({"invite_link":"https://x"})"));
    EXPECT_FALSE(FriendInviteResponse::decode(R"({"ok":true})"));
}

TEST(OrgAccess, CarriedPermissionsDecideAloneOtherwiseTheAdminFlag)
{
    const auto membership = [](const char *json) { return OrgMembership::decode(json); };
    // A permission list that is present decides alone, so an empty list denies even an
    // organisation admin. Only when the list is absent or null does is_org_admin count. Names must
    // match exactly: "Members:Manage" and " members:manage" grant nothing.
    const struct
    {
        const char *name;
        std::optional<OrgMembership> membership;
        bool expected;
    } rows[] = {
        {"noMembership", std::nullopt, false},
        {"holdsPermission", membership(R"({"org_permissions":["x","members:manage"]})"), true},
        {"otherCase", membership(R"({"org_permissions":["Members:Manage"]})"), false},
        {"paddedName", membership(R"({"org_permissions":[" members:manage"]})"), false},
        {"emptyListWithAdmin", membership(R"({"org_permissions":[],"is_org_admin":true})"), false},
        {"noListAdmin", membership(R"({"is_org_admin":true,"invite_kind":"team"})"), true},
        {"nullListAdmin", membership(R"({"org_permissions":null,"is_org_admin":true})"), true},
        {"noListNotAdmin", membership(R"({"is_org_admin":false})"), false},
        {"nothingKnown", membership("{}"), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(OrgAccess::canManageMembers(row.membership), row.expected) << row.name;
    // A permission list of the wrong type refuses the record instead of passing for an absent
    // list, which would bring the admin flag into play.
    EXPECT_FALSE(OrgMembership::decode(R"({"org_permissions":"members:manage"})"));
}

TEST(OrgAccess, TheStatusRecordCarriesTheInviteKindAsSent)
{
    // invite_kind is read leniently, unlike the permission list: the number 7 becomes no value and
    // the rest of the record stays usable. Text is kept untouched, so " Team" retains its space
    // and capital.
    const struct
    {
        const char *name;
        const char *json;
        std::optional<QString> kind;
    } rows[] = {
        {"team", R"({"invite_kind":"team","is_org_admin":true})", QStringLiteral("team")},
        {"keptAsSent", R"({"invite_kind":" Team"})", QStringLiteral(" Team")},
        {"absent", R"({"is_org_admin":false})", std::nullopt},
        {"null", R"({"invite_kind":null})", std::nullopt},
        {"notText", R"({"invite_kind":7,"org_permissions":["members:manage"]})", std::nullopt},
    };
    for (const auto &row : rows) {
        const auto membership = OrgMembership::decode(row.json);
        ASSERT_TRUE(membership) << row.name << ": the organisation checks still read the record";
        EXPECT_EQ(membership->invite_kind, row.kind) << row.name;
    }
}
