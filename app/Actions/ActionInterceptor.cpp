/*
 * Turns the action tags of an assistant reply into drafts, cards, skill records and log entries,
 * and returns the text without them. interceptWith reads the text into one ReplyTagBlocks, which
 * the passes share: each asks for the blocks of its rule index, acts through InterceptionChat or a
 * plugin, and puts nothing or a result line in the block's place. Delegations go first because the
 * text may be rebuilt after them. Proposal plugins may suspend, so the chat passes behind them
 * depend on chatAlive; registry plugins, Drive chips and the orphan cut work without a chat.
 */
#include "app/Actions/ActionInterceptor.h"

#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/DriveFileChips.h"
#include "core/Actions/ActionTags/EventsCardPass.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/ReplyTagBlocks.h"
#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Actions/ActionTags/TagProposalParser.h"
#include "core/Actions/ActionTags/ToolResultFileIDs.h"
#include "core/Chat/Model/ThreadMirrors.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead {

namespace {

using Log = ActionInterception::ActionLog;

const QString errorKey = QStringLiteral("error");

// The entry for a refused tag, with its reason as the only metadata. Callers pass a line when the
// reply shows one in the tag's place and leave it out when the tag just disappears.
Log failed(const QString &kind, const QString &error, const QString &line = {})
{
    return {kind, false, {{errorKey, error}}, line};
}

// Where each pass's rule stands in the interceptor's rules: these first, then the proposal tags in
// their order, then the registry's in its order.
enum FixedRule : qsizetype {
    delegationRule,
    eventsMarkerRule,
    calendarEventsRule,
    usedSkillRule,
    saveSkillOfferRule,
    editSkillRule,
    taskRule,
    handoffRule,
    driveFileRule,
    // The number of rules above, not a rule itself: it sizes the list in rulesFor and is the index
    // of the first proposal tag. A new fixed rule goes before it and needs its slot filled there.
    fixedRules
};

// The index counts in CardKindTable::proposalTags(). With nine fixed rules the first proposal tag
// has rule 9 and the third rule 11.
qsizetype proposalRule(qsizetype index)
{
    return fixedRules + index;
}

// The index counts in the plugin registry. With nine fixed rules and, say, four proposal tags, the
// plugin at index 2 has rule 9 + 4 + 2 = 15.
qsizetype registryRule(qsizetype index)
{
    return fixedRules + CardKindTable::proposalTags().size() + index;
}

using Rule = ReplyTagBlocks::Rule;
using Block = ReplyTagBlocks::Block;

// The position in this list is what ties a pass to its tag. Both loops at the end must add exactly
// one rule per tag or plugin, in the order proposalRule and registryRule count in; a skipped entry
// would hand later passes the blocks of another tag.
QList<Rule> rulesFor(const ActionPluginFactory::Registry &plugins)
{
    // Shared by the events marker and the Drive file tag, which are both matched case-sensitively
    // and differ in their expression and in how far an element reaches.
    const auto lone = [](const QString &tag, const QRegularExpression &element, ReplyTagBlocks::Reach reach) {
        return Rule{tag, {}, element, false, Qt::CaseSensitive, reach};
    };
    // Created at full size with default rules, so the slots below can be assigned by name in any
    // order.
    QList<Rule> rules(fixedRules);
    rules[delegationRule] = TagProposalParser::bareRule(CardKind<DraftPayload>::tag());
    // A marker's "/>" form ends at its first ">", the other at its closing.
    rules[eventsMarkerRule] = lone(QStringLiteral("events_card"), EventsCardPass::markerPattern(),
                                   ReplyTagBlocks::Reach::firstCloseOrWhole);
    rules[calendarEventsRule] = TagProposalParser::bareRule(CardKind<CalendarEventsViewPayload>::tag());
    rules[usedSkillRule] = TagProposalParser::usedSkillRule();
    rules[saveSkillOfferRule] = TagProposalParser::looseRule(CardKind<SaveSkillProposalPayload>::tag());
    rules[editSkillRule] = TagProposalParser::looseRule(QStringLiteral("edit_skill"));
    rules[taskRule] = TagProposalParser::looseRule(CardKind<PersonalTaskPayload>::tag());
    rules[handoffRule] = TagProposalParser::projectHandoffRule();
    rules[driveFileRule]
        = lone(QStringLiteral("drive_file"), DriveFileChips::pattern(), ReplyTagBlocks::Reach::firstClose);
    for (const QString &tag : CardKindTable::proposalTags())
        rules.append(TagProposalParser::proposalRule(tag));
    for (const std::unique_ptr<ActionPlugin> &plugin : plugins)
        rules.append(TagProposalParser::bareRule(plugin->tagName()));
    return rules;
}

// What the delegation pass gathers for the result. All but threadIds are prepended to during the
// backward walk and so end in text order. Nothing is deduplicated: two tags that resolve to one
// thread list it twice.
struct Delegations
{
    QList<Log> actions;
    QStringList threadIds; // visiting order: the last tag's first
    QList<DelegationLinkPayload> links;
    QList<InsertedDraft> drafts;
};

// Every well-formed delegation becomes a draft in the recipient's thread, shown in the turn's
// thread through its mirror list.
void handleDelegationTags(ReplyTagBlocks &reply, InterceptionChat &chat,
                          const std::optional<QString> &originatingThreadId, Delegations &out)
{
    const QList<Block> found = reply.blocks(delegationRule);
    // The direction decides the order in which the chat receives the drafts. With tags for A and
    // then B, B's draft is inserted first and threadIds reads B, A, while actions, links and
    // drafts read A, B.
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const std::optional<DraftPayload> draft
            = TagProposalParser::draftFromDelegation(ActionTagGrammar::parseFields(block->inner));
        // A malformed tag is refused before a thread is looked up, so it leaves only its line in
        // the text and a failed entry.
        if (!draft) {
            const QString &line = TagProposalParser::malformedDelegationLine;
            reply.replace(*block, line);
            out.actions.prepend(failed(CardKind<DraftPayload>::tag(), QStringLiteral("malformed"), line));
            continue;
        }
        const QString threadId = chat.createOrFindThreadId(draft->recipient, draft->recipientHandle, draft->channel);
        // The thread has to be found first, since its id goes into both the message and the mirror
        // list. The draft is inserted as pending, in contrast to the skill cards, which go in as
        // sent.
        const ChatMessage message
            = ChatMessage::assistant(threadId, draft->body, MessageKind::draft, ProposalPayloadKinds::encode(*draft),
                                     MessageStatus::pending, ThreadMirrors::mirrorList(originatingThreadId, threadId));
        chat.appendAndPersist(message);
        chat.markThreadStatus(threadId, ThreadStatus::active);
        out.threadIds.append(threadId);
        out.drafts.prepend({threadId, message.id, *draft});
        // The link holds a preview of at most 140 graphemes: a body of 200 is cut to 140, one of
        // 90 stays whole. The message and the InsertedDraft keep the full body.
        out.links.prepend({threadId, draft->channel, draft->recipient, Graphemes::left(draft->body, 140)});
        out.actions.prepend({CardKind<DraftPayload>::tag(),
                             true,
                             {{QStringLiteral("recipient"), draft->recipient},
                              {QStringLiteral("channel"), rawValue(draft->channel)},
                              {QStringLiteral("thread"), threadId}},
                             {}});
        reply.replace(*block, QString());
    }
}

