/*
 * Fills the gallery with the catch-up screen, the reply card, the done card and the channel
 * swatches, in one named state per entry. Payload builders make drafts, which go straight into a
 * card or are encoded into chat messages for a whole screen. screen() sets the shared job list
 * first, then builds a ScreenHolder, then runs an optional step that pushes the screen into its
 * state. Callbacks do nothing or answer a fixed result, and waiting states rest on coroutines that
 * never finish. The job list, Defaults and SharedInstance are process-wide, so the order of
 * setting and restoring them matters.
 */
#include "app/Chat/ChatCatchup.h"
#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Main/Catchup/CatchupContextBubbles.h"
#include "app/Main/Catchup/CatchupDoneCard.h"
#include "app/Main/Catchup/CatchupIcons.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Chat/Model/ChatSession.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "tools/gallery/fixtures/NeverEnding.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// The base for most mail states: callers copy it and overwrite what differs. It always sets
// replyTarget, so mixedDrafts() can write through quick.replyTarget-> without a check; leaving the
// target out here would make those writes undefined behaviour.
CatchupDraftPayload mailDraft()
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("email");
    p.sender = QStringLiteral("Priya Natarajan");
    p.handle = QStringLiteral("priya@example.com");
    p.time = QStringLiteral("9:05 AM");
    p.tagKind = QStringLiteral("lead");
    p.tagLabel = QStringLiteral("Needs numbers");
    p.inbound = QStringLiteral("Can you send the Q3 numbers before Friday? Finance wants them for the board pack.");
    // The asterisks are Markdown bold. Variants that change the inbound text reset this summary,
    // since it would otherwise still speak of the Q3 numbers under another person's message.
    p.summary = QStringLiteral("Wants the **Q3 numbers** by **Friday**");
    p.setDraft(QStringLiteral("Sure — I'll have them to you Thursday."));
    p.alt = QStringLiteral("Yes, Thursday at the latest.");
    CatchupReplyTarget target;
    target.sendable = true;
    target.emailTo = QStringLiteral("priya@example.com");
    // Same id as the thread q3Thread() returns, so the card and the fetched conversation agree in
    // the thread-open state.
    target.gmailThreadId = QStringLiteral("thread-q3");
    p.replyTarget = target;
    return p;
}

// The one draft here that carries a context, which the bubble states need. The multi-part states
// reset that context to show the card without the earlier messages.
CatchupDraftPayload textsDraft()
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("imessage");
    p.sender = QStringLiteral("Sam");
    p.handle = QStringLiteral("+1 555 0100");
    p.time = QStringLiteral("9:05 AM");
    p.tagKind = QStringLiteral("calm");
    p.tagLabel = QStringLiteral("Quick reply");
    p.inbound = QStringLiteral("Still on for dinner at 7?");
    p.setDraft(QStringLiteral("Yes! See you at 7."));
    p.alt = QStringLiteral("Can we make it 7:30?");
    CatchupReplyTarget target;
    target.sendable = true;
    target.imessageHandle = QStringLiteral("+1 555 0100");
    p.replyTarget = target;
    CatchupContext context;
    // Five messages, oldest first. Numbers 2 and 4 have no sender name and true in the third
    // field, marking the user's own side. Numbers 3 and 4 stand next to each other with true in
    // the last field, while 1, 2 and 5 have false, so the flagged ones form a single run in the
    // middle.
    context.messages
        = {{QStringLiteral("1"), QStringLiteral("Sam"), false, QStringLiteral("Did you see the game?"), false},
           {QStringLiteral("2"), QString(), true, QStringLiteral("Missed it, working late"), false},
           {QStringLiteral("3"), QStringLiteral("Sam"), false, QStringLiteral("Shame — overtime thriller"), true},
           {QStringLiteral("4"), QString(), true, QStringLiteral("Ugh, I'll catch the replay"), true},
           {QStringLiteral("5"), QStringLiteral("Sam"), false, QStringLiteral("Booked the usual place"), false}};
    context.count = 3;
    // A cursor together with hasMore says that older messages remain on the server, which gives
    // the bubbles a reason to ask the loader for an earlier page.
    context.before = QStringLiteral("cursor-1");
    context.hasMore = true;
    p.context = context;
    return p;
}

