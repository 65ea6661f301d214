#include "app/Actions/RememberPlugin.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Services/Contacts/ContactRoutingMirror.h"

#include <QStringList>

#include <utility>

namespace quillstead {

namespace {

const QStringList keys = {QStringLiteral("preferred_channel"), QStringLiteral("category"), QStringLiteral("role"),
                          QStringLiteral("nickname")};

} // namespace

RememberPlugin::RememberPlugin(const PluginServices &services)
    : RememberPlugin(services.resolver, &RememberPlugin::mirrorToBackend)
{
}

RememberPlugin::RememberPlugin(ContactResolving &resolver, Mirror mirror)
    : m_resolver(resolver)
    , m_mirror(std::move(mirror))
{
}

QString RememberPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

QCoro::Task<void> RememberPlugin::mirrorToBackend(QString contactId, QString key, QString value)
{
    if (key == QLatin1String("nickname"))
        co_await ContactRoutingMirror::setNickname(std::move(value), std::move(contactId));
    else
        co_await ContactRoutingMirror::setPreference(std::move(contactId), std::move(key), std::move(value));
}

QCoro::Task<ActionExecution> RememberPlugin::execute(TagFields fields, PolicyContext)
{
    const QString contact = TagFieldRules::trimmed(fields, QStringLiteral("contact"));
    const QString key = TagFieldRules::trimmed(fields, QStringLiteral("key")).toLower();
    const QString value = TagFieldRules::trimmed(fields, QStringLiteral("value"));
    if (contact.isEmpty() || key.isEmpty() || value.isEmpty())
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Remember failed: missing contact, key, or value_"),
                                          QStringLiteral("missing_fields"));
    if (!keys.contains(key))
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Don't know how to remember '") + key
                                              + QStringLiteral("'_"),
                                          QStringLiteral("unknown_key"));
    const QString lowered = value.toLower();
    if (key == QLatin1String("preferred_channel") && lowered != QLatin1String("imessage")
        && lowered != QLatin1String("slack") && lowered != QLatin1String("gmail"))
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Preferred channel must be imessage / slack / gmail_"),
                                          QStringLiteral("invalid_value"));
    if (key == QLatin1String("category") && !MessageCategories::fromRawIfKnown(value))
        co_return ActionExecution::failed(
            QStringLiteral("_\u2717 Category must be work / personal / family / unknown_"),
            QStringLiteral("invalid_value"));

    const QString hint = QStringLiteral("remember preference ") + key + u'=' + value;
    const ContactResolution resolution
        = co_await m_resolver.resolve(contact, QStringLiteral("any"), hint, std::nullopt);
    switch (resolution.kind()) {
    case ContactResolution::Kind::notFound:
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Couldn't find ") + contact
                                              + QStringLiteral(" to remember about_"),
                                          QStringLiteral("not_found"));
    case ContactResolution::Kind::needsDisambiguation: {
        QStringList names;
        for (const ResolvedContact &candidate : resolution.candidates().mid(0, 3))
            names.append(candidate.displayName);
        co_return ActionExecution::failed(QStringLiteral("_\u26a0 Which ") + contact + QStringLiteral("? ")
                                              + names.join(QStringLiteral(", ")) + u'_',
                                          QStringLiteral("ambiguous"));
    }
    case ContactResolution::Kind::resolved:
        break;
    }
    const ResolvedContact found = *resolution.contact();
    m_resolver.setPreference(found.id, key, lowered);
    if (m_mirror) {
        QCoro::Task<void> mirrored = m_mirror(found.id, key, lowered);
        co_await std::move(mirrored);
    }
    co_return ActionExecution{true,
                              QStringLiteral("_\u2713 Remembered: ") + found.displayName + QStringLiteral(" \u2192 ")
                                  + key + QStringLiteral(" = ") + lowered + u'_',
                              {{QStringLiteral("contact"), found.id}, {QStringLiteral("key"), key}}};
}

} // namespace quillstead