// events_card markers: each card is built from the turn's latest calendar lookup and inserted as
// soon as it is built, so several markers put their cards last marker first.
void handleEventsCardMarkerTags(ReplyTagBlocks &reply, InterceptionChat &chat, const QString &threadId,
                                const QHash<QString, ToolCallRecord> &toolByName, QList<Log> &actions)
{
    // Gathered apart from actions: prepending there directly would put these entries ahead of
    // those from earlier passes.
    QList<Log> entries;
    const QString kind = QStringLiteral("events_card");
    const QList<Block> found = reply.blocks(eventsMarkerRule);
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        // There are three outcomes: no value when the tool result the marker needs is missing, a
        // card, or a string with the reason it could not be built. The events come from the
        // recorded tool call, and only the marker's opening is handed over.
        const std::optional<EventsCardPass::BuildResult> built
            = EventsCardPass::buildMarker(block->opening, toolByName);
        QString line;
        if (!built) {
            line = EventsCardPass::missingToolResultLine;
            entries.prepend(failed(kind, QStringLiteral("missing_tool_result"), line));
        } else if (const auto *card = std::get_if<CalendarEventsViewPayload>(&*built)) {
            chat.insertCard(threadId, *card);
            entries.prepend({kind, true, {{QStringLiteral("count"), QString::number(card->events.size())}}, {}});
        } else {
            line = EventsCardPass::failureLine(std::get<QString>(*built));
            entries.prepend(failed(kind, std::get<QString>(*built), line));
        }
        // After a card has been inserted the line is still empty, so the marker vanishes; after a
        // failure the line takes its place.
        reply.replace(*block, line);
    }
    actions += entries;
}