// A Slack thread waiting on the user, answered in that thread.
CatchupDraftPayload slackDraft()
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("slack");
    p.sender = QStringLiteral("Dana");
    p.handle = QStringLiteral("#deploys");
    p.time = QStringLiteral("8:40 AM");
    p.tagKind = QStringLiteral("lead");
    p.tagLabel = QStringLiteral("Needs review");
    p.inbound = QStringLiteral("Can you review the deploy checklist before the 2pm release?");
    p.setDraft(QStringLiteral("On it — I'll go through it before lunch."));
    p.alt = QStringLiteral("I can look at 1pm, is that early enough?");
    CatchupReplyTarget target;
    target.sendable = true;
    target.slackChannelId = QStringLiteral("C0DEPLOYS");
    // Slack identifies a message by its ts string, so this stays text: read as a number it would
    // lose its trailing zeros and no longer name the thread.
    target.slackThreadTs = QStringLiteral("1736930400.000100");
    p.replyTarget = target;
    return p;
}

// Fills the card's handlers with ones that change nothing outside it. The two that return a task,
// onDismiss and onRegenerateLive, answer the opposite of failing: callbacks(true) makes both
// report false, which is how the errors state gets its failures.
CatchupReplyCard::Callbacks callbacks(bool failing)
{
    CatchupReplyCard::Callbacks c;
    c.onSend = [] {};
    c.onSkip = [] {};
    // The outer lambda is no coroutine; it calls an inner one that captures nothing and takes the
    // result as a parameter. A coroutine copies its parameters into its own frame but reaches
    // captures through the lambda object, so a captured flag would dangle if the task outlived the
    // callback.
    c.onDismiss
        = [failing]() -> QCoro::Task<bool> { return [](bool ok) -> QCoro::Task<bool> { co_return ok; }(!failing); };
    c.onShowLess = [] {};
    c.onDiscuss = [] {};
    c.onEditDraft = [](QString) {};
    c.onEditDraftParts = [](QStringList) {};
    c.onRegenerate = [] {};
    c.onSelectOption = [](int) {};
    // Built in two layers for the same reason as onDismiss above: the answer has to live in the
    // coroutine frame and not in the closure.
    c.onRegenerateLive
        = [failing]() -> QCoro::Task<bool> { return [](bool ok) -> QCoro::Task<bool> { co_return ok; }(!failing); };
    c.onVoiceEditTap = [] {};
    return c;
}

// Sendability is taken from the payload itself, so a draft whose target is changed needs no second
// flag here. Without a loader the card gets nullopt and has no source for earlier messages. The
// card is returned without a parent, so the caller must hand it on; the entries below pass it to
// framed().
CatchupReplyCard *card(const CatchupDraftPayload &payload,
                       std::optional<CatchupContextRegistry::Loader> loader = std::nullopt, bool failing = false)
{
    return new CatchupReplyCard(QStringLiteral("gallery"), payload, payload.isSendable(), callbacks(failing),
                                std::move(loader));
}

