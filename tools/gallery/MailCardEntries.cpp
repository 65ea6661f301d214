#include "app/Main/Thread/DraftCard.h"
#include "app/Main/Thread/EmailCard.h"
#include "app/Main/Thread/ExternalReplyCard.h"
#include "app/Main/Thread/GmailModifyCard.h"
#include "app/Main/Thread/ReplyTargetPickerCard.h"
#include "app/Main/Thread/SentPill.h"
#include "app/Main/Thread/SlackCard.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"

namespace quillstead::gallery {

void registerMailCardViews(GalleryRegistry &registry)
{
    addCardStates(registry, QStringLiteral("draft-card"), fixtures::draftStates(),
                  [](const ChatMessage &message) { return new DraftCard(message, inertCardActions()); });
    const ChatMessage draft = fixtures::draftStates().first().message;
    registry.add(QStringLiteral("draft-card"), QStringLiteral("editing"), 620, [draft] {
        auto *card = new DraftCard(draft, inertCardActions());
        card->editButton()->click();
        return framed(card);
    });
    addCardStates(registry, QStringLiteral("email-card"), fixtures::emailStates(),
                  [](const ChatMessage &message) { return new EmailCard(message, inertCardActions(), nullptr); });
    const ChatMessage email = fixtures::emailStates().first().message;
    registry.add(QStringLiteral("email-card"), QStringLiteral("editing"), 620, [email] {
        auto *card = new EmailCard(email, inertCardActions(), nullptr);
        card->editButton()->click();
        return framed(card);
    });
    addCardStates(registry, QStringLiteral("slack-card"), fixtures::slackStates(),
                  [](const ChatMessage &message) { return new SlackCard(message, inertCardActions(), nullptr); });
    addCardStates(registry, QStringLiteral("gmail-modify-card"), fixtures::gmailModifyStates(),
                  [](const ChatMessage &message) { return new GmailModifyCard(message, inertCardActions()); });
    addCardStates(registry, QStringLiteral("reply-target-picker-card"), fixtures::replyTargetPickerStates(),
                  [](const ChatMessage &message) { return new ReplyTargetPickerCard(message, inertCardActions()); });
    // More candidates than a page: the first rows, "Show 10 more" and "None of these".
    registry.add(QStringLiteral("reply-target-picker-card"), QStringLiteral("long-list"), 620, [] {
        ChatMessage message = fixtures::replyTargetPickerStates().first().message;
        std::optional<ReplyTargetPickerPayload> picker
            = ProposalPayloadKinds::decodeAs<ReplyTargetPickerPayload>(*message.payload);
        const QList<ReplyTargetPickerPayload::Candidate> few = picker->candidates;
        picker->candidates.clear();
        for (int i = 0; i < 60; ++i) {
            ReplyTargetPickerPayload::Candidate candidate = few.at(i % few.size());
            candidate.id = QStringLiteral("c%1").arg(i);
            picker->candidates.append(candidate);
        }
        message.payload = ProposalPayloadKinds::encode(ChatPayload(*picker));
        return framed(new ReplyTargetPickerCard(message, inertCardActions()));
    });
    addCardStates(registry, QStringLiteral("sent-pill"), fixtures::sentStates(),
                  [](const ChatMessage &message) { return new SentPill(message); });
    ChatSession thread;
    thread.recipientName = QStringLiteral("Ana Ruiz");
    thread.channel = ThreadChannel::email;
    addCardStates(registry, QStringLiteral("external-reply-card"), fixtures::externalReplyStates(),
                  [thread](const ChatMessage &message) { return new ExternalReplyCard(message, thread); });
}

} // namespace quillstead::gallery