// calendar_events tags carrying their events inline.
void handleCalendarEventsViewTags(ReplyTagBlocks &reply, InterceptionChat &chat, const QString &threadId,
                                  QList<Log> &actions)
{
    const QString kind = CardKind<CalendarEventsViewPayload>::tag();
    const QList<Block> found = reply.blocks(calendarEventsRule);
    QList<Log> entries;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const TagFields fields = ActionTagGrammar::parseFields(block->inner);
        // An absent range gives no label, while one that is present but blank gives an empty
        // label, so the two reach the parser as different values.
        const auto range = fields.constFind(QStringLiteral("range"));
        const std::optional<QString> label
            = range == fields.cend() ? std::nullopt : std::optional<QString>(range->trimmed());
        // A tag without events_json is read as an empty list. A field that is there but blank is
        // passed on as an empty string and does not become [].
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
        reply.replace(*block, line);
    }
    actions += entries;
}

// Every block of the rule taken out of the reply, in text order.
QList<Block> takeAll(ReplyTagBlocks &reply, qsizetype rule)
{
    // The list is a copy taken before the text changes, which lets callers read captures and inner
    // text from it once the blocks are gone.
    const QList<Block> found = reply.blocks(rule);
    for (const Block &block : found)
        reply.replace(block, QString());
    return found;
}

// The first name that is not blank becomes the turn's skill; later ones are still touched and
// logged, repeats included. Tags naming a blank, a, b and a again give usedSkill a, three touches
// and three entries.
void handleUsedSkillTags(ReplyTagBlocks &reply, InterceptionChat &chat, std::optional<QString> &usedSkill,
                         QList<Log> &actions)
{
    for (const Block &block : takeAll(reply, usedSkillRule)) {
        const QString name = block.opening.captured(1).trimmed();
        if (name.isEmpty())
            continue;
        if (!usedSkill)
            usedSkill = name;
        chat.touchSkill(name);
        actions.append({QStringLiteral("used_skill"), true, {{QStringLiteral("name"), name}}, {}});
    }
}

// The first reason element wins, in any letter case and across line breaks; without a closed one
// the whole inner text is the reason. An element that is present but empty gives an empty reason
// and does not fall back to the inner text.
QString extractReason(const QString &inner)
{
    const QRegularExpressionMatch reason
        = TagPatterns::anyCase(QStringLiteral(R"(<reason>([\s\S]*?)</reason>)")).match(inner);
    return reason.hasMatch() ? reason.captured(1).trimmed() : inner.trimmed();
}

