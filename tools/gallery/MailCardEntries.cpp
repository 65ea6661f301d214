#include "app/Main/Thread/DraftCard.h"
#include "app/Main/Thread/EmailCard.h"
#include "app/Main/Thread/ExternalReplyCard.h"
#include "app/Main/Thread/GmailModifyCard.h"
#include "app/Main/Thread/ReplyTargetPickerCard.h"
#include "app/Main/Thread/SentPill.h"
#include "app/Main/Thread/SlackCard.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"

namespace quillstead::gallery {

namespace {

// Cards with something to call: every intent does nothing, nothing runs.
class InertCardActions final : public CardActions
{
public:
    QList<ChatSession> threads() const override { return {}; }
    QList<ChatMessage> messages(const QString &) const override { return {}; }
    std::optional<ChatMessage> message(const QString &) const override { return std::nullopt; }
    bool isApplyRunning(const QString &) const override { return false; }
    bool isEditing(const QString &) const override { return false; }
    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString, bool) override { co_return std::nullopt; }
    QCoro::Task<ProposalStatus> applyEmailProposal(QString, bool) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applySlackProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyGmailModifyProposal(QString) override { co_return ProposalStatus::pending; }
    void rejectProposal(const QString &) override { }
    void pickReplyTarget(const QString &, qsizetype) override { }
    bool updateProposalPayload(const QString &, const std::function<void(ChatPayload &)> &) override { return false; }
    void setEditing(const QString &, bool) override { }
    void proposalEditBegan() override { }
    void selectThread(const QString &) override { }
    QCoro::Task<ProposalStatus> applyCalendarProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyReminderProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyCronProposal(QString) override { co_return ProposalStatus::pending; }
    bool isSupersededCronCard(const QString &) const override { return false; }
    void togglePersonalTaskComplete(const QString &) override { }
};

CardActions *inert()
{
    static InertCardActions actions;
    return &actions;
}

template <typename Make>
void addStates(GalleryRegistry &registry, const QString &view, const QList<fixtures::NamedMessage> &states, Make make)
{
    for (const fixtures::NamedMessage &state : states) {
        const ChatMessage message = state.message;
        registry.add(view, state.name, 620, [message, make] { return framed(make(message)); });
    }
}

} // namespace

void registerMailCardViews(GalleryRegistry &registry)
{
    addStates(registry, QStringLiteral("draft-card"), fixtures::draftStates(),
              [](const ChatMessage &message) { return new DraftCard(message, inert()); });
    const ChatMessage draft = fixtures::draftStates().first().message;
    registry.add(QStringLiteral("draft-card"), QStringLiteral("editing"), 620, [draft] {
        auto *card = new DraftCard(draft, inert());
        card->editButton()->click();
        return framed(card);
    });
    addStates(registry, QStringLiteral("email-card"), fixtures::emailStates(),
              [](const ChatMessage &message) { return new EmailCard(message, inert(), nullptr); });
    const ChatMessage email = fixtures::emailStates().first().message;
    registry.add(QStringLiteral("email-card"), QStringLiteral("editing"), 620, [email] {
        auto *card = new EmailCard(email, inert(), nullptr);
        card->editButton()->click();
        return framed(card);
    });
    addStates(registry, QStringLiteral("slack-card"), fixtures::slackStates(),
              [](const ChatMessage &message) { return new SlackCard(message, inert(), nullptr); });
    addStates(registry, QStringLiteral("gmail-modify-card"), fixtures::gmailModifyStates(),
              [](const ChatMessage &message) { return new GmailModifyCard(message, inert()); });
    addStates(registry, QStringLiteral("reply-target-picker-card"), fixtures::replyTargetPickerStates(),
              [](const ChatMessage &message) { return new ReplyTargetPickerCard(message, inert()); });
    addStates(registry, QStringLiteral("sent-pill"), fixtures::sentStates(),
              [](const ChatMessage &message) { return new SentPill(message); });
    ChatSession thread;
    thread.recipientName = QStringLiteral("Ana Ruiz");
    thread.channel = ThreadChannel::email;
    addStates(registry, QStringLiteral("external-reply-card"), fixtures::externalReplyStates(),
              [thread](const ChatMessage &message) { return new ExternalReplyCard(message, thread); });
}

} // namespace quillstead::gallery
