/*
 * Turns a reply's action tags into cards, result lines and log entries, and returns the rewritten
 * body with them. The text is handed from pass to pass, each working on what the one before left:
 * proposal tags first, when there is a chat to insert into, then the registry tags, then the Drive
 * chips, and for a finished reply the cut of unclosed openings. A block the proposal passes
 * consumed is therefore gone before the registry passes look for it. The remaining methods hand
 * their question to the sanitizer or the tool result reader and keep no state.
 */
#include "app/Services/ActionInterceptor/ActionInterceptor.h"

#include "app/Chat/ChatViewModel.h"
#include "core/Chat/ActionTags/ActionTagPrompt.h"
#include "core/Chat/ActionTags/DriveFileChips.h"
#include "core/Chat/ActionTags/MessageSanitizer.h"
#include "core/Chat/ActionTags/ProjectHandoffTag.h"
#include "core/Chat/ActionTags/TagPatterns.h"
#include "core/Chat/ActionTags/TagProposalParser.h"
#include "core/Chat/ActionTags/ToolResultFileIDs.h"

#include <algorithm>

namespace quillstead {

namespace {

using Log = ActionInterception::ActionLog;

// What one immediate block did: the line that takes its place and the log facts.
struct Execution
{
    // False in each result that execute builds at present, so a registry block logs as not done.
    bool success = false;
    // Empty means the block vanishes from the reply without a visible line.
    QString resultLine;
    QHash<QString, QString> metadata;
};

// These tags have no proposal pass either, so a bare block of one ends as the refusal line whether
// or not there is a chat.
const QStringList directSendTags = {QStringLiteral("message"), QStringLiteral("imessage"), QStringLiteral("outlook"),
                                    QStringLiteral("teams")};

// Immediate execution of one registry tag. Direct sends are never executed from a reply; proposal
// tags refuse (their cards come from the proposal passes); contact memories refuse with a visible
// line until the contacts plugin is wired in, never with a silent success.
Execution execute(const QString &tag, const TagFields &)
{
    // The same text serves as the visible line and as the logged error.
    if (directSendTags.contains(tag))
        return {false, ActionInterceptor::directSendRefusal, {{QStringLiteral("error"), ActionInterceptor::directSendRefusal}}};
    if (tag == QLatin1String("remember")) {
        const QString line = QStringLiteral("_✗ Couldn't remember that — contact memory isn't available_");
        return {false, line, {{QStringLiteral("error"), line}}};
    }
    // For the proposal tags the reason goes to the log metadata only: the result line stays empty,
    // so the block is taken out of the reply. A "slack" block, for example, logs "slack plugin
    // uses propose/apply path".
    QString reason = tag + QStringLiteral(" plugin uses propose/apply path");
    if (tag == QLatin1String("connect_integration"))
        reason = QStringLiteral("connect_integration uses propose path");
    else if (tag == QLatin1String("integration_write"))
        reason = QStringLiteral("integration_write uses propose/apply path");
    else if (tag == QLatin1String("approval"))
        reason = QStringLiteral("approval uses the propose/apply path");
    return {false, QString(), {{QStringLiteral("error"), reason}}};
}

// One registry tag's bare blocks, last to first, each replaced by its result line. A block inside
// markdown code is text the model quoted, not an action, and stays.
QString dispatch(const QString &tag, QString text, QList<Log> &actions)
{
    // Without a closing tag there can be no whole block, so the pattern search and the markdown
    // scan are skipped for most tags.
    if (!text.contains(QStringLiteral("</") + tag + u'>'))
        return text;
    // The pattern is the opening without attributes, matched case-sensitively.
    const QList<TagPatterns::TagBlock> found
        = TagPatterns::blocks(text, TagPatterns::cached(u'<' + tag + u'>'), tag, Qt::CaseSensitive);
    // Computed anew for each tag, because the pass of an earlier tag may have moved the text.
    const QList<CodeRegion> code = ActionTagGrammar::markdownCodeRegions(text);
    // Block offsets and inner text refer to the text as it was searched, so the fields are read
    // from this unchanged copy while the other one is edited.
    const QString original = text;
    QList<Log> entries;
    // Going backwards keeps the earlier offsets valid. In "a <message>x</message> b
    // <message>y</message>" the blocks start at 2 and 25; replacing the one at 25 leaves 2 right,
    // while replacing the one at 2 first would shift the other.
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        if (ActionTagGrammar::insideCode(code, block->start))
            continue;
        const Execution run = execute(tag, ActionTagGrammar::parseFields(block->inner(original)));
        // Prepending undoes the backward walk, so the log reads in document order.
        entries.prepend({tag, run.success, run.metadata, run.success ? QString() : run.resultLine});
        text.replace(block->start, block->length(), run.resultLine);
    }
    actions += entries;
    return text;
}

// Wraps the payload with the ids of its card. The choice is made at compile time for each payload
// kind: one that InsertedProposal cannot hold gives none, so its card stands in the chat and is
// logged, but is missing from the returned proposals.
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

// The walk of one proposal tag: last to first, inserting a card for each accepted tag; the lists
// come back in document order.
QString walkProposalTags(const QString &tag, const QString &text, InterceptionChat &chat, const QString &threadId,
                         QList<Log> &actions, QList<InsertedProposal> &proposals)
{
    // Collected locally and appended after the walk: prepending straight to the caller's lists
    // would put this tag's entries ahead of those from earlier passes.
    QList<Log> entries;
    QList<InsertedProposal> inserted;
    const QString rewritten
        = TagProposalParser::walkProposalTag(tag, text, [&](const TagProposalParser::Outcome &outcome) {
              // A rejected tag leaves its error text in the reply, while an accepted one leaves
              // nothing, since the card stands for it. An outcome without a payload counts as
              // rejected, which also guards the dereference below.
              if (!outcome.isProposal() || !outcome.payload) {
                  entries.prepend({tag, false, {{QStringLiteral("error"), outcome.error}}, outcome.error});
                  return outcome.error;
              }
              // The thread may differ from the one asked for, as an empty id lands in the
              // assistant thread, so the record takes the id that came back.
              const auto [usedThread, messageId] = chat.insertCard(threadId, *outcome.payload);
              if (const std::optional<InsertedProposal> record = insertedRecord(usedThread, messageId, *outcome.payload))
                  inserted.prepend(*record);
              entries.prepend({tag, true, {{QStringLiteral("messageId"), messageId}}, {}});
              return QString();
          });
    actions += entries;
    proposals += inserted;
    return rewritten;
}

// The proposal passes in the order the cards stand in the chat.
const QStringList &proposalPassTags()
{
    // Apart from "reply_picker", each of these is also a registry tag. A "reply_picker" block is
    // thus handled only here, and not at all when there is no chat.
    static const QStringList tags = {
        QStringLiteral("calendar"),          QStringLiteral("cron"),          QStringLiteral("reminder"),
        QStringLiteral("gmail"),             QStringLiteral("gmail_modify"),  QStringLiteral("linear_issue"),
        QStringLiteral("browser_handoff"),   QStringLiteral("browser_approval"), QStringLiteral("vault_request"),
        QStringLiteral("slack"),             QStringLiteral("drive"),         QStringLiteral("connect_integration"),
        QStringLiteral("integration_write"), QStringLiteral("approval"),      QStringLiteral("reply_picker"),
    };
    return tags;
}

} // namespace

