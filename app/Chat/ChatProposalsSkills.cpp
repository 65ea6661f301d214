// Save-skill offers: filled by distilling the chat, then saved as a new skill or as an edit.

#include "app/Chat/ChatProposals.h"

#include "core/Actions/Skills/SkillsServices.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"

#include <QPointer>
#include <QUuid>

namespace quillstead {

namespace {

// An offer is inserted without content, filled by a detached distil run and later saved from the
// card. The message must be appended before the run starts, since distillSuggestion finds its
// payload by id. Both the run and the save wait on other services, so each checks afterwards that
// the object is still there and looks at the message again before writing. An offer with
// targetSkillId edits that skill; without one, a new skill is created under an id made here.
const QString saveSkillFailedCopy = QStringLiteral("Couldn't save the helper.");

// Gives the user something to edit when nothing was distilled; the target, source and status
// fields are left alone.
void fillFallback(SaveSkillProposalPayload &payload)
{
    payload.name = QStringLiteral("new-skill");
    payload.description = QStringLiteral("Use when...");
    payload.instructions.clear();
    payload.triggers.clear();
}

// For a new skill savedSkillId must be set, since it is dereferenced below; applyKind fills it in.
// A missing store counts as a failed save.
QCoro::Task<bool> saveSkill(SaveSkillProposalPayload payload, SkillsStore *store)
{
    if (!store)
        co_return false;
    if (payload.targetSkillId) {
        const QVariantMap fields{{QStringLiteral("name"), payload.name},
                                 {QStringLiteral("description"), payload.description},
                                 {QStringLiteral("instructions"), payload.instructions},
                                 {QStringLiteral("triggers"), payload.triggers}};
        const bool updated = co_await store->update(*payload.targetSkillId, fields);
        co_return updated;
    }
    const QDateTime now = Clock::shared().now();
    Skill skill{*payload.savedSkillId,
                payload.name,
                payload.description,
                payload.instructions,
                payload.triggers,
                0,
                std::nullopt,
                now,
                now,
                payload.sourceSessionId};
    const bool created = co_await store->create(std::move(skill));
    co_return created;
}

} // namespace

std::pair<QString, QString> ChatProposals::insertSaveSkillProposal(const QString &threadId, const QString &reason,
                                                                   const QString &sourceSessionId,
                                                                   const std::optional<QString> &anchorMessageId)
{
    // An empty id falls back to the assistant thread, and the returned pair names the thread
    // really used.
    const QString used = threadId.isEmpty() ? m_chat.assistantThread().id : threadId;
    SaveSkillProposalPayload offer;
    offer.reason = reason;
    offer.sourceSessionId = sourceSessionId;
    offer.anchorMessageId = anchorMessageId;
    const ChatMessage message
        = ChatMessage::assistant(used, QStringLiteral("Save this as a helper?"), MessageKind::saveSkillProposal,
                                 ProposalPayloadKinds::encode(offer), MessageStatus::sent, std::nullopt);
    m_chat.appendAndPersist(message);
    distillSaveSkillSuggestion(message.id);
    return {used, message.id};
}

void ChatProposals::distillSaveSkillSuggestion(const QString &messageId)
{
    detach(distillSuggestion(messageId), "ChatViewModel.distillSaveSkillSuggestion");
}

QCoro::Task<void> ChatProposals::distillSuggestion(QString messageId)
{
    std::optional<SaveSkillProposalPayload> payload = loadedPayload<SaveSkillProposalPayload>(messageId);
    if (!payload)
        co_return;
    const QPointer<ChatProposals> self(this);
    std::optional<SkillsClient::DistillSuggestion> suggestion;
    std::optional<QString> failure;
    // A ClientError keeps its description for the card. A missing client or another std::exception
    // leaves both suggestion and failure empty, so the card gets the fallback without an error
    // text.
    try {
        SkillsClient *client = SharedInstance<SkillsClient>::find();
        if (client)
            suggestion = co_await client->distill(payload->sourceSessionId, payload->anchorMessageId);
    } catch (const SkillsClient::ClientError &error) {
        failure = error.errorDescription();
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;

    if (suggestion) {
        payload->name = suggestion->name;
        payload->description = suggestion->description;
        payload->instructions = suggestion->instructions;
        payload->triggers = suggestion->triggers;
        payload->errorMessage.reset();
    } else {
        fillFallback(*payload);
        payload->errorMessage = failure;
    }
    // Set for the fallback as well: the run is over and no further suggestion will come from it.
    payload->suggestionLoaded = true;
    // A card saved (or being saved) meanwhile keeps what the user confirmed.
    const std::optional<SaveSkillProposalPayload> now = loadedPayload<SaveSkillProposalPayload>(messageId);
    if (!now || now->status != ProposalStatus::pending || now->savedSkillId)
        co_return;
    persistPayload(messageId, *payload);
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<SaveSkillProposalPayload>, QString messageId,
                                            ProposalApproval, CardApplyInput input)
{
    std::optional<SaveSkillProposalPayload> payload = loadedPayload<SaveSkillProposalPayload>(messageId);
    if (!payload)
        co_return ProposalStatus::failed;
    // A refused admission answers with the stored status and changes nothing on the card.
    if (m_sendGate.admit(messageId, payload->status == ProposalStatus::applied) != SendAdmission::proceed)
        co_return payload->status;

    // What the user has in the card wins over the distilled text, and it stays in the payload if
    // the save fails, ready for another try.
    payload->name = std::move(input.skillName);
    payload->description = std::move(input.skillDescription);
    payload->instructions = std::move(input.skillInstructions);
    payload->triggers = std::move(input.skillTriggers);
    payload->status = ProposalStatus::executing;
    // Shown while the save runs; neither saved nor uploaded.
    if (const ChatMessage *found = m_chat.findMessage(messageId)) {
        ChatMessage executing = *found;
        executing.payload = ProposalPayloadKinds::encode(*payload);
        m_chat.writeBackMessage(executing);
    }

    const QString newSkillId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    SaveSkillProposalPayload toSave = *payload;
    // Only the copy to save gets the new id. The card's payload receives it after success, so a
    // failed save leaves no id of a skill that was not created.
    if (!toSave.targetSkillId)
        toSave.savedSkillId = newSkillId;
    SkillsStore *store = SharedInstance<SkillsStore>::find();
    const QPointer<ChatProposals> self(this);
    const bool saved = co_await saveSkill(std::move(toSave), store);
    if (!self)
        co_return ProposalStatus::failed;
    // The message was removed during the save: there is no card to update, but the gate must still
    // be released.
    if (!m_chat.findMessage(messageId)) {
        m_sendGate.end(messageId);
        co_return ProposalStatus::failed;
    }
    if (saved) {
        payload->status = ProposalStatus::applied;
        // For an edit this is the target's id, for a new skill the one generated above.
        payload->savedSkillId = payload->targetSkillId.value_or(newSkillId);
        payload->errorMessage.reset();
    } else {
        payload->status = ProposalStatus::failed;
        // The store's own error comes first; the fixed copy covers a missing store or one that
        // reports no error.
        payload->errorMessage = (store ? store->lastError() : std::nullopt).value_or(saveSkillFailedCopy);
    }
    persistPayload(messageId, *payload);
    m_sendGate.end(messageId);
    co_return payload->status;
}

} // namespace quillstead
