/*
 * Routes a message that names no channel. The recipient is resolved first, because the channel
 * depends on the contact's addresses and stored preferences; the fields are then rebuilt for the
 * chosen plugin, whose answer is returned unchanged. The three channel plugins are made once in
 * the constructor and owned here. What the resolver learns depends on that answer's success flag.
 */
#include "app/Actions/MessagePlugin.h"

#include "app/Actions/ApplicationPlugins.h"
#include "core/Actions/Plugins/MessageRoutePolicy.h"
#include "core/Actions/Plugins/RecipientCopy.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

const QString fragmentText = QStringLiteral(
    "For channel-neutral message intents (the user says \"message X\", \"let X know\", \"tell X\", or doesn't "
    "otherwise specify a verb), emit:\n"
    "<message>\n"
    "<to>recipient name OR address</to>\n"
    "<body>message text</body>\n"
    "<context>work | personal | family | unknown</context>\n"
    "</message>\n"
    "The Mac picks the right channel (iMessage / Slack / email) from the recipient's stored preference + the "
    "context. Use a specific tag (<imessage>, <slack>, <gmail>) when the user explicitly named a verb like "
    "\"text\" / \"slack\" / \"email\".");

} // namespace

MessagePlugin::MessagePlugin(const PluginServices &services)
    : MessagePlugin(&ApplicationPlugins::make, services.resolver)
{
}

// The maker is used only during construction and is not kept; the resolver is kept by reference
// and must outlive this plugin.
MessagePlugin::MessagePlugin(const ActionPluginFactory::Make &make, ContactResolving &resolver)
    : m_resolver(resolver)
    , m_imessage(make(QStringLiteral("imessage")))
    , m_slack(make(QStringLiteral("slack")))
    , m_gmail(make(QStringLiteral("gmail")))
{
}

QString MessagePlugin::systemPromptFragment() const
{
    return fragmentText;
}

// Returns a borrowed pointer, or null for a name that is none of the three. The caller relies on
// that null to report that the contact can't be reached.
ActionPlugin *MessagePlugin::plugin(const QString &channel) const
{
    if (channel == QLatin1String("imessage"))
        return m_imessage.get();
    if (channel == QLatin1String("slack"))
        return m_slack.get();
    if (channel == QLatin1String("gmail"))
        return m_gmail.get();
    return nullptr;
}

QCoro::Task<ActionExecution> MessagePlugin::execute(TagFields fields, PolicyContext context)
{
    const QString to = fields.value(QStringLiteral("to")).trimmed();
    const QString body = fields.value(QStringLiteral("body")).trimmed();
    const std::optional<MessageCategory> category = RecipientCopy::tagCategory(fields);
    if (to.isEmpty() || body.isEmpty())
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Message failed: missing recipient or body_"),
                                          QStringLiteral("missing_fields"));

    // "any" is passed in place of a channel because none has been chosen yet. The body and
    // category go along to help choose between contacts.
    const ContactResolution resolution = co_await m_resolver.resolve(to, QStringLiteral("any"), body, category);
    switch (resolution.kind()) {
    case ContactResolution::Kind::notFound:
        co_return RecipientCopy::notFoundExecution(to);
    case ContactResolution::Kind::needsDisambiguation:
        co_return RecipientCopy::ambiguousExecution(to, resolution.candidates());
    case ContactResolution::Kind::resolved:
        break;
    }
    const ResolvedContact contact = *resolution.contact();
    // Both stored preferences are read under the contact's id, not the name typed, so "Tamsin" and
    // a fuller name that resolve to the same contact share them.
    const QString channel = MessageRoutePolicy::pickChannel(
        contact, category, m_resolver.preference(contact.id, MessageRoutePolicy::preferredChannelKey),
        m_resolver.preference(contact.id, MessageRoutePolicy::lastUsedChannelKey));
    ActionPlugin *chosen = plugin(channel);
    if (!chosen)
        co_return ActionExecution::failed(QStringLiteral("_\u2717 No way to reach ") + contact.displayName
                                              + QStringLiteral(" \u2014 add a phone, email, or Slack account_"),
                                          QStringLiteral("no_channel"));

    qCInfo(Log::app, "MessagePlugin.execute: routed to %s", qUtf8Printable(channel));
    // The tag's own fields are not forwarded: the channel gets a new set built from the resolved
    // contact, the trimmed body and the category.
    const ActionExecution answer = co_await chosen->execute(
        MessageRoutePolicy::channelFields(channel, contact, body, category), std::move(context));
    // Only a successful answer may change what is remembered. The last used channel stored here is
    // read back by the routing above for the next message to this contact.
    if (answer.success) {
        m_resolver.recordConfirmation(to, channel, contact.id);
        m_resolver.setPreference(contact.id, MessageRoutePolicy::lastUsedChannelKey, channel);
    }
    co_return answer;
}

} // namespace quillstead
