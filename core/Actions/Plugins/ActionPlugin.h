#pragma once

// What an action tag's plugin offers the interceptor: its tag, the paragraph of the action-tag prompt
// that teaches it, and the immediate execution of a tag's fields. Proposal plugins add the payload a
// tag proposes and the run of an approved payload. Main thread; executions may suspend.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>
#include <variant>

namespace quillstead {

// The outcome of one immediate execution.
struct ActionExecution
{
    bool success = false;
    QString resultLine;               // takes the tag's place in the reply; may be empty
    QHash<QString, QString> metadata; // log facts; "error" carries the reason of a failure

    static ActionExecution failed(QString line, QString error)
    {
        return {false, std::move(line), {{QStringLiteral("error"), std::move(error)}}};
    }
    bool operator==(const ActionExecution &) const = default;
};

class ActionPlugin
{
public:
    virtual ~ActionPlugin() = default;

    virtual QString tagName() const = 0;
    virtual QString systemPromptFragment() const = 0;
    // Never throws: every failure is an execution with success false.
    virtual QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) = 0;
};

// How an approved payload's run ended.
struct ProposalApplication
{
    ProposalStatus status = ProposalStatus::failed;
    std::optional<QString> error;
    // The payload with the result fields the run wrote (a job's id, a token); none when only the
    // status and the error changed. Its own status and error are not read.
    std::optional<ChatPayload> payload;
    bool operator==(const ProposalApplication &) const = default;
};

// A plugin whose tags become cards: the proposal passes ask it for a payload without knowing its
// type.
class ProposingPlugin : public ActionPlugin
{
public:
    // The payload a tag asks for, or the failure line that takes the tag's place.
    virtual QCoro::Task<std::variant<ChatPayload, QString>> proposePayload(TagFields fields) = 0;
};

template <typename P>
class ProposalPlugin : public ProposingPlugin
{
public:
    using Payload = P;

    // The kind's own tag: a stand-in plugin of a test may answer another.
    QString tagName() const override { return CardKind<P>::tag(); }

    virtual QCoro::Task<PlanParseResult<P>> propose(TagFields fields) = 0;
    virtual QCoro::Task<ProposalApplication> apply(P payload, PolicyContext context) = 0;

    QCoro::Task<std::variant<ChatPayload, QString>> proposePayload(TagFields fields) final
    {
        const PlanParseResult<P> parsed = co_await propose(std::move(fields));
        if (const P *payload = parsed.payload())
            co_return ChatPayload(*payload);
        co_return *parsed.errorLine();
    }
};

} // namespace quillstead
