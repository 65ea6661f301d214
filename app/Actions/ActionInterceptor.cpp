#include "app/Actions/ActionInterceptor.h"

#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/DriveFileChips.h"
#include "core/Actions/ActionTags/EventsCardPass.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/ProjectHandoffTag.h"
#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Actions/ActionTags/TagProposalParser.h"
#include "core/Actions/ActionTags/ToolResultFileIDs.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead {

namespace {

using Log = ActionInterception::ActionLog;
using TagPatterns::TagBlock;

const QString errorKey = QStringLiteral("error");

Log failed(const QString &kind, const QString &error, const QString &line = {})
{
    return {kind, false, {{errorKey, error}}, line};
}

std::optional<InsertedProposal> insertedRecord(const QString &threadId, const QString &messageId,
                                               const ChatPayload &payload)
{
    return std::visit(
        [&](const auto &value) -> std::optional<InsertedProposal> {
            using Card = InsertedCard<std::decay_t<decltype(value)>>;
            if constexpr (std::is_constructible_v<InsertedProposal::Value, Card>)
                return InsertedProposal(Card{threadId, messageId, value});
            else
                return std::nullopt;
        },
        payload);
}

struct Delegations
{
    QList<Log> actions;
    QStringList threadIds; // visiting order: the last tag's first
    QList<DelegationLinkPayload> links;
    QList<InsertedDraft> drafts;
};

// Every well-formed delegation becomes a draft in the recipient's thread, shown in the turn's
// thread through its mirror list.
QString handleDelegationTags(const QString &body, InterceptionChat &chat,
                             const std::optional<QString> &originatingThreadId, Delegations &out)
{
    if (!body.contains(QLatin1String("</delegation>")))
        return body;
    const QList<TagBlock> found = TagPatterns::blocks(body, TagPatterns::cached(QStringLiteral("<delegation>")),
                                                      QStringLiteral("delegation"), Qt::CaseSensitive);
    QString text = body;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const std::optional<DraftPayload> draft
            = TagProposalParser::draftFromDelegation(ActionTagGrammar::parseFields(block->inner(body)));
        if (!draft) {
            const QString &line = TagProposalParser::malformedDelegationLine;
            text.replace(block->start, block->length(), line);
            out.actions.prepend(failed(QStringLiteral("delegation"), QStringLiteral("malformed"), line));
            continue;
        }
        const QString threadId = chat.createOrFindThreadId(draft->recipient, draft->recipientHandle, draft->channel);
        const ChatMessage message
            = ChatMessage::assistant(threadId, draft->body, MessageKind::draft, ProposalPayloadKinds::encode(*draft),
                                     MessageStatus::pending, ChatProposals::mirrorList(originatingThreadId, threadId));
        chat.appendAndPersist(message);
        chat.markThreadStatus(threadId, ThreadStatus::active);
        out.threadIds.append(threadId);
        out.drafts.prepend({threadId, message.id, *draft});
        out.links.prepend({threadId, draft->channel, draft->recipient, Graphemes::left(draft->body, 140)});
        out.actions.prepend({QStringLiteral("delegation"),
                             true,
                             {{QStringLiteral("recipient"), draft->recipient},
                              {QStringLiteral("channel"), rawValue(draft->channel)},
                              {QStringLiteral("thread"), threadId}},
                             {}});
        text.replace(block->start, block->length(), QString());
    }
    return out.drafts.isEmpty() ? text : TagProposalParser::stripDraftedMimicry(text);
}

