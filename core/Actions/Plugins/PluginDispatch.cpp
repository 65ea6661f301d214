/*
 * Turns a channel and a text into the fields of a plugin's tag, runs that plugin and reshapes its
 * execution into a Result. send maps the channel to a tag word, asks the factory held in `m_make`
 * for the plugin, fills the fields and awaits it. A channel without a tag word and a factory that
 * gives no plugin end in the same "isn't supported yet" answer.
 */
#include "core/Actions/Plugins/PluginDispatch.h"

#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Config/SharedInstance.h"

#include <QUuid>

#include <algorithm>

namespace quillstead {

const QString PluginDispatch::idempotencyKeyField = QStringLiteral("idempotency_key");

namespace {

std::optional<QString> tagOf(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::slack:
        return QStringLiteral("slack");
    case ThreadChannel::imessage:
    case ThreadChannel::sms:
        return QStringLiteral("imessage");
    case ThreadChannel::email:
        return QStringLiteral("gmail");
    case ThreadChannel::outlook:
        return QStringLiteral("outlook");
    case ThreadChannel::teams:
        return QStringLiteral("teams");
    // A channel added to the enum counts as unsupported until it gets a case above.
    default:
        return std::nullopt;
    }
}

PluginDispatch::Result unsupported(ThreadChannel channel)
{
    QString name = rawValue(channel);
    // Indexing the first character of an empty name would be out of bounds.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return {false, QStringLiteral("_") + name + QStringLiteral(" sending isn't supported yet_"), {}, {}};
}

std::optional<QString> metadataValue(const QHash<QString, QString> &metadata, const QString &key)
{
    const auto found = metadata.constFind(key);
    // A missing key gives nothing, while a key stored with an empty value still gives that empty
    // text.
    if (found == metadata.cend())
        return std::nullopt;
    return *found;
}

} // namespace

PluginDispatch::PluginDispatch(ActionPluginFactory::Make make)
    : m_make(std::move(make))
{
}

QString PluginDispatch::idempotencyKey(const QString &draftMessageId)
{
    // A namespace of our own: keys never collide with name-based UUIDs minted elsewhere.
    static const QUuid draftNamespace(QStringLiteral("6f0d5c2a-3b7e-4a51-9c1d-8e2f4b6a7d90"));
    // Version 5 hashes the namespace with the id, so the key can be recomputed at each send
    // without being stored. Changing the namespace or the upper-casing would give a draft already
    // sent a different key.
    return QUuid::createUuidV5(draftNamespace, draftMessageId).toString(QUuid::WithoutBraces).toUpper();
}

bool PluginDispatch::looksLikeEmail(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    // Covers both no "@" (-1) and a leading one (0).
    if (at <= 0)
        return false;
    // With "@" as the last character this is an empty view, which then fails for want of a ".".
    const QStringView domain = QStringView(text).sliced(at + 1);
    if (!domain.contains(u'.'))
        return false;
    return std::none_of(domain.begin(), domain.end(), [](QChar c) { return c.isSpace(); });
}

PluginDispatch &PluginDispatch::shared()
{
    return SharedInstance<PluginDispatch>::get();
}

QCoro::Task<PluginDispatch::Result> PluginDispatch::send(ThreadChannel channel, QString recipient,
                                                         std::optional<QString> handle, QString body,
                                                         std::optional<QString> context, PolicyContext policy,
                                                         std::optional<QString> draftMessageId) const
{
    const std::optional<QString> tag = tagOf(channel);
    // Held in the coroutine's frame, so the plugin stays alive until the awaited execution has
    // finished.
    std::unique_ptr<ActionPlugin> plugin = tag ? m_make(*tag) : nullptr;
    if (!plugin)
        co_return unsupported(channel);

    // Slack addresses people by member id: an e-mail handle would not reach them.
    const bool handleUsable
        = handle && !handle->isEmpty() && !(channel == ThreadChannel::slack && looksLikeEmail(*handle));
    TagFields fields{{QStringLiteral("to"), handleUsable ? *handle : recipient}, {QStringLiteral("body"), body}};
    if (context && !context->isEmpty())
        fields.insert(QStringLiteral("context"), *context);
    // An empty id must add no key, or unrelated drafts without an id would all share one.
    if (draftMessageId && !draftMessageId->isEmpty())
        fields.insert(idempotencyKeyField, idempotencyKey(*draftMessageId));
    // Both arguments are moved from here and must not be read afterwards.
    const ActionExecution execution = co_await plugin->execute(std::move(fields), std::move(policy));
    co_return Result{execution.success, execution.resultLine,
                     metadataValue(execution.metadata, QStringLiteral("channel")),
                     metadataValue(execution.metadata, QStringLiteral("ts"))};
}

} // namespace quillstead
