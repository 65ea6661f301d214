#pragma once

#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// Sends a text to someone on a channel through the action plugin of that channel, as a tag of the
// plugin would. Main thread.
class PluginDispatch
{
public:
    struct Result
    {
        bool success = false;
        QString confirmation;                     // shown to the user
        std::optional<QString> externalThreadRef; // the execution's "channel"
        std::optional<QString> externalTs;        // the execution's "ts"

        bool operator==(const Result &) const = default;
    };

    explicit PluginDispatch(ActionPluginFactory::Make make = ActionPluginFactory::make);

    // The application's dispatch unless a test installed another through SharedInstance<PluginDispatch>.
    static PluginDispatch &shared();

    // Executes the channel's tag with "to" (the handle when there is one, except one shaped like an
    // e-mail address on Slack; else the recipient), "body" and a non-empty "context"; a draft's message id adds its
    // idempotency key. Channels without a sending plugin answer that sending isn't supported.
    // Writes report into `policy`.
    QCoro::Task<Result> send(ThreadChannel channel, QString recipient, std::optional<QString> handle, QString body,
                             std::optional<QString> context, PolicyContext policy = {},
                             std::optional<QString> draftMessageId = std::nullopt) const;

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    // The field that carries a draft's key to the plugin: only dispatch sets it (a reply's tags of
    // the sending channels are never executed).
    static const QString idempotencyKeyField;
    // A name-based UUID of the draft's message id, upper-case, without braces: every send of one
    // draft carries the same key, so a resend after a lost answer is not a second mail.
    static QString idempotencyKey(const QString &draftMessageId);

    // An e-mail address's shape: a first "@" that is not the first character, followed by text with
    // a "." and no white space.
    static bool looksLikeEmail(const QString &text);

private:
    ActionPluginFactory::Make m_make;
};

} // namespace quillstead