// events_card markers: each card is built from the turn's latest calendar lookup and inserted as
// soon as it is built, so several markers put their cards last marker first.
QString handleEventsCardMarkerTags(const QString &body, InterceptionChat &chat, const QString &threadId,
                                   const QHash<QString, ToolCallRecord> &toolByName, QList<Log> &actions)
{
    QList<Log> entries;
    const QString kind = QStringLiteral("events_card");
    const QString text
        = EventsCardPass::walkMarkers(body, toolByName, [&](const std::optional<EventsCardPass::BuildResult> &built) {
              if (!built) {
                  entries.prepend(
                      failed(kind, QStringLiteral("missing_tool_result"), EventsCardPass::missingToolResultLine));
                  return EventsCardPass::missingToolResultLine;
              }
              if (const auto *card = std::get_if<CalendarEventsViewPayload>(&*built)) {
                  chat.insertCard(threadId, *card);
                  entries.prepend({kind, true, {{QStringLiteral("count"), QString::number(card->events.size())}}, {}});
                  return QString();
              }
              const QString line = EventsCardPass::failureLine(std::get<QString>(*built));
              entries.prepend(failed(kind, std::get<QString>(*built), line));
              return line;
          });
    actions += entries;
    return text;
}

// calendar_events tags carrying their events inline.
QString handleCalendarEventsViewTags(const QString &body, InterceptionChat &chat, const QString &threadId,
                                     QList<Log> &actions)
{
    const QString kind = QStringLiteral("calendar_events");
    if (!body.contains(QLatin1String("</calendar_events>")))
        return body;
    const QList<TagBlock> found
        = TagPatterns::blocks(body, TagPatterns::cached(QStringLiteral("<calendar_events>")), kind, Qt::CaseSensitive);
    QList<Log> entries;
    QString text = body;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const TagFields fields = ActionTagGrammar::parseFields(block->inner(body));
        const auto range = fields.constFind(QStringLiteral("range"));
        const std::optional<QString> label
            = range == fields.cend() ? std::nullopt : std::optional<QString>(range->trimmed());
        const QString json = fields.value(QStringLiteral("events_json"), QStringLiteral("[]")).trimmed();
        const EventsCardPass::BuildResult parsed = EventsCardPass::parseEventsJson(label, json);
        QString line;
        if (const auto *card = std::get_if<CalendarEventsViewPayload>(&parsed)) {
            chat.insertCard(threadId, *card);
            entries.prepend({kind, true, {{QStringLiteral("count"), QString::number(card->events.size())}}, {}});
        } else {
            line = EventsCardPass::failureLine(std::get<QString>(parsed));
            entries.prepend(failed(kind, std::get<QString>(parsed), line));
        }
        text.replace(block->start, block->length(), line);
    }
    actions += entries;
    return text;
}

QString handleUsedSkillTags(QString body, InterceptionChat &chat, std::optional<QString> &usedSkill,
                            QList<Log> &actions)
{
    const QStringList names = TagProposalParser::takeUsedSkillNames(body);
    for (const QString &name : names) {
        if (!usedSkill)
            usedSkill = name;
        chat.touchSkill(name);
        actions.append({QStringLiteral("used_skill"), true, {{QStringLiteral("name"), name}}, {}});
    }
    return body;
}

QString extractReason(const QString &inner)
{
    const QRegularExpressionMatch reason
        = TagPatterns::anyCase(QStringLiteral(R"(<reason>([\s\S]*?)</reason>)")).match(inner);
    return reason.hasMatch() ? reason.captured(1).trimmed() : inner.trimmed();
}

bool hasPendingSaveSkillOffer(const InterceptionChat &chat, const QString &threadId)
{
    for (const ChatMessage &message : chat.loadedMessages()) {
        if (message.sessionId != threadId || message.resolvedKind() != MessageKind::saveSkillProposal)
            continue;
        const std::optional<SaveSkillProposalPayload> offer = message.payload
            ? ProposalPayloadKinds::decodeAs<SaveSkillProposalPayload>(*message.payload)
            : std::nullopt;
        if (offer && offer->status == ProposalStatus::pending)
            return true;
    }
    return false;
}

// A skill card in the thread, sent at once: it asks nothing of the turn.
QString appendSkillCard(InterceptionChat &chat, const QString &threadId, const QString &body,
                        const SaveSkillProposalPayload &payload)
{
    const ChatMessage message
        = ChatMessage::assistant(threadId, body, MessageKind::saveSkillProposal, ProposalPayloadKinds::encode(payload),
                                 MessageStatus::sent, std::nullopt);
    chat.appendAndPersist(message);
    return message.id;
}