// Sees only the messages that are loaded. Skill edits are stored under the same message kind and
// payload, so an edit card that is still pending counts too. A message whose payload is absent or
// does not decode is passed over.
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
    // There is no mirror list, so the card is addressed to this one thread. Whether the offer is
    // still open is held by the payload's status, not by the message status.
    const ChatMessage message
        = ChatMessage::assistant(threadId, body, MessageKind::saveSkillProposal, ProposalPayloadKinds::encode(payload),
                                 MessageStatus::sent, std::nullopt);
    chat.appendAndPersist(message);
    return message.id;
}

// The first block's inner text; every block of the rule leaves the reply.
std::optional<QString> takeFirstInner(ReplyTagBlocks &reply, qsizetype rule)
{
    // Blocks after the first get neither a card nor a log entry, which limits a reply to one save
    // offer and one edit.
    const QList<Block> found = takeAll(reply, rule);
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found.first().inner);
}

void handleSaveSkillOfferTags(ReplyTagBlocks &reply, InterceptionChat &chat, const QString &threadId,
                              QList<Log> &actions)
{
    const QString kind = CardKind<SaveSkillProposalPayload>::tag();
    const std::optional<QString> inner = takeFirstInner(reply, saveSkillOfferRule);
    if (!inner)
        return;
    // The tag has already left the text at this point. The skip is logged as a success with a
    // "skipped" note, because an open offer is there for the user already.
    if (hasPendingSaveSkillOffer(chat, threadId)) {
        actions.append({kind, true, {{QStringLiteral("skipped"), QStringLiteral("already_pending")}}, {}});
        return;
    }
    SaveSkillProposalPayload offer;
    offer.reason = extractReason(*inner);
    offer.sourceSessionId = threadId;
    const QList<ChatMessage> &messages = chat.loadedMessages();
    // Walks back from the end of the loaded list to anchor the offer at the thread's last message.
    // This must be done before appendSkillCard encodes the payload. If no loaded message belongs
    // to the thread, the anchor keeps its default.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->sessionId == threadId) {
            offer.anchorMessageId = message->id;
            break;
        }
    }
    // An empty thread id stays as it is in the payload's sourceSessionId, but the card needs a
    // thread to stand in and goes to the assistant's.
    const QString target = threadId.isEmpty() ? chat.assistantThreadId() : threadId;
    const QString messageId = appendSkillCard(chat, target, QStringLiteral("Save this as a helper?"), offer);
    // Works on the card by its message id, so the card has to be in the chat before this call.
    chat.distillSaveSkillSuggestion(messageId);
    actions.append(
        {kind, true, {{QStringLiteral("thread_id"), target}, {QStringLiteral("message_id"), messageId}}, {}});
}

// In contrast to a save offer, an edit is not held back by a card that is still pending. A refused
// edit leaves no line in the text, only its log entry.
void handleEditSkillTags(ReplyTagBlocks &reply, InterceptionChat &chat, const QString &threadId, QList<Log> &actions)
{
    const QString kind = QStringLiteral("edit_skill");
    const std::optional<QString> inner = takeFirstInner(reply, editSkillRule);
    if (!inner)
        return;
    const QString target = threadId.isEmpty() ? chat.assistantThreadId() : threadId;
    // An accepted edit must carry targetSkillId: the log entry below dereferences it without
    // asking.
    const std::optional<SaveSkillProposalPayload> edit
        = TagProposalParser::editSkillProposal(ActionTagGrammar::parseFields(*inner), target);
    if (!edit) {
        actions.append(failed(kind, QStringLiteral("missing skill_id or fields")));
        return;
    }
    const QString messageId = appendSkillCard(chat, target, QStringLiteral("Update this helper?"), *edit);
    actions.append({kind,
                    true,
                    {{QStringLiteral("thread_id"), target},
                     {QStringLiteral("message_id"), messageId},
                     {QStringLiteral("skill_id"), *edit->targetSkillId}},
                    {}});
}

