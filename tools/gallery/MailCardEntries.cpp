/*
 * Registers the gallery entries for cards about mail and messages: drafts, emails, Slack messages,
 * mailbox changes, reply targets, sent pills and outside replies. Most entries come from lists of
 * named fixture states passed to addCardStates; the rest need a click or a special message first.
 * Draft cards go through draftCard(), which swaps in a booking source with a fixed answer while
 * the card is constructed.
 */
#include "app/Main/Thread/Cards/DraftCard.h"
#include "app/Main/Thread/Cards/EmailCard.h"
#include "app/Main/Thread/Cards/ExternalReplyCard.h"
#include "app/Main/Thread/Cards/GmailModifyCard.h"
#include "app/Main/Thread/Cards/ReplyTargetPickerCard.h"
#include "app/Main/Thread/Cards/SentPill.h"
#include "app/Main/Thread/Cards/SlackCard.h"
#include "core/Actions/Mail/BookingViewSource.h"
#include "core/Services/Config/SharedInstance.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"

namespace quillstead::gallery {

namespace {

// The booking page behind a link answers at once with the fixtures' week, as the live page would.
class AnsweringBookingViewSource final : public BookingViewSource
{
public:
    QCoro::Task<std::optional<BookingView>> fetch(QString, CancellationToken) override
    {
        // Nothing is awaited, and QCoro tasks start running when called, so the result is ready by
        // the time fetch returns. The link and the cancellation token play no part in it.
        co_return fixtures::bookingView(6);
    }
};

// A draft card whose booking preview, if its body links one, reads the page above.
DraftCard *draftCard(const ChatMessage &message)
{
    // Static so that its address stays valid after this function returns, for as long as a card
    // might still hold it.
    static AnsweringBookingViewSource source;
    // The override lasts until the function returns, which covers the card's constructor and
    // nothing later. A card that looked up the shared source only after construction would not
    // find this one.
    const SharedInstance<BookingViewSource>::ScopedOverride answering(&source);
    return new DraftCard(message, inertCardActions());
}

} // namespace

void registerMailCardViews(GalleryRegistry &registry)
{
    addCardStates(registry, QStringLiteral("draft-card"), fixtures::draftStates(),
                  [](const ChatMessage &message) { return draftCard(message); });
    // The editing entry reuses the first draft state, so changing the order of draftStates()
    // changes what it shows.
    const ChatMessage draft = fixtures::draftStates().first().message;
    registry.add(QStringLiteral("draft-card"), QStringLiteral("editing"), 620, [draft] {
        DraftCard *card = draftCard(draft);
        // Editing starts from the button's own handler. The actions are inert, so setEditing is
        // not recorded anywhere and isEditing still answers false.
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
        // The message is made inside the builder, so nothing has to be captured. The 60 candidates
        // are what makes the list exceed a page.
        return framed(new ReplyTargetPickerCard(fixtures::replyTargetPickerOf(60), inertCardActions()));
    });
    addCardStates(registry, QStringLiteral("sent-pill"), fixtures::sentStates(),
                  [](const ChatMessage &message) { return new SentPill(message); });
    // One thread serves the external reply states. The lambda keeps a copy, because this local is
    // gone by the time the builders run.
    ChatSession thread;
    thread.recipientName = QStringLiteral("Ana Ruiz");
    thread.channel = ThreadChannel::email;
    addCardStates(registry, QStringLiteral("external-reply-card"), fixtures::externalReplyStates(),
                  [thread](const ChatMessage &message) { return new ExternalReplyCard(message, thread); });
}

} // namespace quillstead::gallery
