#include "app/Actions/BrowserHandoffPlugin.h"

#include "core/Actions/Plugins/BrowserHandoffPlan.h"

namespace quillstead {

BrowserHandoffPlugin::BrowserHandoffPlugin(BrowserHandoffClient::HostProvider instanceHost)
    : PlanCardPlugin(QStringLiteral("browser_handoff"), &BrowserHandoffPlan::parse)
    , m_instanceHost(std::move(instanceHost))
{
}

std::optional<QString> BrowserHandoffPlugin::failureText(const BrowserHandoffError &error)
{
    using Kind = BrowserHandoffError::Kind;
    switch (error.kind()) {
    case Kind::http:
        return QStringLiteral("Couldn't end the hand-off (%1).").arg(error.status());
    case Kind::transport:
        return QStringLiteral("Couldn't reach Ondi: ") + error.message();
    case Kind::ended:
        return std::nullopt;
    case Kind::notSignedIn:
        return QStringLiteral("Sign in to Ondi first.");
    case Kind::noAssistant:
        return QStringLiteral("Ondi isn't deployed yet.");
    case Kind::badResponse:
        return QStringLiteral("Couldn't end the hand-off (bad response).");
    }
    return QStringLiteral("Couldn't end the hand-off: ") + QString::fromUtf8(error.what());
}

QCoro::Task<ProposalApplication> BrowserHandoffPlugin::apply(BrowserHandoffProposalPayload payload, PolicyContext)
{
    // A fresh client per end: nothing of an earlier session's request outlives it.
    BrowserHandoffClient client(m_instanceHost);
    std::optional<QString> failure;
    try {
        co_await client.end(payload.handoffId);
    } catch (const BrowserHandoffError &error) {
        failure = failureText(error);
    } catch (const std::exception &error) {
        failure = QStringLiteral("Couldn't end the hand-off: ") + QString::fromUtf8(error.what());
    }
    payload.status = failure ? ProposalStatus::failed : ProposalStatus::applied;
    payload.errorMessage = failure;
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