// task tags add the user's own tasks at once; a task without an ask only logs its refusal.
void handlePersonalTaskTags(ReplyTagBlocks &reply, InterceptionChat &chat, const QString &threadId, QList<Log> &actions)
{
    const QList<Block> found = reply.blocks(taskRule);
    // Entries are appended here, not prepended, so the log follows the visiting order: for tasks A
    // and then B, both the cards and the entries come as B, A.
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const TagFields fields = ActionTagGrammar::parseFields(block->inner);
        // Removed before the ask is looked at, so a refused task leaves no line in the reply.
        reply.replace(*block, QString());
        const QString ask = fields.value(QStringLiteral("ask")).trimmed();
        if (ask.isEmpty()) {
            actions.append(failed(CardKind<PersonalTaskPayload>::tag(), QStringLiteral("missing_ask")));
            continue;
        }
        PersonalTaskPayload task;
        task.ask = ask;
        // A missing due_iso reaches the parser as an empty string. The task is added whatever the
        // parser returns.
        task.dueAt = TagDates::parseIso8601WithOffset(fields.value(QStringLiteral("due_iso")).trimmed());
        // insertCard returns the thread it used and the message id; only the id is needed for the
        // log.
        const QString messageId = chat.insertCard(threadId, task).second;
        actions.append({CardKind<PersonalTaskPayload>::tag(),
                        true,
                        {{QStringLiteral("ask"), ask}, {QStringLiteral("message_id"), messageId}},
                        {}});
    }
}