QString handleSaveSkillOfferTags(QString body, InterceptionChat &chat, const QString &threadId, QList<Log> &actions)
{
    const QString kind = QStringLiteral("save_skill_offer");
    const std::optional<QString> inner = TagProposalParser::takeFirstBlockInner(body, kind);
    if (!inner)
        return body;
    if (hasPendingSaveSkillOffer(chat, threadId)) {
        actions.append({kind, true, {{QStringLiteral("skipped"), QStringLiteral("already_pending")}}, {}});
        return body;
    }
    SaveSkillProposalPayload offer;
    offer.reason = extractReason(*inner);
    offer.sourceSessionId = threadId;
    const QList<ChatMessage> &messages = chat.loadedMessages();
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->sessionId == threadId) {
            offer.anchorMessageId = message->id;
            break;
        }
    }
    const QString target = threadId.isEmpty() ? chat.assistantThreadId() : threadId;
    const QString messageId = appendSkillCard(chat, target, QStringLiteral("Save this as a helper?"), offer);
    chat.distillSaveSkillSuggestion(messageId);
    actions.append(
        {kind, true, {{QStringLiteral("thread_id"), target}, {QStringLiteral("message_id"), messageId}}, {}});
    return body;
}

QString handleEditSkillTags(QString body, InterceptionChat &chat, const QString &threadId, QList<Log> &actions)
{
    const QString kind = QStringLiteral("edit_skill");
    const std::optional<QString> inner = TagProposalParser::takeFirstBlockInner(body, kind);
    if (!inner)
        return body;
    const QString target = threadId.isEmpty() ? chat.assistantThreadId() : threadId;
    const std::optional<SaveSkillProposalPayload> edit
        = TagProposalParser::editSkillProposal(ActionTagGrammar::parseFields(*inner), target);
    if (!edit) {
        actions.append(failed(kind, QStringLiteral("missing skill_id or fields")));
        return body;
    }
    const QString messageId = appendSkillCard(chat, target, QStringLiteral("Update this helper?"), *edit);
    actions.append({kind,
                    true,
                    {{QStringLiteral("thread_id"), target},
                     {QStringLiteral("message_id"), messageId},
                     {QStringLiteral("skill_id"), *edit->targetSkillId}},
                    {}});
    return body;
}

// task tags add the user's own tasks at once; a task without an ask only logs its refusal.
QString handlePersonalTaskTags(const QString &body, InterceptionChat &chat, const QString &threadId,
                               QList<Log> &actions)
{
    const QList<TagBlock> found = TagPatterns::blocks(body, TagPatterns::anyCase(QStringLiteral(R"(<task\b[^>]*>)")),
                                                      QStringLiteral("task"), Qt::CaseInsensitive);
    QString text = body;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const TagFields fields = ActionTagGrammar::parseFields(block->inner(body));
        text.replace(block->start, block->length(), QString());
        const QString ask = fields.value(QStringLiteral("ask")).trimmed();
        if (ask.isEmpty()) {
            actions.append(failed(QStringLiteral("task"), QStringLiteral("missing_ask")));
            continue;
        }
        PersonalTaskPayload task;
        task.ask = ask;
        task.dueAt = TagDates::parseIso8601WithOffset(fields.value(QStringLiteral("due_iso")).trimmed());
        const QString messageId = chat.insertCard(threadId, task).second;
        actions.append({QStringLiteral("task"),
                        true,
                        {{QStringLiteral("ask"), ask}, {QStringLiteral("message_id"), messageId}},
                        {}});
    }
    return text;
}

} // namespace

const QStringList &ActionInterceptor::registryTags()
{
    return ActionPluginFactory::registryTags();
}

const QString &ActionInterceptor::systemPrompt()
{
    return ActionTagPrompt::assembledPrompt();
}

