/*
 * Turns the account backend's JSON answers into the team, invitation, join, referral and
 * friend-invitation records. Each decode() hands the bytes and a fill function to
 * JsonObjectDecoding, which supplies a JsonReader for the object; nested records get their own
 * reader and fill function. A field read with required() must be there for the decode to succeed,
 * while one read with optional() may be missing. The referral record also derives a row identifier
 * and a count from its decoded referees.
 */
#include "core/Services/Account/TeamView.h"

#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QUuid>

namespace quillstead {

std::optional<TeamView> TeamView::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<TeamView>(json, error, [](const JsonReader &in, TeamView &view) {
        // Stays none when the answer has no organisation, so "no team" differs from an
        // organisation whose own fields are all missing.
        view.org = JsonObjectDecoding::object<Org>(in, u"org", [](const JsonReader &o, Org &org) {
            org.status = o.optional<QString>(u"status");
            org.admin_sub = o.optional<QString>(u"admin_sub");
        });
        // The fallback to an empty list covers only a missing or null list. An entry without one
        // of its three strings fails the whole answer; it is not skipped.
        view.members = JsonObjectDecoding::objects<Member>(in, u"members", [](const JsonReader &m, Member &member) {
                           member.cognito_sub = m.required<QString>(u"cognito_sub");
                           member.email = m.required<QString>(u"email");
                           member.role = m.required<QString>(u"role");
                       }).value_or(QList<Member>());
        // A missing flag reads as false, so administrator rights are granted only when the backend
        // states them.
        view.is_admin = in.optional<bool>(u"is_admin").value_or(false);
        view.pending_requests
            = JsonObjectDecoding::objects<JoinRequest>(in, u"pending_requests",
                                                       [](const JsonReader &r, JoinRequest &request) {
                                                           request.cognito_sub = r.required<QString>(u"cognito_sub");
                                                           request.email = r.required<QString>(u"email");
                                                           request.requested_at = r.optional<QString>(u"requested_at");
                                                       })
                  .value_or(QList<JoinRequest>());
        view.auto_join = in.optional<bool>(u"auto_join").value_or(false);
        // The two flags are required only once the object itself is present; the domain may still
        // be missing.
        view.discoverable = JsonObjectDecoding::object<Discoverable>(
            in, u"discoverable", [](const JsonReader &d, Discoverable &found) {
                found.domain = d.optional<QString>(u"domain");
                found.org_exists = d.required<bool>(u"org_exists");
                found.request_pending = d.required<bool>(u"request_pending");
            });
    });
}

std::optional<InviteResponse> InviteResponse::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<InviteResponse>(json, error, [](const JsonReader &in, InviteResponse &response) {
        response.invite_link = in.required<QString>(u"invite_link");
        response.token = in.required<QString>(u"token");
    });
}

std::optional<JoinResponse> JoinResponse::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<JoinResponse>(json, error, [](const JsonReader &in, JoinResponse &response) {
        // Kept as none when the backend names no status; choosing a default is left to the caller.
        response.status = in.optional<QString>(u"status");
    });
}

// Tests whether the value is present, not whether it has text: an empty but present `sub` is
// returned as it is and `email` is not consulted.
QString ReferralStatus::Referee::id() const
{
    if (sub)
        return *sub;
    if (email)
        return *email;
    // Two calls on the same referee give different results here, so keep the returned value if a
    // row must be recognised again.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int ReferralStatus::pendingInvitees() const
{
    if (!referees)
        return 0;
    // The comparison is exact and case-sensitive: statuses "converted", "invited" and "Converted"
    // give 2. The count comes from the list alone and does not use the `converted` or `pending`
    // fields, which the backend sends separately.
    return static_cast<int>(std::count_if(referees->cbegin(), referees->cend(), [](const Referee &referee) {
        return referee.status != QLatin1String("converted");
    }));
}

std::optional<ReferralStatus> ReferralStatus::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<ReferralStatus>(json, error, [](const JsonReader &in, ReferralStatus &status) {
        status.code = in.required<QString>(u"code");
        status.link = in.required<QString>(u"link");
        status.converted = in.required<qint64>(u"converted");
        status.pending = in.required<bool>(u"pending");
        // No value_or() here, unlike the team lists: a missing list stays none and remains
        // distinct from an empty one, though pendingInvitees() gives 0 for both.
        status.referees
            = JsonObjectDecoding::objects<Referee>(in, u"referees", [](const JsonReader &r, Referee &referee) {
                  referee.email = r.optional<QString>(u"email");
                  referee.sub = r.optional<QString>(u"sub");
                  referee.status = r.required<QString>(u"status");
              });
    });
}

std::optional<FriendInviteResponse> FriendInviteResponse::decode(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<FriendInviteResponse>(json, error,
                                                            [](const JsonReader &in, FriendInviteResponse &r) {
                                                                r.ok = in.required<bool>(u"ok");
                                                                r.invite_link = in.required<QString>(u"invite_link");
                                                            });
}

} // namespace quillstead