// The first named project takes the conversation; every hand-off tag leaves the reply.
void handleProjectHandoffTags(ReplyTagBlocks &reply, InterceptionChat &chat, const QString &threadId,
                              QList<Log> &actions)
{
    // Blank ids are passed over, so with ids blank, p1 and p2 only p1 is suggested. Stopping early
    // loses no removal, because takeAll has cut all the blocks before the first round.
    for (const Block &block : takeAll(reply, handoffRule)) {
        const QString id = block.opening.captured(1).trimmed();
        if (id.isEmpty())
            continue;
        chat.presentProjectSuggestion(id, threadId);
        actions.append({QStringLiteral("project_handoff"), true, {{QStringLiteral("project_id"), id}}, {}});
        break;
    }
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

// Members are initialised in the order the class declares them. m_make must stay declared before
// m_plugins, because the registry is built from the member after the parameter has been moved
// from.
ActionInterceptor::ActionInterceptor(ActionPluginFactory::Make make)
    : m_make(std::move(make))
    , m_plugins(ActionPluginFactory::registry(m_make))
{
}

// The cached list keeps matching registryRule's indices because m_plugins is set only in the
// constructor.
const QList<ReplyTagBlocks::Rule> &ActionInterceptor::rules()
{
    if (!m_rules)
        m_rules = rulesFor(m_plugins);
    return *m_rules;
}

// Adapts the view model to interceptWith. The target is a raw pointer into the view model and may
// not be used once alive returns false, which the captured QPointer brings about when the object
// is destroyed. With a null chat the target is null and the passes that would ask alive are
// skipped.
QCoro::Task<ActionInterception::InterceptResult> ActionInterceptor::intercept(
    QString text, std::optional<QString> originatingThreadId, QPointer<ChatViewModel> chat,
    QList<ToolCallRecord> toolCalls, Phase phase)
{
    InterceptionChat *target = chat ? &chat->interceptionSide() : nullptr;
    std::function<bool()> alive = [chat] { return !chat.isNull(); };
    co_return co_await interceptWith(std::move(text), std::move(originatingThreadId), target, std::move(alive),
                                     std::move(toolCalls), phase);
}

// The arguments are taken by value because the coroutine may resume after the caller's own have
// gone. The interceptor itself must outlive the task: the passes use m_make, m_plugins and the
// rules after suspensions.
QCoro::Task<ActionInterception::InterceptResult> ActionInterceptor::interceptWith(
    QString input, std::optional<QString> originatingThreadId, InterceptionChat *chat, std::function<bool()> chatAlive,
    QList<ToolCallRecord> toolCalls, Phase phase)
{
    // Calling an empty std::function throws, so a missing check is replaced by one that always
    // agrees.
    if (!chatAlive)
        chatAlive = [] { return true; };
    InterceptResult result;
    // Done ahead of the early return, so a reply without tags has its lone surrogates replaced as
    // well.
    Utf16::replaceLoneSurrogates(input);
    // Every pass below acts on a tag: a reply without "<" (most of them) comes back as it is.
    if (!input.contains(u'<')) {
        result.rewrittenBody = std::move(input);
        co_return result;
    }
    // The rewrite has to come before the blocks are read, since the rules find their tags in the
    // text given here.
    ReplyTagBlocks reply(TagProposalParser::rewriteEmailDelegationsToGmail(input), rules());
    const QHash<QString, ToolCallRecord> toolByName = ToolTurnCapture::latestByName(toolCalls);
    if (chat) {
        Delegations delegations;
        handleDelegationTags(reply, *chat, originatingThreadId, delegations);
        // The mimicry cut reflows the whole text (and trims it): what follows reads the result.
        if (!delegations.drafts.isEmpty())
            reply = ReplyTagBlocks(TagProposalParser::stripDraftedMimicry(reply.text()), rules());
        result.actions += delegations.actions;
        result.draftedThreadIds = delegations.threadIds;
        result.draftedLinks = delegations.links;
        result.drafts = delegations.drafts;
        // Drafts head the proposals list; the cards from walkProposalTags are added behind them.
        for (const InsertedDraft &draft : std::as_const(delegations.drafts))
            result.proposals.append(InsertedProposal(draft));

        // A missing and an empty originating id both lead to the assistant's thread. The
        // delegation pass above was given the optional as it came, for the mirror list.
        const QString threadId
            = originatingThreadId.value_or(QString()).isEmpty() ? chat->assistantThreadId() : *originatingThreadId;
        const QStringList &proposalTags = CardKindTable::proposalTags();
        for (qsizetype i = 0; i < proposalTags.size(); ++i) {
            co_await walkProposalTags(proposalTags[i], proposalRule(i), reply, chat, threadId, chatAlive, result);
            // The chat may have gone while a plugin was suspended. Setting the pointer to null
            // skips the remaining chat passes, while the registry, Drive and orphan steps below
            // still run on the text.
            if (!chatAlive()) {
                chat = nullptr;
                break;
            }
        }
        if (chat) {
            // This pass and the six after it are plain functions that cannot suspend, so chatAlive
            // is not asked again between them.
            handleEventsCardMarkerTags(reply, *chat, threadId, toolByName, result.actions);
            handleCalendarEventsViewTags(reply, *chat, threadId, result.actions);
            handleUsedSkillTags(reply, *chat, result.usedSkill, result.actions);
            handleSaveSkillOfferTags(reply, *chat, threadId, result.actions);
            handleEditSkillTags(reply, *chat, threadId, result.actions);
            handlePersonalTaskTags(reply, *chat, threadId, result.actions);
            handleProjectHandoffTags(reply, *chat, threadId, result.actions);
        }
    }
    // Each plugin is awaited before the next one starts, because they all edit the same reply.
    // This runs without a chat too.
    for (std::size_t i = 0; i < m_plugins.size(); ++i)
        co_await dispatch(*m_plugins[i], registryRule(qsizetype(i)), reply, result.actions);
    const QList<Block> chipTags = takeAll(reply, driveFileRule);
    for (const Block &tag : chipTags) {
        // A tag that yields no chip adds no file, but it has been cut from the text all the same.
        if (std::optional<DriveFileRef> chip = DriveFileChips::chipOf(tag.opening.captured(1)))
            result.driveFiles.append(std::move(*chip));
    }
    QString text = reply.text();
    // Gaps are closed only where a chip tag was taken out; other replies do not have their spacing
    // touched by this step.
    if (!chipTags.isEmpty())
        DriveFileChips::closeGaps(text);
    // Runs after the passes have replaced their whole blocks, and only on a finished reply. In
    // another phase an unclosed opening stays in the text.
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
QCoro::Task<void> ActionInterceptor::walkProposalTags(QString tag, qsizetype rule, ReplyTagBlocks &reply,
                                                      InterceptionChat *chat, QString threadId,
                                                      std::function<bool()> chatAlive, InterceptResult &result)
{
    const QList<ReplyTagBlocks::Block> found = reply.blocks(rule);
    // Returning here means a plugin is made only for a tag that occurs in the reply.
    if (found.isEmpty())
        co_return;
    const std::unique_ptr<ActionPlugin> plugin = m_make(tag);
    auto *proposer = dynamic_cast<ProposingPlugin *>(plugin.get());
    // A null plugin ends up here too, since dynamic_cast of null gives null. Without a proposer
    // the blocks stay in the text, except for the reply picker's.
    if (!proposer && tag != CardKind<ReplyTargetPickerPayload>::tag())
        co_return;
    QList<Log> entries;
    QList<InsertedProposal> inserted;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const TagFields fields = TagProposalParser::proposalFields(block->opening, block->inner);
        std::variant<ChatPayload, QString> outcome;
        if (proposer) {
            outcome = co_await proposer->proposePayload(fields);
            // The chat pointer may no longer be used, so this block is neither inserted nor
            // replaced. If the chat goes while the second of three tags is proposed, the third
            // already has its card and is still recorded below, while the first two stay in the
            // text.
            if (!chatAlive())
                break;
        } else {
            const TagProposalParser::Outcome built = TagProposalParser::proposeReplyPicker(fields);
            // A proposal that carries no payload is treated as a refusal, with the builder's error
            // as its line.
            if (built.isProposal() && built.payload)
                outcome = *built.payload;
            else
                outcome = built.error;
        }
        QString line;
        if (const auto *payload = std::get_if<ChatPayload>(&outcome)) {
            // The record uses the thread insertCard reports, not the one asked for. A payload that
            // gives no InsertedProposal still has its card and its log entry.
            const auto [usedThread, messageId] = chat->insertCard(threadId, *payload);
            if (const std::optional<InsertedProposal> record = InsertedProposal::of(usedThread, messageId, *payload))
                inserted.prepend(*record);
            entries.prepend({tag, true, {{QStringLiteral("messageId"), messageId}}, {}});
        } else {
            // The refusal text serves twice: as the reason in the log and as the line shown in the
            // tag's place.
            line = std::get<QString>(outcome);
            entries.prepend(failed(tag, line, line));
        }
        reply.replace(*block, line);
    }
    result.actions += entries;
    result.proposals += inserted;
}

// One registry plugin's bare blocks, last to first, each replaced by its result line; a direct send
// is never executed from a reply.
QCoro::Task<void> ActionInterceptor::dispatch(ActionPlugin &plugin, qsizetype rule, ReplyTagBlocks &reply,
                                              QList<ActionLog> &actions)
{
    const QString tag = plugin.tagName();
    const QList<ReplyTagBlocks::Block> found = reply.blocks(rule);
    const bool directSend = ActionPluginFactory::directSendTags().contains(tag);
    QList<Log> entries;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        // GCC 12 miscompiles a co_await inside a conditional expression: keep it a statement.
        ActionExecution run = ActionExecution::failed(directSendRefusal, directSendRefusal);
        // A direct send skips this branch and keeps the refusal set above, which then supplies
        // both its log entry and the line in the text.
        if (!directSend) {
            TagFields fields = ActionTagGrammar::parseFields(block->inner);
            // No chat is used in this pass, so there is nothing to check after the suspension.
            run = co_await plugin.execute(std::move(fields), PolicyContext());
        }
        // The log carries the line only for a failure; the text gets the result line in both
        // cases.
        entries.prepend({tag, run.success, run.metadata, run.success ? QString() : run.resultLine});
        reply.replace(*block, run.resultLine);
    }
    actions += entries;
}

// interceptWith does not call this, so its rewrittenBody has not been through the sanitizer's
// finalize step.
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