// The order sets the order of the log entries: they are grouped by tag in this sequence, and
// follow the document only within one tag.
const QStringList &ActionInterceptor::registryTags()
{
    static const QStringList tags = {
        QStringLiteral("message"),         QStringLiteral("imessage"),       QStringLiteral("slack"),
        QStringLiteral("gmail"),           QStringLiteral("gmail_modify"),   QStringLiteral("linear_issue"),
        QStringLiteral("browser_handoff"), QStringLiteral("browser_approval"), QStringLiteral("vault_request"),
        QStringLiteral("outlook"),         QStringLiteral("teams"),          QStringLiteral("calendar"),
        QStringLiteral("drive"),           QStringLiteral("remember"),       QStringLiteral("reminder"),
        QStringLiteral("cron"),            QStringLiteral("connect_integration"), QStringLiteral("integration_write"),
        QStringLiteral("approval"),
    };
    return tags;
}

const QString &ActionInterceptor::systemPrompt()
{
    return ActionTagPrompt::assembledPrompt();
}

// The resolver may be empty; intercept tests it before calling.
ActionInterceptor::ActionInterceptor(ChatResolver resolver)
    : m_resolver(std::move(resolver))
{
}

QCoro::Task<ActionInterception::InterceptResult> ActionInterceptor::intercept(QString text,
                                                                              std::optional<QString> originatingThreadId,
                                                                              QPointer<ChatViewModel> chat,
                                                                              QList<ToolCallRecord> toolCalls, Phase phase)
{
    // A view model that is already gone, a missing resolver and a resolver that returns null all
    // lead to the same run without a chat.
    InterceptionChat *target = chat && m_resolver ? m_resolver(chat.data()) : nullptr;
    // Nothing is awaited between resolving the chat and using it, so the raw pointer is not held
    // across a suspension.
    co_return run(text, originatingThreadId, target, toolCalls, phase);
}

ActionInterception::InterceptResult ActionInterceptor::run(const QString &input,
                                                           const std::optional<QString> &originatingThreadId,
                                                           InterceptionChat *chat, const QList<ToolCallRecord> &,
                                                           Phase phase) const
{
    InterceptResult result;
    // Must come before the proposal passes, so that the "gmail" pass sees the rewritten
    // delegations.
    QString text = TagProposalParser::rewriteEmailDelegationsToGmail(input);
    if (chat) {
        // An absent id and an empty one are treated alike: both mean the assistant thread.
        const QString threadId = originatingThreadId.value_or(QString()).isEmpty() ? chat->assistantThreadId()
                                                                                    : *originatingThreadId;
        for (const QString &tag : proposalPassTags())
            text = walkProposalTags(tag, text, *chat, threadId, result.actions, result.proposals);
        // Only the first project id is offered and logged, though the text continues in its
        // stripped form however many were found.
        const ProjectHandoffTag::Extracted handoff = ProjectHandoffTag::extract(text);
        text = handoff.stripped;
        if (!handoff.ids.isEmpty()) {
            chat->presentProjectSuggestion(handoff.ids.first(), threadId);
            result.actions.append(
                {QStringLiteral("project_handoff"), true, {{QStringLiteral("project_id"), handoff.ids.first()}}, {}});
        }
    }
    // Has to follow the proposal passes: dispatch removes bare blocks of proposal tags without
    // making a card. With no chat, that is what happens to them.
    for (const QString &tag : registryTags())
        text = dispatch(tag, text, result.actions);
    DriveFileChips::Parsed chips = DriveFileChips::parse(text);
    text = std::move(chips.text);
    result.driveFiles = std::move(chips.chips);
    // In any other phase an opening without its close stays in the body.
    if (phase == Phase::finishedReply) {
        ActionTagGrammar::OrphanCut cut = ActionTagGrammar::stripOrphanTagOpenings(text);
        text = std::move(cut.text);
        result.actions += cut.actions;
    }
    result.rewrittenBody = text;
    return result;
}

QString ActionInterceptor::finalize(const QString &text) const
{
    return MessageSanitizer::finalize(text);
}

// Needs the body both before and after finalize, and whether the turn produced anything besides
// text.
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