ActionInterceptor::ActionInterceptor(ActionPluginFactory::Make make)
    : m_make(std::move(make))
    , m_plugins(ActionPluginFactory::registry(m_make))
{
}

QCoro::Task<ActionInterception::InterceptResult> ActionInterceptor::intercept(
    QString text, std::optional<QString> originatingThreadId, QPointer<ChatViewModel> chat,
    QList<ToolCallRecord> toolCalls, Phase phase)
{
    InterceptionChat *target = chat ? &chat->interceptionSide() : nullptr;
    std::function<bool()> alive = [chat] { return !chat.isNull(); };
    co_return co_await interceptWith(std::move(text), std::move(originatingThreadId), target, std::move(alive),
                                     std::move(toolCalls), phase);
}

QCoro::Task<ActionInterception::InterceptResult> ActionInterceptor::interceptWith(
    QString input, std::optional<QString> originatingThreadId, InterceptionChat *chat, std::function<bool()> chatAlive,
    QList<ToolCallRecord> toolCalls, Phase phase)
{
    if (!chatAlive)
        chatAlive = [] { return true; };
    InterceptResult result;
    Utf16::replaceLoneSurrogates(input);
    // Every pass below acts on a tag: a reply without "<" (most of them) comes back as it is.
    if (!input.contains(u'<')) {
        result.rewrittenBody = std::move(input);
        co_return result;
    }
    QString text = TagProposalParser::rewriteEmailDelegationsToGmail(input);
    const QHash<QString, ToolCallRecord> toolByName = ToolTurnCapture::latestByName(toolCalls);
    if (chat) {
        Delegations delegations;
        text = handleDelegationTags(text, *chat, originatingThreadId, delegations);
        result.actions += delegations.actions;
        result.draftedThreadIds = delegations.threadIds;
        result.draftedLinks = delegations.links;
        result.drafts = delegations.drafts;
        for (const InsertedDraft &draft : std::as_const(delegations.drafts))
            result.proposals.append(InsertedProposal(draft));

        const QString threadId
            = originatingThreadId.value_or(QString()).isEmpty() ? chat->assistantThreadId() : *originatingThreadId;
        for (const QString &tag : CardKindTable::proposalTags()) {
            text = co_await walkProposalTags(tag, text, chat, threadId, chatAlive, result);
            if (!chatAlive()) {
                chat = nullptr;
                break;
            }
        }
        if (chat) {
            text = handleEventsCardMarkerTags(text, *chat, threadId, toolByName, result.actions);
            text = handleCalendarEventsViewTags(text, *chat, threadId, result.actions);
            text = handleUsedSkillTags(text, *chat, result.usedSkill, result.actions);
            text = handleSaveSkillOfferTags(text, *chat, threadId, result.actions);
            text = handleEditSkillTags(text, *chat, threadId, result.actions);
            text = handlePersonalTaskTags(text, *chat, threadId, result.actions);
            const ProjectHandoffTag::Extracted handoff = ProjectHandoffTag::extract(text);
            text = handoff.stripped;
            if (!handoff.ids.isEmpty()) {
                chat->presentProjectSuggestion(handoff.ids.first(), threadId);
                result.actions.append({QStringLiteral("project_handoff"),
                                       true,
                                       {{QStringLiteral("project_id"), handoff.ids.first()}},
                                       {}});
            }
        }
    }
    for (const std::unique_ptr<ActionPlugin> &plugin : m_plugins)
        text = co_await dispatch(*plugin, text, result.actions);
    DriveFileChips::Parsed chips = DriveFileChips::parse(text);
    text = std::move(chips.text);
    result.driveFiles = std::move(chips.chips);
    if (phase == Phase::finishedReply) {
        ActionTagGrammar::OrphanCut cut = ActionTagGrammar::stripOrphanTagOpenings(text);
        text = std::move(cut.text);
        result.actions += cut.actions;
    }
    result.rewrittenBody = text;
    co_return result;
}

