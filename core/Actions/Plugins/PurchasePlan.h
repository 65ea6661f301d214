#pragma once

// The rules behind the purchase approval tag (a browser tool refused a money or irreversible action)
// and of waiting for an admin's decision when the organisation requires one.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace quillstead {

namespace PurchasePlan {

using ParseResult = PlanParseResult<BrowserApprovalProposalPayload>;

// The body of the money-action call; with `approval_id` the call redeems an admin's approval.
struct RequestBody
{
    QString host;
    QString label;
    std::optional<QString> amount_label;
    std::optional<QString> screenshot_file_id;
    std::optional<QString> approval_id;

    // Absent fields are left out.
    QJsonObject jsonObject() const;
    bool operator==(const RequestBody &) const = default;
};

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString endpointPath;
inline constexpr int maxLabelLength = 500;
inline constexpr int maxTotalLength = 80;
inline constexpr const char *screenshotIdPattern = "^[A-Za-z0-9_-]{1,128}$";

ParseResult parse(const TagFields &fields);
// As the vault's rule, but a leading "www." is dropped.
std::optional<QString> normalizeSite(const QString &raw);
RequestBody requestBody(const BrowserApprovalProposalPayload &payload);
QString headline(const QString &site, const std::optional<QString> &total);
// The model's prompt tells it to look for the token in this message.
QString approvedMessage(const QString &label, const QString &token);
QString rejectedMessage(const QString &label);

} // namespace PurchasePlan

namespace PurchaseRedeem {

// What one redeem of an admin's approval gave.
struct Result
{
    enum class Kind { minted, stillWaiting, declined, expired, blocked };
    Kind kind = Kind::stillWaiting;
    QString token; // minted only

    static Result minted(QString token) { return {Kind::minted, std::move(token)}; }
    static Result stillWaiting() { return {Kind::stillWaiting, {}}; }
    static Result declined() { return {Kind::declined, {}}; }
    static Result expired() { return {Kind::expired, {}}; }
    static Result blocked() { return {Kind::blocked, {}}; }
    bool operator==(const Result &) const = default;
};

// Between two checks while the card is shown.
inline constexpr double pollInterval = 30.0;
// Seven days.
inline constexpr double maxWait = 604800.0;

extern const QString declinedCopy;
extern const QString expiredCopy;

// Applied, with an admin approval id, no token and no recorded decision.
bool isWaiting(const BrowserApprovalProposalPayload &payload);
bool shouldCheck(const BrowserApprovalProposalPayload &payload, const QDateTime &now);
// One answer of the money-action endpoint to a redeem. A failure never ends a wait: only a token,
// the admin's or the organisation's refusal and a lapsed request do.
Result classify(int status, const QByteArray &data);
// Records the start of the wait when it has none, then the result. Only the backend's explicit
// answers and the maximum wait end a wait.
void apply(const Result &result, BrowserApprovalProposalPayload &payload, const QDateTime &now);

} // namespace PurchaseRedeem

} // namespace quillstead