// The thread the mail draft answers, as the mail service would return it.
MailThreadFetchResult q3Thread()
{
    // The newer message, with the same text as the mail draft's inbound line, so the opened thread
    // shows the question that the card is answering.
    MailThreadMessage ask{QStringLiteral("q3-2"),
                          QStringLiteral("Priya Natarajan <priya@example.com>"),
                          QStringLiteral("You <you@example.com>"),
                          std::nullopt,
                          QStringLiteral("Re: Q3 numbers"),
                          QStringLiteral("2026-03-04T09:05:00Z"),
                          std::nullopt,
                          QStringLiteral("Can you send the Q3 numbers before Friday? Finance wants them for the board "
                                         "pack."),
                          std::nullopt};
    MailThreadMessage earlier{QStringLiteral("q3-1"),
                              QStringLiteral("You <you@example.com>"),
                              QStringLiteral("Priya Natarajan <priya@example.com>"),
                              std::nullopt,
                              QStringLiteral("Q3 numbers"),
                              QStringLiteral("2026-03-02T16:40:00Z"),
                              std::nullopt,
                              QStringLiteral("The Q3 close is nearly done — I'll share the numbers once Finance signs "
                                             "off."),
                              std::nullopt};
    // The list runs oldest first, so the message of 2 March comes before that of 4 March although
    // it is declared second. The last field is the user's own address, the same one that appears
    // as sender of the earlier message.
    return {QStringLiteral("thread-q3"), {earlier, ask}, QStringLiteral("live"), QStringLiteral("you@example.com")};
}

// A loader whose page never arrives, which keeps a card in its loading state for as long as it is
// shown. The co_return after the wait is never reached; it is there to give the coroutine its
// result type.
CatchupContextRegistry::Loader endlessLoader()
{
    return [](QString) -> QCoro::Task<CatchupEarlierPage> {
        return []() -> QCoro::Task<CatchupEarlierPage> {
            co_await fixtures::neverEnding();
            co_return CatchupEarlierPage{};
        }();
    };
}

// The scheduled jobs the screen states read; each state sets its own before the screen is made.
class GalleryJobs final : public ScheduledJobs
{
public:
    // Hands out whatever current holds at the time of the call, so a change to current is seen by
    // the next reader without any signal being sent.
    QList<ScheduledJobSummary> jobs() const override { return current; }
    QCoro::Task<void> refresh() override { co_return; }
    // Reports success at once but leaves current alone, so starting a run does not alter the last
    // run that the screen can read.
    QCoro::Task<bool> runNow(QString) override { co_return true; }
    QList<ScheduledJobSummary> current;
};

// Creates the job source on first use and registers it as the shared ScheduledJobs; later calls
// return the same object. Since it is never deleted, the registered pointer stays valid however
// late a widget reads it.
GalleryJobs &galleryJobs()
{
    static GalleryJobs *jobs = [] {
        auto *made = new GalleryJobs; // lives as long as the gallery
        SharedInstance<ScheduledJobs>::set(made);
        return made;
    }();
    return *jobs;
}

// Catch-up calls that can reach the server; none of them is answered in the gallery.
class GalleryCatchupCalls final : public CatchupSkillsCalls
{
public:
    // Answers true so that the calls count as reachable. The methods below then wait forever, so
    // whatever awaits them stays pending and no made-up result appears.
    bool isConfigured() const override { return true; }
    QCoro::Task<QList<IMessageCatchup::DraftResult>> draftIMessageCatchup(QList<IMessageCandidate>, int) override
    {
        co_await fixtures::neverEnding();
        co_return {};
    }
    QCoro::Task<CatchupRewrite> rewriteCatchupDraft(QString, QString, QString, QString, QString, QString, QString,
                                                    std::optional<QStringList>, std::optional<QStringList>) override
    {
        co_await fixtures::neverEnding();
        co_return {};
    }
    QCoro::Task<CatchupSuppression> createCatchupSuppression(QString, std::optional<QString>, std::optional<QString>,
                                                             std::optional<QString>) override
    {
        co_await fixtures::neverEnding();
        co_return {};
    }
};

