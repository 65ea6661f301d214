#include "app/Chat/ChatErrorCopy.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/AssistantBrief.h"
#include "app/Main/Thread/CapabilityShowcase.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/MessageRow.h"
#include "app/Main/Thread/NotificationSettingsPopover.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Thread/WorkingBlock.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/WireEnum.h"
#include "tools/gallery/GalleryRegistry.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

const QString threadId = QStringLiteral("gallery-thread");

ChatSession slackThread()
{
    ChatSession thread;
    thread.id = threadId;
    thread.title = QStringLiteral("Design Team");
    thread.recipientName = QStringLiteral("Design Team");
    thread.channel = ThreadChannel::slack;
    // A channel's own name, as a synced Slack thread carries it.
    thread.recipientHandle = QStringLiteral("#design-team");
    thread.status = ThreadStatus::awaitingReply;
    return thread;
}

// A thread nobody has written in yet waits on nothing.
ChatSession newSlackThread()
{
    ChatSession thread = slackThread();
    thread.status = ThreadStatus::active;
    return thread;
}

ChatSession assistantThread()
{
    ChatSession thread;
    thread.id = ChatSession::assistantId;
    thread.title = QStringLiteral("Ondi");
    return thread;
}

ChatMessage message(const QString &id, int minutesAgo, MessageRole role, const QString &body,
                    MessageStatus status = MessageStatus::sent)
{
    return ChatMessage(id, threadId, role, body, status, Clock::shared().now().addSecs(-60 * minutesAgo));
}

const QString reply = QStringLiteral(
    "Here is where things stand:\n\n- **Deck**: the draft is in the shared folder.\n- *Budget*: waiting on Ana.\n\n"
    "See [the plan](https://example.com/plan) for the dates.");

// A pane of the given height showing the messages.
std::unique_ptr<QWidget> pane(const ChatSession &thread, const QList<ChatMessage> &messages,
                              const std::function<void(ThreadPane &)> &extra = {})
{
    auto frame = std::make_unique<QWidget>();
    frame->setFixedHeight(720);
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ThreadPane({}, frame.get());
    view->setThread(thread);
    view->setMessages(messages);
    if (extra)
        extra(*view);
    layout->addWidget(view);
    return frame;
}

QList<ChatMessage> longThread()
{
    QList<ChatMessage> messages;
    for (int i = 0; i < 150; ++i) {
        const int minutesAgo = (150 - i) * 60 * 7; // several days, a few messages a day
        messages << message(QStringLiteral("long-%1").arg(i), minutesAgo,
                            i % 2 ? MessageRole::assistant : MessageRole::user,
                            i % 2 ? reply : QStringLiteral("Can you check on the deck?"));
    }
    return messages;
}

std::unique_ptr<QWidget> row(const ChatMessage &shown, const ChatSession &thread, bool queued = false,
                             bool cancelledNote = false)
{
    MessageRowState state;
    state.message = shown;
    state.thread = thread;
    state.queued = queued;
    state.showsCancelledNote = cancelledNote;
    auto frame = std::make_unique<QWidget>();
    setGround(frame.get(), AppColor::bgElev());
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(22, 18, 22, 18);
    layout->addWidget(new MessageRow(state, {}, 640, frame.get()));
    return frame;
}

} // namespace

void registerThreadViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("thread-pane"), QStringLiteral("assistant-front-door"), 900,
                 [] { return pane(assistantThread(), {}); });
    registry.add(QStringLiteral("assistant-brief"), QStringLiteral("bubble"), 900, [] {
        return std::make_unique<AssistantBrief>(QStringLiteral("Marlo"), FrontDoor::handledRows({2, 3, 1, 0, 1}), 5,
                                                AssistantBrief::Style::bubble,
                                                QDateTime(QDate(2026, 3, 10), QTime(9, 41)));
    });
    registry.add(QStringLiteral("assistant-brief"), QStringLiteral("standalone"), 900, [] {
        return std::make_unique<AssistantBrief>(QStringLiteral("Marlo"), FrontDoor::handledRows({1, 0, 0, 0, 0}), 1,
                                                AssistantBrief::Style::standalone,
                                                QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
    });
    registry.add(QStringLiteral("capability-showcase"), QStringLiteral("strip"), 720,
                 [] { return std::make_unique<CapabilityShowcase>(); });
    registry.add(QStringLiteral("card-status"), QStringLiteral("lines"), 620, [] {
        auto frame = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(frame.get());
        layout->addWidget(CardStatusRow::executing(QStringLiteral("Creating event…")));
        layout->addWidget(new CardAppliedRow(
            QStringLiteral("Added to your calendar"),
            new CardExternalLink(QStringLiteral("Open event"), QUrl(QStringLiteral("https://calendar.example/e")))));
        layout->addWidget(CardStatusRow::failed(QStringLiteral("The calendar refused the event: the time is taken.")));
        layout->addWidget(CardStatusRow::failed(QStringLiteral("Your organization has turned this off.")));
        layout->addWidget(new CardExternalLink(QStringLiteral("Open file"), QUrl(QStringLiteral("file:///tmp/x"))));
        return frame;
    });
    registry.add(QStringLiteral("thread-pane"), QStringLiteral("long-thread"), 900,
                 [] { return pane(slackThread(), longThread()); });
    registry.add(QStringLiteral("thread-pane"), QStringLiteral("empty-thread"), 900,
                 [] { return pane(newSlackThread(), {}); });
    registry.add(QStringLiteral("thread-pane"), QStringLiteral("live-working-block"), 900, [] {
        QList<ChatMessage> messages{
            message(QStringLiteral("u"), 2, MessageRole::user, QStringLiteral("Summarize my inbox")),
            message(QStringLiteral("live"), 1, MessageRole::assistant, QString(), MessageStatus::sending)};
        return pane(assistantThread(), messages, [](ThreadPane &view) {
            WorkStepList steps(Clock::shared().now().addSecs(-42));
            steps.applyToolUse(QStringLiteral("1"), QStringLiteral("Searching your inbox"), QStringLiteral("Gmail"));
            steps.applyToolResult(QStringLiteral("1"), false);
            steps.applyToolUse(QStringLiteral("2"), QStringLiteral("Reading 12 threads"), QStringLiteral("Gmail"));
            view.setWorkSteps({{QStringLiteral("live"), steps}});
            view.setLiveStatus({{QStringLiteral("live"), QStringLiteral("Pulling out what needs you")}});
        });
    });
    registry.add(QStringLiteral("thread-pane"), QStringLiteral("live-working-no-steps"), 900, [] {
        // A turn that has run a while with no step of its own to show: only the seconds at the right.
        QList<ChatMessage> messages{
            message(QStringLiteral("u"), 2, MessageRole::user, QStringLiteral("Summarize my inbox")),
            message(QStringLiteral("live"), 1, MessageRole::assistant, QString(), MessageStatus::sending)};
        return pane(assistantThread(), messages, [](ThreadPane &view) {
            WorkStepList steps(Clock::shared().now().addSecs(-12));
            steps.applyToolUse(QStringLiteral("1"), std::nullopt, std::nullopt);
            view.setWorkSteps({{QStringLiteral("live"), steps}});
        });
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("finished-reply"), 700, [] {
        ChatMessage done = message(QStringLiteral("d"), 3, MessageRole::assistant, reply);
        WorkSummary summary;
        summary.steps = {{QStringLiteral("Searching your inbox"), WorkStepState::done},
                         {QStringLiteral("Reading 12 threads"), WorkStepState::done}};
        summary.totalSteps = 2;
        summary.sources = {QStringLiteral("Gmail")};
        summary.durationMs = 14000;
        done.workSummary = summary;
        return row(done, slackThread());
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("cut-reply"), 700, [] {
        // The end of what the chat keeps of a reply that went on for too long.
        const QString kept = QStringLiteral("Here are the rows you asked for:\n\n- Row 4,997: paid\n- Row 4,998: paid\n"
                                            "- Row 4,999: waiting on Ana\n\n")
            + ChatErrorCopy::tooLong();
        return row(message(QStringLiteral("t"), 3, MessageRole::assistant, kept), slackThread());
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("failed-reply"), 700, [] {
        return row(message(QStringLiteral("f"), 3, MessageRole::assistant, QString(), MessageStatus::failed),
                   slackThread());
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("queued"), 700, [] {
        return row(message(QStringLiteral("q"), 1, MessageRole::user, QStringLiteral("And the budget too?")),
                   slackThread(), true);
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("cancelled"), 700, [] {
        ChatMessage cancelled
            = message(QStringLiteral("c"), 1, MessageRole::user, QStringLiteral("Email Ana the deck"));
        cancelled.cancelledAt = Clock::shared().now();
        return row(cancelled, slackThread(), false, true);
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("steering-chip"), 700, [] {
        return row(message(QStringLiteral("s"), 1, MessageRole::user,
                           QStringLiteral("You approved the email to Ana. Carry on with the plan.")),
                   slackThread());
    });
    registry.add(QStringLiteral("message-row"), QStringLiteral("external-reply"), 700, [] {
        return row(message(QStringLiteral("e"), 1, MessageRole::external, QStringLiteral("Thursday works for me.")),
                   slackThread());
    });
    for (MessageKind kind : allCases<MessageKind>()) {
        if (kind == MessageKind::text || kind == MessageKind::catchupDraft)
            continue;
        registry.add(QStringLiteral("placeholder-card"), rawValue(kind).replace(u'_', u'-'), 700, [kind] {
            ChatMessage card = message(QStringLiteral("k"), 1, MessageRole::assistant, QString());
            card.kind = kind;
            card.payload = QByteArray(R"({"status":"pending"})");
            return row(card, slackThread());
        });
    }
    registry.add(QStringLiteral("thread-header"), QStringLiteral("slack"), 900,
                 [] { return std::make_unique<ThreadHeader>(slackThread(), true); });
    registry.add(QStringLiteral("thread-header"), QStringLiteral("assistant"), 900,
                 [] { return std::make_unique<ThreadHeader>(assistantThread(), true); });
    registry.add(QStringLiteral("notification-popover"), QStringLiteral("unmuted"), 280, [] {
        auto popover = std::make_unique<NotificationSettingsPopover>(slackThread());
        popover->setWindowFlags(Qt::Widget);
        return popover;
    });
    registry.add(QStringLiteral("notification-popover"), QStringLiteral("muted"), 280, [] {
        ChatSession muted = slackThread();
        muted.notificationMutedUntil = Clock::shared().now().addSecs(3600);
        auto popover = std::make_unique<NotificationSettingsPopover>(muted);
        popover->setWindowFlags(Qt::Widget);
        return popover;
    });
}

} // namespace quillstead::gallery
