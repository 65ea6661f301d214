#pragma once

// The `message` tag ("tell Marlo …" without a channel): the recipient is resolved to one contact and
// the message handed to the channel its stored preferences, the message's context and its addresses
// choose, through that channel's own plugin. The router sends nothing itself, and the proposal
// plugins it may reach (Slack, Gmail) refuse to execute, so only the iMessage route sends. A reply's
// own tags never get here: direct sends are refused in replies. Main thread; no state.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <memory>

namespace quillstead {

class MessagePlugin final : public ActionPlugin
{
public:
    // The services' resolver; the channel plugins come from the application's maker.
    explicit MessagePlugin(const PluginServices &services);
    // The channel plugins come from `make`, one of each made here.
    MessagePlugin(const ActionPluginFactory::Make &make, ContactResolving &resolver);

    QString tagName() const override { return QStringLiteral("message"); }
    QString systemPromptFragment() const override;
    // Reads "to", "body" and "context"; never throws. On success the resolver learns the confirmation
    // and the contact's last used channel; a failure records nothing.
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;

private:
    ActionPlugin *plugin(const QString &channel) const;

    ContactResolving &m_resolver;
    std::unique_ptr<ActionPlugin> m_imessage;
    std::unique_ptr<ActionPlugin> m_slack;
    std::unique_ptr<ActionPlugin> m_gmail;
};

} // namespace quillstead
