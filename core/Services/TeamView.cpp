/*
 * Decodes the backend's team, invite, join and referral answers, and derives a few values from
 * them. Each decode checks members through a JsonMemberReader and gives either a complete value or
 * nothing, with the reason going to the optional error text. Lists pass through one shared helper
 * that names the failing element, so one bad entry rejects the whole answer. Absent optional
 * members are not failures: they fall back to a default or leave the field as it was.
 */
#include "core/Services/TeamView.h"

#include "core/Services/JsonMember.h"

#include <QJsonArray>
#include <QUuid>

namespace quillstead {

namespace {

// Decodes every element of an array with `decodeOne`; fails on the first element that is not
// an object or does not decode.
template<typename T, typename Fn>
bool decodeList(const QJsonArray &array, const char *name, QList<T> &out, QString *error, Fn decodeOne)
{
    // Elements are appended as they decode, so after a failure the list may hold the earlier ones;
    // callers must discard it, as those here do by returning a failure.
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Gives errors their position, counted from zero: the third member is "members[2]".
        const QString context = QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i);
        // Checked before toObject(), which would turn a number or string into an empty object and
        // hide the real cause.
        if (!array.at(i).isObject()) {
            if (error)
                *error = context + QStringLiteral(": not an object");
            return false;
        }
        const QJsonObject item = array.at(i).toObject();
        JsonMemberReader read(item, error, context);
        T value;
        if (!decodeOne(read, value))
            return false;
        out.append(value);
    }
    return true;
}

} // namespace

std::optional<TeamView> TeamView::decode(const QByteArray &json, QString *error)
{
    const auto object = parseJsonObject(json, error);
    if (!object)
        return std::nullopt;
    TeamView view;
    JsonMemberReader read(*object, error);
    // Optionals keep "absent" apart from "present but empty" or false until the defaults are
    // applied below.
    std::optional<QJsonObject> org, discoverable;
    std::optional<QJsonArray> members, requests;
    std::optional<bool> isAdmin, autoJoin;
    // The && chain stops at the first member that is refused, so later ones are not read.
    if (!(read.optionalObject("org", org) && read.optionalArray("members", members)
          && read.optionalBool("is_admin", isAdmin) && read.optionalArray("pending_requests", requests)
          && read.optionalBool("auto_join", autoJoin) && read.optionalObject("discoverable", discoverable)))
        return std::nullopt;
    // Absent flags read as false, so admin rights and automatic joining need an explicit true from
    // the server.
    view.is_admin = isAdmin.value_or(false);
    view.auto_join = autoJoin.value_or(false);

    // Filled in a local and assigned only once both members have been read; without "org" the view
    // keeps its initial value.
    if (org) {
        Org value;
        JsonMemberReader nested(*org, error, QStringLiteral("org"));
        if (!(nested.optionalString("status", value.status) && nested.optionalString("admin_sub", value.admin_sub)))
            return std::nullopt;
        view.org = value;
    }
    // An absent list is fine and leaves the view's list empty; only a present list with a bad
    // element fails the decode.
    if (members
        && !decodeList(*members, "members", view.members, error, [](JsonMemberReader &r, Member &m) {
               return r.requiredString("cognito_sub", m.cognito_sub) && r.requiredString("email", m.email)
                      && r.requiredString("role", m.role);
           }))
        return std::nullopt;
    if (requests
        && !decodeList(*requests, "pending_requests", view.pending_requests, error,
                       [](JsonMemberReader &r, JoinRequest &j) {
                           // Only the request time may be missing; a request without an id or
                           // email fails the whole view.
                           return r.requiredString("cognito_sub", j.cognito_sub) && r.requiredString("email", j.email)
                                  && r.optionalString("requested_at", j.requested_at);
                       }))
        return std::nullopt;
    // The object is optional, but once present it must carry both flags; only the domain may be
    // left out.
    if (discoverable) {
        Discoverable value;
        JsonMemberReader nested(*discoverable, error, QStringLiteral("discoverable"));
        if (!(nested.optionalString("domain", value.domain) && nested.requiredBool("org_exists", value.org_exists)
              && nested.requiredBool("request_pending", value.request_pending)))
            return std::nullopt;
        view.discoverable = value;
    }
    return view;
}

std::optional<InviteResponse> InviteResponse::decode(const QByteArray &json, QString *error)
{
    return decodeJsonObject<InviteResponse>(json, error, [](JsonMemberReader &read, InviteResponse &response) {
        return read.requiredString("invite_link", response.invite_link) && read.requiredString("token", response.token);
    });
}

std::optional<JoinResponse> JoinResponse::decode(const QByteArray &json, QString *error)
{
    return decodeJsonObject<JoinResponse>(json, error, [](JsonMemberReader &read, JoinResponse &response) {
        // Since "status" is optional, {} decodes successfully with no status, and the caller
        // chooses the fallback.
        return read.optionalString("status", response.status);
    });
}

// Prefers the account id, then the email. With neither, every call makes a new random id, so two
// anonymous referees do not collide, but the result must be kept by anyone who needs it to stay
// the same.
QString ReferralStatus::Referee::id() const
{
    if (sub)
        return *sub;
    if (email)
        return *email;
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Counts every status other than exactly "converted", unknown ones included: "converted",
// "pending", "sent" gives 2. No list gives 0, as an empty one does.
int ReferralStatus::pendingInvitees() const
{
    if (!referees)
        return 0;
    return static_cast<int>(std::count_if(referees->cbegin(), referees->cend(), [](const Referee &referee) {
        return referee.status != QLatin1String("converted");
    }));
}

std::optional<ReferralStatus> ReferralStatus::decode(const QByteArray &json, QString *error)
{
    // Captures error so that failures inside the referee list reach the same text as those of the
    // outer members.
    return decodeJsonObject<ReferralStatus>(json, error, [error](JsonMemberReader &read, ReferralStatus &status) {
        std::optional<QJsonArray> referees;
        if (!(read.requiredString("code", status.code) && read.requiredString("link", status.link)
              && read.requiredInteger("converted", status.converted) && read.requiredBool("pending", status.pending)
              && read.optionalArray("referees", referees)))
            return false;
        // Leaves referees unset, which stays distinguishable from an empty list.
        if (!referees)
            return true;
        QList<Referee> list;
        if (!decodeList(*referees, "referees", list, error, [](JsonMemberReader &r, Referee &referee) {
                return r.optionalString("email", referee.email) && r.optionalString("sub", referee.sub)
                       && r.requiredString("status", referee.status);
            }))
            return false;
        // Assigned only after all referees decoded, so a partial list is not stored.
        status.referees = list;
        return true;
    });
}

std::optional<FriendInviteResponse> FriendInviteResponse::decode(const QByteArray &json, QString *error)
{
    return decodeJsonObject<FriendInviteResponse>(json, error, [](JsonMemberReader &read, FriendInviteResponse &r) {
        return read.requiredBool("ok", r.ok) && read.requiredString("invite_link", r.invite_link);
    });
}

} // namespace quillstead