// What the screen reads the Messages state from when it opens: the consent given, the calls reachable,
// no database to open here, and whether one was opened before. Put back as it was when it goes.
class MessagesSetting final
{
public:
    // The old values are read in the initialiser list, before the body overwrites them. m_defaults
    // is declared first because the two reads after it go through that reference. When two of
    // these are alive at once they must be destroyed in reverse order of creation, since each puts
    // back what it found.
    explicit MessagesSetting(bool everConnected)
        : m_defaults(Defaults::shared())
        , m_consent(m_defaults.value(ChatCatchup::consentKey))
        , m_everConnected(m_defaults.value(IMessagePermissions::everConnectedKey))
        , m_calls(SharedInstance<CatchupSkillsCalls>::find())
    {
        m_defaults.set(ChatCatchup::consentKey, true);
        m_defaults.set(IMessagePermissions::everConnectedKey, everConnected);
        // Registers the address of a member, so this object must stay where it was built.
        // ScreenHolder therefore emplaces it in its optional and does not move one in.
        SharedInstance<CatchupSkillsCalls>::set(&m_reachable);
    }
    ~MessagesSetting()
    {
        // The destructor body runs before the members are destroyed, so the shared pointer is
        // switched back while m_reachable still exists.
        SharedInstance<CatchupSkillsCalls>::set(m_calls);
        restore(ChatCatchup::consentKey, m_consent);
        restore(IMessagePermissions::everConnectedKey, m_everConnected);
    }

private:
    void restore(const QString &key, const QVariant &value)
    {
        // An invalid QVariant means the key was not set beforehand. It is removed again, so that
        // code which tells a missing key from a stored false sees the same state as before.
        if (value.isValid())
            m_defaults.set(key, value);
        else
            m_defaults.remove(key);
    }

    Defaults &m_defaults;
    QVariant m_consent, m_everConnected;
    CatchupSkillsCalls *m_calls;
    GalleryCatchupCalls m_reachable;
};

// Wraps a payload as the assistant message from which the screen gets its draft. The draft text is
// the message's content and the whole payload travels as JSON in the last argument, so fields such
// as group, cold and userState reach the view through that encoding. The fixed UTC time keeps the
// output the same from run to run.
ChatMessage draftMessage(const QString &id, const CatchupDraftPayload &payload)
{
    return ChatMessage(id, ChatSession::catchupId, MessageRole::assistant, payload.draft(), MessageStatus::sent,
                       QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC), {}, std::nullopt, std::nullopt,
                       MessageKind::catchupDraft, JsonEncoder::plain().encode(payload));
}

// The screen with the view model it reads; the view goes first.
class ScreenHolder final : public QWidget
{
public:
    // Builds in dependency order: the chat folder environment, the view model, its messages, and
    // last the view, which is given a reference to the model and so finds the messages already in
    // place.
    explicit ScreenHolder(QList<ChatMessage> messages)
    {
        ChatFolderEnvironment::get();
        m_vm = std::make_unique<ChatViewModel>();
        m_vm->setMessages(std::move(messages));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_view = new CatchupView(*m_vm, this);
        m_view->setMinimumHeight(900);
        column->addWidget(m_view);
    }
    // Qt deletes child widgets in the QWidget destructor, which runs after this class's members
    // are gone. Left to that, the view would outlive the view model it refers to. Deleting it here
    // also takes it out of the parent's child list, so it is not deleted twice.
    ~ScreenHolder() override { delete m_view; }

    ChatViewModel &vm() { return *m_vm; }
    CatchupView &view() { return *m_view; }
    // Runs after the view is constructed but before screen() returns the holder. A second call
    // first destroys the old setting, which restores the original values, and then saves and
    // overwrites them afresh.
    void setMessages(bool everConnected) { m_messages.emplace(everConnected); }

private:
    // Members are destroyed in reverse order of declaration: the view in the destructor body, then
    // m_vm, then this. Moving it below m_vm would restore the settings while the view model still
    // exists.
    std::optional<MessagesSetting> m_messages; // goes after the view that reads it
    std::unique_ptr<ChatViewModel> m_vm;
    CatchupView *m_view = nullptr;
};

