#pragma once

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// Whether the organisation refuses a kind of proposal outright, before its card is offered. Reads
// only the policy it is given; never fetches.
namespace PolicyPreflight {

// The capability each proposal kind needs: CardCapability<P> of each kind of the proposal pass.
const QHash<MessageKind, QString> &kindCapability();
// The provider whose integration must allow writes: CardKind<P>::writesTo of each card kind.
const QHash<MessageKind, QString> &kindWriteProvider();

// OrgPolicyCopy::blockedCard when the policy refuses the kind, else nothing.
std::optional<QString> blockReason(const EffectivePolicy &policy, MessageKind kind);

} // namespace PolicyPreflight

// A write the client performs itself.
struct ClientWriteAction
{
    enum class Kind { calendarWrite, fileWrite, fileShare };

    Kind kind = Kind::fileWrite;
    QString provider;
    QStringList recipients; // fileShare: e-mail addresses

    static ClientWriteAction calendarWrite(QString provider) { return {Kind::calendarWrite, std::move(provider), {}}; }
    static ClientWriteAction fileWrite(QString provider) { return {Kind::fileWrite, std::move(provider), {}}; }
    static ClientWriteAction fileShare(QString provider, QStringList recipients)
    {
        return {Kind::fileShare, std::move(provider), std::move(recipients)};
    }

    bool operator==(const ClientWriteAction &) const = default;
};

enum class ClientGateVerdict { allow, blocked, unavailable };

namespace ClientActionGate {

// Providers whose writes skip the integration check (compared in lower case).
const QSet<QString> &localProviders();
inline const QString unavailableCopy = QStringLiteral("Couldn't check your organization's settings, try again");

// allow or blocked for the action under the policy; recipients are internal at the organisation
// domain or any sub-domain of it. Pure.
ClientGateVerdict decide(const EffectivePolicy &policy, const ClientWriteAction &action,
                         const std::optional<QString> &orgDomain);

// The failure text of the write, or nothing when it may go ahead. Refreshes a stale shared store
// first; when the policy cannot be fetched, a user last known as an organisation member is refused
// and everybody else allowed. A refusal is also recorded into `context`. Main thread.
QCoro::Task<std::optional<QString>> enforce(ClientWriteAction action, PolicyContext context = {});

// The lower-cased domain of the "email" claim of an identity token; nothing when the token or the
// claim cannot be read, or the e-mail has no "@".
std::optional<QString> emailDomain(const QString &idToken);
// The domain of the signed-in member's identity token; nothing when signed out or unreadable.
QCoro::Task<std::optional<QString>> memberEmailDomain();

} // namespace ClientActionGate

} // namespace quillstead