// One proposal tag's blocks, last to first: each accepted tag becomes a card and leaves the text, a
// refused one leaves its line. The pass's plugin is its own instance; the reply picker has none and
// proposes through the core builder. The lists come back in document order.
QCoro::Task<QString> ActionInterceptor::walkProposalTags(QString tag, QString text, InterceptionChat *chat,
                                                         QString threadId, std::function<bool()> chatAlive,
                                                         InterceptResult &result)
{
    const QList<TagProposalParser::ProposalBlock> found = TagProposalParser::proposalBlocks(tag, text);
    if (found.isEmpty())
        co_return text;
    const std::unique_ptr<ActionPlugin> plugin = m_make(tag);
    auto *proposer = dynamic_cast<ProposingPlugin *>(plugin.get());
    if (!proposer && tag != CardKind<ReplyTargetPickerPayload>::tag())
        co_return text;
    QList<Log> entries;
    QList<InsertedProposal> inserted;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        std::variant<ChatPayload, QString> outcome;
        if (proposer) {
            outcome = co_await proposer->proposePayload(block->fields);
            if (!chatAlive())
                break;
        } else {
            const TagProposalParser::Outcome built = TagProposalParser::proposeReplyPicker(block->fields);
            if (built.isProposal() && built.payload)
                outcome = *built.payload;
            else
                outcome = built.error;
        }
        QString line;
        if (const auto *payload = std::get_if<ChatPayload>(&outcome)) {
            const auto [usedThread, messageId] = chat->insertCard(threadId, *payload);
            if (const std::optional<InsertedProposal> record = insertedRecord(usedThread, messageId, *payload))
                inserted.prepend(*record);
            entries.prepend({tag, true, {{QStringLiteral("messageId"), messageId}}, {}});
        } else {
            line = std::get<QString>(outcome);
            entries.prepend(failed(tag, line, line));
        }
        text.replace(block->block.start, block->block.length(), line);
    }
    result.actions += entries;
    result.proposals += inserted;
    co_return text;
}

// One registry plugin's bare blocks, last to first, each replaced by its result line; a direct send
// is never executed from a reply.
QCoro::Task<QString> ActionInterceptor::dispatch(ActionPlugin &plugin, QString text, QList<ActionLog> &actions)
{
    const QString tag = plugin.tagName();
    if (!text.contains(QStringLiteral("</") + tag + u'>'))
        co_return text;
    const QList<TagBlock> found
        = TagPatterns::blocks(text, TagPatterns::cached(u'<' + tag + u'>'), tag, Qt::CaseSensitive);
    const bool directSend = ActionPluginFactory::directSendTags().contains(tag);
    const QString original = text;
    QList<Log> entries;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        // GCC 12 miscompiles a co_await inside a conditional expression: keep it a statement.
        ActionExecution run = ActionExecution::failed(directSendRefusal, directSendRefusal);
        if (!directSend) {
            TagFields fields = ActionTagGrammar::parseFields(block->inner(original));
            run = co_await plugin.execute(std::move(fields), PolicyContext());
        }
        entries.prepend({tag, run.success, run.metadata, run.success ? QString() : run.resultLine});
        text.replace(block->start, block->length(), run.resultLine);
    }
    actions += entries;
    co_return text;
}

QString ActionInterceptor::finalize(const QString &text) const
{
    return MessageSanitizer::finalize(text);
}

bool ActionInterceptor::shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody,
                                                   bool hasProposals, bool hasAttachments, bool hasDriveFiles) const
{
    return MessageSanitizer::shouldSuppressSilencedTurn(rawBody, finalizedBody, hasProposals, hasAttachments,
                                                        hasDriveFiles);
}

bool ActionInterceptor::isSilencedServerBody(const QString &body) const
{
    return MessageSanitizer::isSilencedServerBody(body);
}

QStringList ActionInterceptor::toolResultFileIds(const std::optional<QJsonValue> &content) const
{
    return ToolResultFileIDs::extract(content);
}

} // namespace quillstead