// Six drafts in an order the entries rely on: positions 0 and 1 are open mail drafts, 2 is a Slack
// draft, 3 a cold pitch, and 4 and 5 are already sent and skipped. The screen states cut slices
// out by position, so a new draft inserted before the end shifts what they show.
QList<ChatMessage> mixedDrafts()
{
    CatchupDraftPayload flagged = mailDraft();
    flagged.group = QStringLiteral("flagged");
    // No text message: the gallery has no Messages database, so the screen says texts aren't scanned.
    CatchupDraftPayload quick = mailDraft();
    quick.sender = QStringLiteral("Kim Park");
    quick.handle = QStringLiteral("kim@example.com");
    quick.time = QStringLiteral("8:15 AM");
    quick.tagKind = QStringLiteral("calm");
    quick.tagLabel = QStringLiteral("Quick reply");
    quick.inbound = QStringLiteral("Are we still on for our 1:1 at 3?");
    quick.summary.reset();
    quick.setDraft(QStringLiteral("Yes — see you at 3."));
    quick.alt = QStringLiteral("Could we push it to 3:30?");
    quick.replyTarget->emailTo = QStringLiteral("kim@example.com");
    quick.replyTarget->gmailThreadId = QStringLiteral("thread-1on1");
    CatchupDraftPayload slack = slackDraft();
    CatchupDraftPayload cold = mailDraft();
    cold.sender = QStringLiteral("Growth Partners");
    cold.handle = QStringLiteral("hello@growthpartners.example");
    cold.cold = true;
    cold.summary.reset();
    cold.tagKind = QStringLiteral("calm");
    cold.tagLabel = QStringLiteral("Cold pitch");
    cold.inbound = QStringLiteral("Fifteen minutes this week to talk about doubling your outbound pipeline?");
    cold.setDraft(QStringLiteral("Thanks, but we're all set for now."));
    cold.alt.clear();
    cold.replyTarget->emailTo = QStringLiteral("hello@growthpartners.example");
    cold.replyTarget->gmailThreadId = QStringLiteral("thread-pitch");
    CatchupDraftPayload sent = mailDraft();
    sent.sender = QStringLiteral("Ben Okafor");
    sent.handle = QStringLiteral("ben@example.com");
    sent.summary.reset();
    sent.tagKind = QStringLiteral("calm");
    sent.tagLabel = QStringLiteral("Quick reply");
    sent.inbound = QStringLiteral("Thanks for the intro to Marlo!");
    sent.setDraft(QStringLiteral("Happy to — let me know how it goes."));
    sent.replyTarget->emailTo = QStringLiteral("ben@example.com");
    sent.replyTarget->gmailThreadId = QStringLiteral("thread-intro");
    // userState is what tells a cleared draft from an open one; the four drafts before this one
    // leave it unset.
    sent.userState = QStringLiteral("sent");
    CatchupDraftPayload skipped = slackDraft();
    skipped.sender = QStringLiteral("Theo");
    skipped.handle = QStringLiteral("#random");
    skipped.inbound = QStringLiteral("Anyone up for lunch at the new ramen place?");
    skipped.setDraft(QStringLiteral("Count me in!"));
    skipped.replyTarget->slackChannelId = QStringLiteral("C0RANDOM");
    skipped.userState = QStringLiteral("skipped");
    return {draftMessage(QStringLiteral("f"), flagged), draftMessage(QStringLiteral("q"), quick),
            draftMessage(QStringLiteral("s"), slack),   draftMessage(QStringLiteral("c"), cold),
            draftMessage(QStringLiteral("d1"), sent),   draftMessage(QStringLiteral("d2"), skipped)};
}

// Makes one screen state. The optional step runs once the holder is complete, so it can use both
// the view and the setting; an empty function is skipped.
std::unique_ptr<QWidget> screen(QList<ChatMessage> messages, QList<ScheduledJobSummary> jobs,
                                std::function<void(ScreenHolder &)> then = {})
{
    // Must come before the holder is built, as the view may read the jobs while it is being
    // constructed. The list is shared by all screens, so a later screen replaces what an earlier
    // one would read next.
    galleryJobs().current = std::move(jobs);
    auto holder = std::make_unique<ScreenHolder>(std::move(messages));
    if (then)
        then(*holder);
    return holder;
}

