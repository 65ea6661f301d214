#include "app/Actions/SlackPlugin.h"

#include "core/Services/Http/FailureSentence.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Actions/Plugins/SlackSendRules.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Contacts/SlackIds.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/ClientFailure.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace quillstead {

namespace {

const QString channelKey = QStringLiteral("slack");

using Result = PlanParseResult<SlackProposalPayload>;

QString notInPostingWorkspace(const QString &name)
{
    return QStringLiteral("_\u2717 ") + name + QStringLiteral(" isn't in the Slack workspace you're sending from_");
}

bool isMemberId(const QString &text)
{
    return (text.startsWith(u'U') || text.startsWith(u'W')) && SlackMentionPolicy::looksLikeSlackId(text);
}

SlackProposalPayload failed(SlackProposalPayload payload, QString text)
{
    payload.status = ProposalStatus::failed;
    payload.errorMessage = std::move(text);
    payload.answerLost.reset();
    return payload;
}

bool isAnswerLost(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ClientFailure &failure) {
        return failure.failureKind() == FailureKind::answerLost;
    } catch (...) {
    }
    return false;
}

} // namespace

SlackPlugin::SlackPlugin(const PluginServices &services)
    : SlackPlugin(services.resolver)
{
}

SlackPlugin::SlackPlugin(ContactResolving &resolver, SlackWorkspaceDirectory &directory,
                         std::optional<QString> slackHost)
    : m_resolver(resolver)
    , m_directory(directory)
    , m_host(std::move(slackHost))
{
}

QString SlackPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

bool SlackPlugin::looksLikeSlackId(QStringView text)
{
    return SlackMentionPolicy::looksLikeSlackId(text);
}

std::optional<QString> SlackPlugin::dmRecipientId(const QString &target)
{
    const QString id = SlackSendRules::trimmedOfBlanks(target);
    if (!isMemberId(id))
        return std::nullopt;
    return id;
}

QString SlackPlugin::sendFailureMessage(const std::exception_ptr &error, const QString &destination)
{
    const QString prefix = QStringLiteral("Slack send failed: ");
    try {
        std::rethrow_exception(error);
    } catch (const SlackError &slack) {
        if (slack.kind() == SlackError::Kind::slackApi)
            return SlackSendRules::failureCopy(slack.code(), destination);
        return prefix + slack.description();
    } catch (const SlackTransportError &transport) {
        if (transport.failureKind() == FailureKind::foreignAnswer)
            return QStringLiteral("Slack send failed. ") + FailureSentence::of(transport, QStringLiteral("Slack"));
        return prefix + transport.message();
    } catch (const std::exception &other) {
        return prefix + QString::fromUtf8(other.what());
    } catch (...) {
    }
    return prefix + QStringLiteral("unknown error");
}

QString SlackPlugin::tokenFailureMessage(const std::exception_ptr &error)
{
    if (!error)
        return notConnectedCopy;
    try {
        std::rethrow_exception(error);
    } catch (const SlackError &slack) {
        const int status = slack.kind() == SlackError::Kind::tokenFetchFailed ? slack.status() : 0;
        if (status != 401 && status != 403 && status != 404)
            return sendFailureMessage(error, {});
    } catch (...) {
    }
    return gotNoAnswer(error) ? IntegrationsCopy::unreachable : notConnectedCopy;
}

QCoro::Task<SlackToken> SlackPlugin::fetchToken(std::optional<QString> account)
{
    const SlackToken token = co_await m_tokens.fetchToken(std::move(account));
    co_return token;
}

QCoro::Task<ActionExecution> SlackPlugin::execute(TagFields fields, PolicyContext)
{
    if (!fields.contains(PluginDispatch::idempotencyKeyField))
        co_return ActionExecution::failed(QString(), QStringLiteral("slack plugin uses propose/apply path"));
    const Result proposed = co_await propose(fields);
    if (const QString *line = proposed.errorLine())
        co_return ActionExecution::failed(*line, QStringLiteral("slack_draft"));
    const SlackProposalPayload sent = co_await send(*proposed.payload());
    if (sent.status != ProposalStatus::applied || !m_lastPosted)
        co_return ActionExecution::failed(QStringLiteral("_\u2717 ") + sent.errorMessage.value_or(QString()) + u'_',
                                          QStringLiteral("slack_send"));
    co_return ActionExecution{true,
                              QStringLiteral("_\u2713 Slack message sent to ") + sent.displayName + u'_',
                              {{QStringLiteral("recipient"), sent.displayName},
                               {QStringLiteral("channel"), m_lastPosted->channel},
                               {QStringLiteral("ts"), m_lastPosted->ts}}};
}

