/*
 * Ends a hand-off session and turns the ways it can fail into text for the card. `apply` awaits
 * the client and gathers at most one failure text; the status and the error message both follow
 * from whether that text is present. `failureText` decides which client errors count as failures
 * at all.
 */
#include "app/Actions/BrowserHandoffPlugin.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

namespace quillstead {

namespace {

const QString couldNotEnd = QStringLiteral("Couldn't end the hand-off. ");

} // namespace

BrowserHandoffPlugin::BrowserHandoffPlugin(BrowserHandoffClient::HostProvider instanceHost)
    : PlanCardPlugin(&BrowserHandoffPlan::parse)
    , m_instanceHost(std::move(instanceHost))
{
}

std::optional<QString> BrowserHandoffPlugin::failureText(const BrowserHandoffError &error)
{
    using Kind = BrowserHandoffError::Kind;
    switch (error.kind()) {
    // No text means no failure: `apply` then marks the card applied, just as after a normal end.
    case Kind::ended:
        return std::nullopt;
    case Kind::notSignedIn:
        return IntegrationsCopy::signInFirst;
    case Kind::noAssistant:
        return IntegrationsCopy::notDeployed;
    case Kind::http:
    case Kind::transport:
    case Kind::badResponse:
        break;
    }
    return couldNotEnd + FailureSentence::of(error);
}

QCoro::Task<ProposalApplication> BrowserHandoffPlugin::apply(BrowserHandoffProposalPayload payload, PolicyContext)
{
    // A fresh client per end: nothing of an earlier session's request outlives it.
    BrowserHandoffClient client(m_instanceHost);
    std::optional<QString> failure;
    try {
        co_await client.end(payload.handoffId);
    } catch (const BrowserHandoffError &error) {
        // This may leave `failure` empty even though an error was caught, which is why the warning
        // is logged only when there is a text.
        failure = failureText(error);
        if (failure)
            qCWarning(Log::app, "browser hand-off: end failed err=%s", error.what());
    } catch (const std::exception &error) {
        failure = QStringLiteral("Couldn't end the hand-off: ") + QString::fromUtf8(error.what());
    }
    payload.status = failure ? ProposalStatus::failed : ProposalStatus::applied;
    // On success this assigns an empty value, which also clears an error left in the payload by an
    // earlier attempt.
    payload.errorMessage = failure;
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
