#pragma once

// The `imessage` tag: one iMessage or text sent at once to a literal address or to a contact's
// iMessage address. A reply's own tags never get here (direct sends are refused in replies): the
// message router, approved drafts and catch-up replies call `execute`. Main thread; no state.

#include "app/Actions/PluginServices.h"
#include "app/Services/Messaging/MessagesService.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Services/Contacts/ContactResolving.h"

namespace quillstead {

class IMessagePlugin final : public ActionPlugin
{
public:
    // The services' resolver and this computer's messages.
    explicit IMessagePlugin(const PluginServices &services);
    IMessagePlugin(MessagesService messages, ContactResolving &resolver);

    QString tagName() const override { return QStringLiteral("imessage"); }
    QString systemPromptFragment() const override;
    // Reads "to", "body", "context" and "recipient_unverified"; never throws.
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;

    // Used as written, without a contact look-up: anything with "@", or seven or more numeric
    // characters (any script's digits, fractions) whatever separates them.
    static bool isAddress(const QString &text);

private:
    MessagesService m_messages;
    ContactResolving &m_resolver;
};

} // namespace quillstead