QCoro::Task<Result> SlackPlugin::propose(TagFields fields)
{
    const QString to = TagFieldRules::trimmed(fields, QStringLiteral("to"));
    const QString body = TagFieldRules::trimmed(fields, QStringLiteral("body"));
    const auto contextField = fields.constFind(QStringLiteral("context"));
    const std::optional<QString> context
        = contextField == fields.cend() ? std::nullopt : std::optional<QString>(*contextField);
    const std::optional<MessageCategory> category = MessageCategories::fromRawIfKnown(context);
    if (const QString missing = TagFieldRules::missingRecipientOrMessage(to, body); !missing.isEmpty())
        co_return Result::error(TagFieldRules::errorLine(QStringLiteral("Slack draft"), missing));

    const std::optional<SlackToken> primary = m_tokens.cachedPrimary();
    QString target = to;
    QString displayName = to;
    if (to.startsWith(u'#')) {
        // A channel by name goes as written.
    } else if (looksLikeSlackId(to)) {
        std::optional<QString> named = m_resolver.displayName(to, channelKey);
        if (!named && isMemberId(to) && primary) {
            // Read at each proposal: the configuration may point elsewhere than when the plugin was made.
            const QString host = m_host.value_or(ProviderHosts::configured().slack);
            named = co_await SlackWebApi::userName(host, primary->accessToken, to, m_lifetime.token());
        }
        // An id alone names nobody a person knows: without a name it is said to be Slack's.
        displayName = named.value_or(
            (isMemberId(to) ? QStringLiteral("Slack user ") : QStringLiteral("Slack conversation ")) + to);
        if (isMemberId(to) && primary) {
            const std::optional<QString> stored = m_directory.teamId(to);
            if (stored && *stored != primary->teamId) {
                // The id is a member of another workspace: the same person here, by name, or nobody.
                const std::optional<QString> here = named ? m_directory.userId(*named, primary->teamId) : std::nullopt;
                if (!here)
                    co_return Result::error(notInPostingWorkspace(displayName));
                target = *here;
            }
        }
    } else {
        const QString name = to.startsWith(u'@') ? to.mid(1) : to;
        const ContactResolution resolution = co_await m_resolver.resolve(name, channelKey, body, category);
        switch (resolution.kind()) {
        case ContactResolution::Kind::notFound:
            co_return Result::error(QStringLiteral("_\u2717 Couldn't find ") + name
                                    + QStringLiteral(" in your Slack workspace \u2014 not in your synced directory_"));
        case ContactResolution::Kind::needsDisambiguation: {
            QStringList names;
            for (const ResolvedContact &candidate : resolution.candidates().mid(0, 3))
                names.append(candidate.displayName);
            co_return Result::error(QStringLiteral("_\u26a0 Multiple Slack matches for ") + name + QStringLiteral(": ")
                                    + names.join(QStringLiteral(", ")) + QStringLiteral(". Be more specific._"));
        }
        case ContactResolution::Kind::resolved:
            break;
        }
        const ResolvedContact &contact = *resolution.contact();
        if (!contact.slackUserId)
            co_return Result::error(QStringLiteral("_\u2717 ") + contact.displayName
                                    + QStringLiteral(" isn't in your Slack workspace_"));
        displayName = contact.displayName;
        target = *contact.slackUserId;
        if (primary && !primary->teamId.isEmpty() && !m_directory.belongsToTeam(target, primary->teamId)) {
            const std::optional<QString> here = m_directory.userId(displayName, primary->teamId);
            if (!here)
                co_return Result::error(notInPostingWorkspace(displayName));
            target = *here;
        }
    }

    SlackProposalPayload payload;
    payload.target = target;
    payload.displayName = displayName;
    payload.body
        = m_directory.rewriteMentions(body, primary ? std::optional<QString>(primary->teamId) : std::nullopt,
                                      primary ? std::optional<QString>(primary->userId) : std::nullopt,
                                      dmRecipientId(target), target, SlackWorkspaceDirectory::Rendering::readable);
    payload.threadTs = TagFieldRules::nonEmpty(TagFieldRules::trimmed(fields, QStringLiteral("thread_ts")));
    payload.context = context;
    payload.replyPreview = TagFieldRules::nonEmpty(TagFieldRules::trimmed(fields, QStringLiteral("reply_preview")));
    payload.status = ProposalStatus::pending;
    payload.taskMeta = TaskMeta::fromFields(fields);
    co_return Result::proposal(std::move(payload));
}

QCoro::Task<ProposalApplication> SlackPlugin::apply(SlackProposalPayload payload, PolicyContext)
{
    const SlackProposalPayload result = co_await send(std::move(payload));
    co_return ProposalApplication{result.status, result.errorMessage, ChatPayload(result)};
}