// A daily catch-up whose last run went well; the cron expression means 08:00 every day. The
// run-failed state copies it and changes the result and the error, so the shared constant stays
// untouched.
const ScheduledJobSummary ranJob{QStringLiteral("job-1"),
                                 QStringLiteral("catchup"),
                                 QStringLiteral("2026-01-15T14:07:00Z"),
                                 QStringLiteral("ok"),
                                 std::nullopt,
                                 QStringLiteral("0 8 * * *")};

} // namespace

void registerCatchupViews(GalleryRegistry &registry)
{
    // The screen.
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("empty"), 960, [] { return screen({}, {}); });
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("only-cleared"), 960, [] {
        QList<ChatMessage> all = mixedDrafts();
        // mid(4) drops the four open drafts and keeps the sent and the skipped one, so nothing is
        // left to answer.
        return screen(all.mid(4), {ranJob});
    });
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("mixed"), 960,
                 [] { return screen(mixedDrafts(), {ranJob}); });
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("run-failed"), 960, [] {
        // Works on a copy, with the error text set next to the result. The two open drafts from
        // mid(0, 2) stay on the screen, so the failure shows beside earlier work and not on an
        // empty page.
        ScheduledJobSummary failed = ranJob;
        failed.lastRunResult = QStringLiteral("error");
        failed.lastRunError = QStringLiteral("Gmail didn't answer in time");
        return screen(mixedDrafts().mid(0, 2), {failed});
    });
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("messages-not-connected"), 960, [] {
        // Consent is given and the calls are reachable, but no database was ever opened. The next
        // state differs just in that last point: it passes true, so a connection existed before
        // and can't be read now.
        return screen(mixedDrafts().mid(0, 2), {ranJob}, [](ScreenHolder &h) { h.setMessages(false); });
    });
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("messages-unreadable"), 960, [] {
        return screen(mixedDrafts().mid(0, 2), {ranJob}, [](ScreenHolder &h) { h.setMessages(true); });
    });
    registry.add(QStringLiteral("catchup-screen"), QStringLiteral("running"), 960, [] {
        // Started through the view's own method once the screen exists, so the state comes from
        // the same path as a real run.
        return screen(mixedDrafts().mid(0, 2), {ranJob}, [](ScreenHolder &h) { h.view().runCatchupNow(); });
    });

    // The card.
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("single"), 720,
                 [] { return framed(card(mailDraft())); });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("options"), 720, [] {
        CatchupDraftPayload p = slackDraft();
        p.inbound = QStringLiteral("When can we walk through the release notes — Tuesday or Wednesday?");
        // The draft set below repeats the first option word for word, so the chosen option and the
        // draft text agree. The alternative is cleared because the options take its place.
        p.draftOptions = QStringList{QStringLiteral("Tuesday works!"), QStringLiteral("Wednesday is better for me."),
                                     QStringLiteral("Can we do next week instead?")};
        p.setDraft(QStringLiteral("Tuesday works!"));
        p.alt.clear();
        return framed(card(p));
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("multi-part-sent"), 720, [] {
        CatchupDraftPayload p = textsDraft();
        p.context.reset();
        p.draftParts
            = QStringList{QStringLiteral("Yes!"), QStringLiteral("See you at 7"), QStringLiteral("I'll bring wine")};
        p.setDraft(p.draftParts->join(QLatin1Char('\n')));
        // One of three parts has gone out: "Yes!" is sent and the other two are still waiting.
        p.sentParts = 1;
        return framed(card(p));
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("multi-part-editing"), 720, [] {
        CatchupDraftPayload p = textsDraft();
        p.context.reset();
        p.draftParts
            = QStringList{QStringLiteral("Yes!"), QStringLiteral("See you at 7"), QStringLiteral("I'll bring wine")};
        p.setDraft(p.draftParts->join(QLatin1Char('\n')));
        p.sentParts = 1;
        auto *c = card(p);
        c->startEditing();
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("editing"), 720, [] {
        auto *c = card(mailDraft());
        c->startEditing();
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("listening"), 720, [] {
        auto *c = card(mailDraft());
        // The first flag is listening and the second is rewriting; the next state swaps them.
        c->setVoiceState(true, false);
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("rewriting"), 720, [] {
        auto *c = card(mailDraft());
        c->setVoiceState(false, true);
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("errors"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.draftOptions = QStringList{QStringLiteral("Sure — Thursday."), QStringLiteral("Friday morning works.")};
        p.setDraft(QStringLiteral("Sure — Thursday."));
        p.alt.clear();
        // The third argument makes the callbacks fail. regenerate() and dismiss() are then called
        // on the same card so that both failures appear together.
        auto *c = card(p, std::nullopt, true);
        c->regenerate();
        c->dismiss();
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("bubbles-folded"), 720,
                 [] { return framed(card(textsDraft())); });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("bubbles-run-open"), 720, [] {
        auto *c = card(textsDraft());
        // The list is kept in a const local, so the loop walks its own copy while toggling changes
        // the bubbles, and Qt has no cause to detach it.
        const QList<CatchupContextSegment> segments = c->payload().defaultSegments();
        for (const CatchupContextSegment &s : segments) {
            // Runs start folded, so each unrelated one is toggled once to open it. The key comes
            // from the same runKey() the bubbles offer, computed from the segment's messages, so
            // it names the run without relying on its position.
            if (s.kind == CatchupContextSegment::Kind::unrelated)
                c->bubbles()->toggleRun(CatchupContextBubbles::runKey(s.messages));
        }
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("bubbles-earlier-shown"), 720, [] {
        auto *c = card(textsDraft(), endlessLoader());
        c->bubbles()->showMoreEarlier();
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("bubbles-loading"), 720, [] {
        auto *c = card(textsDraft(), endlessLoader());
        // The first call gives the state shown in the entry above; the second takes the bubbles on
        // to loading, where they stay because endlessLoader() never delivers a page.
        c->bubbles()->showMoreEarlier();
        c->bubbles()->showMoreEarlier();
        return framed(c);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("thread-open"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.summary.reset();
        auto *c = card(p);
        // The fetcher has to be in place before the click below, which opens the thread and needs
        // something to ask.
        c->setMailThreadFetcher(fixtures::answering(q3Thread()));
        // The toggle is looked up by object name, so renaming it in the card would leave this
        // entry showing a closed thread; the null check turns that into a wrong picture and not a
        // crash.
        if (auto *toggle = c->findChild<QAbstractButton *>(QStringLiteral("catchupThreadToggle")))
            toggle->click();
        return framed(c);
    });

    // Done cards and swatches.
    registry.add(QStringLiteral("catchup-done"), QStringLiteral("sent"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.userState = QStringLiteral("sent");
        // The sent card gets an empty last argument, whereas the skipped card below gets a
        // callback that does nothing, so the two differ in whether an action is on offer.
        return framed(new CatchupDoneCard(QStringLiteral("gallery"), p, {}));
    });
    registry.add(QStringLiteral("catchup-done"), QStringLiteral("skipped"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.userState = QStringLiteral("skipped");
        return framed(new CatchupDoneCard(QStringLiteral("gallery"), p, [] {}));
    });
    registry.add(QStringLiteral("catchup-swatches"), QStringLiteral("channels"), 420, [] {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        for (const char *channel : {"email", "slack", "imessage", "sms", "linear", "outlook", "teams", "notion"})
            line->addWidget(new ChannelSwatch(QString::fromLatin1(channel), 26, row));
        // The stretch takes up the spare width, so the swatches stay together at the start of the
        // row.
        line->addStretch(1);
        return framed(row);
    });
}

} // namespace quillstead::gallery
