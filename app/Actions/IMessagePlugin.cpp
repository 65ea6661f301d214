/*
 * Sends one message per tag, turning the tag's fields into an address, then a send, then a result
 * line with metadata. Missing fields and flagged recipients are refused before anything is looked
 * up; a literal address skips the resolver, while a name must resolve to exactly one contact that
 * has an iMessage address. Once the send succeeds, a resolved name is reported back to the
 * resolver. Each failure comes back as a result whose text the user reads and whose metadata
 * carries a code or detail.
 */
#include "app/Actions/IMessagePlugin.h"

#include "core/Actions/Plugins/RecipientCopy.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

// Names this channel to the resolver, both when looking a contact up and when recording a
// confirmation.
const QString channel = QStringLiteral("imessage");

const QString fragmentText = QStringLiteral(
    "To send an iMessage / SMS, emit this tag inline at the natural moment:\n"
    "<imessage>\n"
    "<to>recipient name OR phone OR email</to>\n"
    "<body>message text</body>\n"
    "<context>work | personal | family | unknown</context>\n"
    "</imessage>\n"
    "The Mac resolves names from the user's contacts; you can pass \"Oskar\" rather than a phone number. Always "
    "include <context> when known \u2014 it disambiguates when the user has multiple contacts of the same name "
    "(e.g. work-Tamsin vs personal-Tamsin). Use \"unknown\" only if neither the body nor the conversation gives a "
    "signal.");

} // namespace

IMessagePlugin::IMessagePlugin(const PluginServices &services)
    : IMessagePlugin(MessagesService(), services.resolver)
{
}

IMessagePlugin::IMessagePlugin(MessagesService messages, ContactResolving &resolver)
    : m_messages(std::move(messages))
    , m_resolver(resolver)
{
}

QString IMessagePlugin::systemPromptFragment() const
{
    return fragmentText;
}

// "+1 555 0100" holds eight numeric characters and counts as an address; "Marlo 2024" holds four
// and goes to the contact look-up. An "@" anywhere settles it without counting.
bool IMessagePlugin::isAddress(const QString &text)
{
    if (text.contains(u'@'))
        return true;
    int numeric = 0;
    // Counted by code point, since a digit outside the basic plane takes two UTF-16 units and
    // neither half is a number by itself.
    for (const char32_t codePoint : text.toUcs4()) {
        if (QChar::isNumber(codePoint))
            ++numeric;
    }
    return numeric >= 7;
}

QCoro::Task<ActionExecution> IMessagePlugin::execute(TagFields fields, PolicyContext)
{
    const QString to = fields.value(QStringLiteral("to")).trimmed();
    const QString body = fields.value(QStringLiteral("body")).trimmed();
    const std::optional<MessageCategory> category = RecipientCopy::tagCategory(fields);
    if (to.isEmpty() || body.isEmpty())
        co_return ActionExecution::failed(QStringLiteral("_\u2717 iMessage failed: missing recipient or body_"),
                                          QStringLiteral("missing_fields"));
    // Checked before the address test: a flagged literal address is refused too.
    if (fields.value(QStringLiteral("recipient_unverified")) == QLatin1String("true"))
        co_return ActionExecution::failed(
            QStringLiteral("_\u2717 Didn't send: ") + to
                + QStringLiteral(" isn't in your contacts and didn't come from this conversation. Ask Ondi to look the "
                                 "contact up, or repeat the address yourself._"),
            QStringLiteral("recipient_unverified"));

    // Both start as the text given, so they differ later only if a contact was resolved. The
    // address is sent to; the label is what the user reads.
    QString address = to;
    QString label = to;
    if (!isAddress(to)) {
        const ContactResolution resolution = co_await m_resolver.resolve(to, channel, body, category);
        switch (resolution.kind()) {
        case ContactResolution::Kind::notFound:
            co_return RecipientCopy::notFoundExecution(to);
        case ContactResolution::Kind::needsDisambiguation:
            co_return RecipientCopy::ambiguousExecution(to, resolution.candidates(),
                                                        QStringLiteral("Be more specific (e.g. \"Oskar Brandt\")."));
        case ContactResolution::Kind::resolved:
            break;
        }
        // Reached only for a resolved contact: the other kinds have returned from the switch, so
        // the contact can be dereferenced.
        const ResolvedContact &contact = *resolution.contact();
        if (!contact.imessageAddress)
            co_return ActionExecution{
                false,
                QStringLiteral("_\u2717 ") + contact.displayName + QStringLiteral(" has no iMessage address on file_"),
                {{QStringLiteral("error"), QStringLiteral("no_address")}, {QStringLiteral("contact"), contact.id}}};
        address = *contact.imessageAddress;
        label = contact.displayName;
    }

    // Holds the refusal until the handler has ended, so the log line and the failed result are
    // built in ordinary coroutine code.
    std::optional<MessagesSendError> failure;
    try {
        co_await m_messages.send(address, body);
    } catch (const MessagesSendError &error) {
        failure = error;
    }
    if (failure) {
        qCInfo(Log::app, "IMessagePlugin.execute: send refused: %s", failure->what());
        co_return ActionExecution::failed(QStringLiteral("_\u2717 iMessage to ") + label + QStringLiteral(" failed: ")
                                              + failure->description() + u'_',
                                          failure->description());
    }
    // Runs after a successful send only. For a literal address both strings are still the original
    // text and nothing is recorded; for "Oskar" resolved to "Oskar Brandt" the name typed is
    // stored with the address used.
    if (label != address)
        m_resolver.recordConfirmation(to, channel, address);
    co_return ActionExecution{
        true, QStringLiteral("_\u2713 iMessage sent to ") + label + u'_', {{QStringLiteral("recipient"), label}}};
}

} // namespace quillstead