QCoro::Task<SlackProposalPayload> SlackPlugin::send(SlackProposalPayload payload)
{
    m_lastPosted.reset();
    std::optional<SlackToken> token;
    std::exception_ptr tokenFailure;
    try {
        SlackToken fetched = co_await fetchToken(payload.account);
        token = std::move(fetched);
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (!token) {
        QString text = tokenFailureMessage(tokenFailure);
        qCInfo(Log::app, "SlackPlugin.send: no Slack token, the card says \"%s\"", qPrintable(text));
        co_return failed(std::move(payload), std::move(text));
    }

    const std::optional<MessageCategory> category = MessageCategories::fromRawIfKnown(payload.context);
    const QString markup
        = m_directory.rewriteMentions(payload.body, token->teamId, token->userId, dmRecipientId(payload.target),
                                      payload.target, SlackWorkspaceDirectory::Rendering::markup);
    const QString message = co_await resolveMentions(markup, category, token->teamId);

    // Read at each send: the configuration may point elsewhere than when the plugin was made.
    const QString host = m_host.value_or(ProviderHosts::configured().slack);
    std::exception_ptr error;
    QString channel = payload.target;
    if (isMemberId(payload.target)) {
        const QString user
            = repointedUserId(payload.target, token->teamId, payload.displayName).value_or(payload.target);
        try {
            QString opened = co_await SlackWebApi::openDM(host, token->accessToken, user, m_lifetime.token());
            channel = std::move(opened);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Opening a direct conversation posts nothing: only the post's lost answer may have sent it.
    bool posting = false;
    if (!error) {
        posting = true;
        try {
            SlackWebApi::PostMessageOutcome posted = co_await SlackWebApi::postMessage(
                host, token->accessToken, channel, message, payload.threadTs, m_lifetime.token());
            m_lastPosted = std::move(posted);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const SlackError &slack) {
            qCInfo(Log::app, "SlackPlugin.send: the post failed: %s", slack.what());
            if (slack.kind() == SlackError::Kind::slackApi && SlackSendRules::isRevokedTokenCode(slack.code()))
                m_tokens.clear();
        } catch (...) {
            qCInfo(Log::app, "SlackPlugin.send: the post failed, the card says why");
        }
        const bool lost = isAnswerLost(error);
        if (lost && posting) {
            const QString name = SlackSendRules::destinationName(payload.displayName);
            QString text = FailureSentence::mayHaveGoneThrough(
                QStringLiteral("Slack"), QStringLiteral("the message may have been posted"),
                (isMemberId(payload.target) ? QStringLiteral("your messages with ") + name : name)
                    + QStringLiteral(" in Slack"));
            payload = failed(std::move(payload), std::move(text));
            payload.answerLost = true;
            co_return payload;
        }
        QString text = lost
            ? FailureSentence::of(FailureKind::transport, 0, QNetworkReply::NoError, QStringLiteral("Slack"))
            : sendFailureMessage(error, payload.displayName);
        co_return failed(std::move(payload), std::move(text));
    }
    if (payload.displayName != payload.target)
        m_resolver.recordConfirmation(payload.displayName, channelKey, payload.target);
    payload.status = ProposalStatus::applied;
    payload.errorMessage.reset();
    payload.answerLost.reset();
    co_return payload;
}

QCoro::Task<QString> SlackPlugin::resolveMentions(QString text, std::optional<MessageCategory> category, QString teamId)
{
    static const QRegularExpression mention(QStringLiteral(R"((?<![<\w])@([A-Za-z][A-Za-z0-9_.-]*))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QList<QRegularExpressionMatch> matches;
    for (QRegularExpressionMatchIterator it = mention.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        co_return text;

    QHash<QString, QString> replacements; // by lower-cased name
    QSet<QString> seen;
    for (const QRegularExpressionMatch &match : matches) {
        const QString name = match.captured(1);
        const QString lowered = name.toLower();
        if (seen.contains(lowered))
            continue;
        seen.insert(lowered);
        if (lowered == QLatin1String("channel") || lowered == QLatin1String("here")
            || lowered == QLatin1String("everyone"))
            continue;
        if (looksLikeSlackId(name)) {
            replacements.insert(lowered, QStringLiteral("<@") + name + u'>');
            continue;
        }
        const ContactResolution resolution = co_await m_resolver.resolve(name, channelKey, text, category);
        const ResolvedContact *contact = resolution.contact();
        if (!contact || !contact->slackUserId)
            continue;
        if (!teamId.isEmpty() && !m_directory.belongsToTeam(*contact->slackUserId, teamId))
            continue;
        replacements.insert(lowered, QStringLiteral("<@") + *contact->slackUserId + u'>');
    }
    // Last to first: earlier positions stay valid.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const auto found = replacements.constFind(match->captured(1).toLower());
        if (found != replacements.cend())
            text.replace(match->capturedStart(0), match->capturedLength(0), *found);
    }
    co_return text;
}

std::optional<QString> SlackPlugin::repointedUserId(const QString &userId, const QString &postingTeam,
                                                    const QString &displayName)
{
    const std::optional<QString> idTeam = m_directory.teamId(userId);
    if (!SlackSendRules::targetNeedsRepoint(userId, postingTeam, idTeam))
        return std::nullopt;
    const QString name = displayName.trimmed();
    if (name.isEmpty() || name == userId)
        return std::nullopt;
    return m_directory.userId(name, postingTeam);
}

} // namespace quillstead
