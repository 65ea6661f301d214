/*
 * Turns a hand-off payload and a few plain values into the card's words, its wait times and the
 * sheet's size. No function here keeps state between calls.
 */
#include "app/Main/Thread/Cards/BrowserHandoffCardRules.h"

#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Chat/Payloads/CardKinds.h"

#include <algorithm>

namespace quillstead::BrowserHandoffCardRules {

QString statusText(const std::optional<BrowserHandoffProposalPayload> &payload)
{
    return payload ? CardKindTable::statusWord(*payload) : QStringLiteral("human check");
}

QString statusLineText(const std::optional<BrowserHandoffProposalPayload> &payload, bool live,
                       const std::optional<QString> &frameURL)
{
    if (!payload)
        return QString();
    switch (payload->status) {
    case ProposalStatus::pending:
        return (live ? QStringLiteral("live \u00b7 ") : QStringLiteral("connecting \u00b7 "))
            + BrowserHandoffPlan::hostLabel(frameURL, payload->site);
    case ProposalStatus::executing:
        return QStringLiteral("ending\u2026");
    case ProposalStatus::applied:
        return QStringLiteral("ended \u00b7 you finished the check");
    case ProposalStatus::failed:
        return QStringLiteral("ended");
    case ProposalStatus::rejected:
        return QStringLiteral("ended \u00b7 cancelled");
    }
    // Reached only by a status outside the listed values. With no default label, a compiler can
    // warn when a new status is not handled above.
    return QString();
}

bool canSaveVault(bool saving, const QString &username, const QString &password)
{
    return !saving && !username.trimmed().isEmpty() && !password.isEmpty();
}

int retryDelayMs(int count)
{
    // A negative count is read as 0. Count 0 gives 500 ms, 4 gives 2500 ms, and 5 or more stays at
    // 3000 ms.
    return std::min((std::max(count, 0) + 1) * 500, 3000);
}

QSize sheetIdealSize(int viewportWidth, int viewportHeight)
{
    // A 1280 × 720 viewport gives 1312 × 800; for 600 × 400 both sums, 632 and 480, fall short, so
    // the minimum is used.
    return QSize(std::max(viewportWidth + 32, sheetMinimumSize.width()),
                 std::max(viewportHeight + 80, sheetMinimumSize.height()));
}

} // namespace quillstead::BrowserHandoffCardRules
