/*
 * Fills the gallery with the cards a thread can show for calendars, reminders, recurring jobs,
 * tasks, delegation links and booking pages. Most come from lists of named fixture messages, which
 * addStates turns into one entry per message. Cards that need other constructor arguments, a call
 * after construction or a replaced clock are registered by hand. Factories keep their own copies
 * of messages and values or fetch the fixtures anew, while all booking previews share one silent
 * source.
 */
#include "app/Main/Thread/BookingLinkPreview.h"
#include "app/Main/Thread/Cards/CalendarCard.h"
#include "app/Main/Thread/Cards/CalendarEventsCard.h"
#include "app/Main/Thread/Cards/CronCard.h"
#include "app/Main/Thread/Cards/DelegationLinkCard.h"
#include "app/Main/Thread/Cards/PersonalTaskCard.h"
#include "app/Main/Thread/Cards/ReminderCard.h"
#include "app/Main/Thread/Cards/TaskResultCard.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "tools/gallery/GalleryClock.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/NeverEnding.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"

namespace quillstead::gallery {

namespace {

// A booking page that never answers: the preview's loading look.
class SilentBookingViewSource final : public BookingViewSource
{
public:
    // The preview keeps its loading look for as long as the wait is suspended. The return after it
    // only gives the coroutine a result of the declared type.
    QCoro::Task<std::optional<BookingView>> fetch(QString, CancellationToken) override
    {
        co_await fixtures::neverEnding();
        co_return std::nullopt;
    }
};

// The previews receive this source from factories that return at once, so it has to live longer
// than any of them. It holds no data, so sharing it cannot mix one preview with another.
SilentBookingViewSource &silentSource()
{
    static SilentBookingViewSource source;
    return source;
}

// Card appears in no parameter, so the caller names it. It must be constructible from a
// ChatMessage alone; cards that take more are registered separately.
template <typename Card>
void addStates(GalleryRegistry &registry, const QString &view, const QList<fixtures::NamedMessage> &states)
{
    for (const fixtures::NamedMessage &state : states) {
        // Copied because the lists passed in are temporaries that end with the registering call,
        // while the factory runs later.
        const ChatMessage message = state.message;
        registry.add(view, state.name, 620, [message] {
            return framed(cardOrNotice(message, [](const ChatMessage &shown) { return new Card(shown); }));
        });
    }
}

std::unique_ptr<QWidget> onPanel(QWidget *view)
{
    // The compact preview is drawn in white tones for the voice panel's dark ground.
    auto frame = framed(view);
    // The ground goes on the frame, so the dark colour also lies around the preview and not just
    // behind it.
    setGround(frame.get(), QColor(28, 28, 32));
    return frame;
}

} // namespace

void registerScheduleCardViews(GalleryRegistry &registry)
{
    // Both lists land under one view name, so their state names need to differ from each other and
    // from the narrow entry below.
    addStates<CalendarCard>(registry, QStringLiteral("calendar-card"), fixtures::calendarProposalStates());
    addStates<CalendarCard>(registry, QStringLiteral("calendar-card"), fixtures::calendarAttendeeStates());
    // In a narrow thread long names and an address without a break wrap inside the card.
    registry.add(QStringLiteral("calendar-card"), QStringLiteral("long-names-narrow"), 380,
                 [] { return framed(new CalendarCard(fixtures::calendarAttendeeStates().first().message)); });
    addStates<ReminderCard>(registry, QStringLiteral("reminder-card"), fixtures::reminderStates());
    addStates<CronCard>(registry, QStringLiteral("cron-card"), fixtures::cronStates());
    addStates<CalendarEventsCard>(registry, QStringLiteral("calendar-events-card"), fixtures::calendarEventsStates());
    registry.add(QStringLiteral("calendar-events-card"), QStringLiteral("list-open"), 620, [] {
        // The index and the id belong together: the third fixture must hold an event with the id
        // "e1" for the toggle to open it. Reordering calendarEventsStates would break this entry
        // without a compile error.
        auto *card = new CalendarEventsCard(fixtures::calendarEventsStates()[2].message);
        card->toggle(QStringLiteral("e1"));
        return framed(card);
    });
    // More events than a page: the first rows and "Show 10 more".
    registry.add(QStringLiteral("calendar-events-card"), QStringLiteral("long-list"), 620, [] {
        return framed(
            new CalendarEventsCard(fixtures::cardMessage(QStringLiteral("ev-60"), fixtures::calendarEvents(60))));
    });
    // The skeleton stands for events still being fetched, here with neither a hint nor a count;
    // the next entry gives "today" and 3.
    registry.add(QStringLiteral("calendar-events-skeleton"), QStringLiteral("no-hint"), 620,
                 [] { return framed(new CalendarEventsSkeletonCard(std::nullopt, std::nullopt)); });
    registry.add(QStringLiteral("calendar-events-skeleton"), QStringLiteral("three"), 620,
                 [] { return framed(new CalendarEventsSkeletonCard(QStringLiteral("today"), 3)); });
    // Made at the fixtures' own time, so open, overdue and done read as themselves whatever today is.
    for (const fixtures::NamedMessage &state : fixtures::personalTaskStates()) {
        const ChatMessage message = state.message;
        registry.add(QStringLiteral("personal-task-card"), state.name, 620, [message] {
            // addStates cannot be used here, as the clock has to be replaced while the card is
            // built. Locals are destroyed in reverse order, so the override ends before the clock
            // it points to. It covers construction only: once the factory returns, it is gone.
            GalleryClock clock(fixtures::personalTaskNow());
            SharedInstance<Clock>::ScopedOverride installed(&clock);
            return framed(cardOrNotice(message, [](const ChatMessage &shown) { return new PersonalTaskCard(shown); }));
        });
    }
    addStates<TaskResultCard>(registry, QStringLiteral("task-result-card"), fixtures::taskResultStates());

    using Linked = DelegationLinkRules::LinkedThread;
    // One message serves all the link states, so only the linked thread differs between them. The
    // no-payload entry uses the second fixture instead.
    const ChatMessage link = fixtures::delegationLinkStates()[0].message;
    // Each row pairs a state name with the thread status and the kind of message it ends on.
    // nullopt means the thread is not known, which differs from a known one that is closed.
    const std::pair<const char *, std::optional<Linked>> links[] = {
        {"unknown-thread", std::nullopt},
        {"ready", Linked{ThreadStatus::active, MessageKind::draft}},
        {"sent", Linked{ThreadStatus::active, MessageKind::sent}},
        {"awaiting-reply", Linked{ThreadStatus::awaitingReply, MessageKind::sent}},
        {"new-reply", Linked{ThreadStatus::newReply, MessageKind::externalReply}},
        {"closed", Linked{ThreadStatus::closed, MessageKind::sent}},
    };
    // The capture linked = linked makes a real copy of the structured binding, which C++17 does
    // not allow to be captured by its plain name. The state name is turned into a QString at once
    // and needs no capture.
    for (const auto &[state, linked] : links)
        registry.add(QStringLiteral("delegation-link-card"), QString::fromLatin1(state), 620,
                     [link, linked = linked] { return framed(new DelegationLinkCard(link, linked)); });
    registry.add(QStringLiteral("delegation-link-card"), QStringLiteral("no-payload"), 620, [] {
        return framed(new DelegationLinkCard(fixtures::delegationLinkStates()[1].message, std::nullopt));
    });

    using Mode = BookingLinkPreview::Mode;
    // Each row is registered twice, full and compact, so three slot counts give six entries. Zero
    // slots is still a loaded page, unlike the loading entries, which have no booking view at all.
    const std::pair<const char *, int> slotCounts[] = {{"loaded", 7}, {"eleven-slots", 11}, {"no-slots", 0}};
    for (const auto &[state, slots] : slotCounts) {
        registry.add(QStringLiteral("booking-preview-full"), QString::fromLatin1(state), 620, [slots = slots] {
            return framed(new BookingLinkPreview(QStringLiteral("tok"), QStringLiteral("Marlo"), Mode::full,
                                                 fixtures::bookingView(slots), silentSource()));
        });
        // The compact form differs from the full one in three ways: no recipient name, a width of
        // 420, and the dark panel ground from onPanel.
        registry.add(QStringLiteral("booking-preview-compact"), QString::fromLatin1(state), 420, [slots = slots] {
            return onPanel(new BookingLinkPreview(QStringLiteral("tok"), std::nullopt, Mode::compact,
                                                  fixtures::bookingView(slots), silentSource()));
        });
    }
    registry.add(QStringLiteral("booking-preview-full"), QStringLiteral("loading"), 620, [] {
        // The same recipient as the loaded states: the page it loads is addressed to them.
        return framed(new BookingLinkPreview(QStringLiteral("tok"), QStringLiteral("Marlo"), Mode::full, std::nullopt,
                                             silentSource()));
    });
    // Passing nullopt for the booking view leaves the preview with only the silent source to load
    // from, so it stays in its loading look.
    registry.add(QStringLiteral("booking-preview-compact"), QStringLiteral("loading"), 420, [] {
        return onPanel(
            new BookingLinkPreview(QStringLiteral("tok"), std::nullopt, Mode::compact, std::nullopt, silentSource()));
    });
}

} // namespace quillstead::gallery
