/*
 * Registers stills of the voice panel with the gallery under the name "hud", one for each state
 * worth seeing. An entry holds a function that puts a HudState into that state; building the entry
 * makes a HudStage, which creates its own state and view and then runs the function on it. Plain
 * modes go through stage, while approval cards go through approval, which wraps the request in
 * such a function and passes it on to stage. The stage paints a dark backdrop and reports the
 * panel's size to the layout.
 */
#include "app/HUD/HudController.h"
#include "app/HUD/HudState.h"
#include "app/HUD/HudView.h"
#include "app/HUD/SlackApprovalBody.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "tools/gallery/GalleryRegistry.h"
#include "ui/OpacityFade.h"

#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace quillstead::gallery {

namespace {

// The voice panel's view over a dark desktop, sized as the controller sizes the panel for the mode.
class HudStage : public QWidget
{
public:
    HudStage(const std::function<void(HudState &)> &show, int height, bool opaque = false)
        : m_state(Clock::shared())
        , m_height(height)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The view is created on m_state before show runs, so it is already in place when the
        // state changes, as it would be in a live panel.
        m_view = new HudView(m_state, DictationSettings::shared(), HotkeyBinding::shared(), Clock::shared(), this);
        m_view->setSlackDirectory(SlackDirectorySource::empty());
        m_view->setOpaque(opaque);
        layout->addWidget(m_view);
        show(m_state);
        // Has to follow show: a dismissal scheduled there could otherwise clear the card before
        // the still is taken.
        m_state.cancelDismiss();
        setFixedWidth(HudController::panelWidth);
        // An approval panel takes the height of what it shows, once laid out at its width.
        connect(&m_state, &HudState::approvalContentHeightChanged, this, [this](qreal contentHeight) {
            // Replaces the height given at registration. sizeHint returns m_height, so it must be
            // updated before updateGeometry makes the layout ask for the size again.
            m_height = HudController::approvalPanelHeight(contentHeight, std::nullopt);
            updateGeometry();
        });
    }

    QSize sizeHint() const override { return {HudController::panelWidth, m_height}; }
    // Equal to the size hint, so a layout doesn't squeeze the panel below the height it asks for.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x3A, 0x3F, 0x4A));
    }

private:
    // A still shows the cards at rest: an entry spring (the copied badge's) would be caught at its
    // first, empty frame.
    Transitions m_atRest{false};
    // Points at m_atRest, so it must be declared after it: members are destroyed in reverse order,
    // and the override is lifted before its target goes. It is also in force before the
    // constructor body creates the view, so the view finds the resting transitions from the start.
    SharedInstance<Transitions>::ScopedOverride m_restOverride{&m_atRest};
    HudState m_state;
    HudView *m_view;
    int m_height;
};

// The factory keeps its own copies of show, the height and the flag, so it can run long after
// registration and more than once, each time with a new HudState. State names go through
// fromLatin1, so keep them to plain ASCII.
void stage(GalleryRegistry &registry, const char *state, int height, std::function<void(HudState &)> show,
           bool opaque = false)
{
    registry.add(QStringLiteral("hud"), QString::fromLatin1(state), HudController::panelWidth,
                 [show, height, opaque] { return std::make_unique<HudStage>(show, height, opaque); });
}

void approval(GalleryRegistry &registry, const char *state, int height, HudApprovalRequest request)
{
    // The request is captured by value, because the callers pass temporaries that are gone when
    // the entry is built.
    stage(registry, state, height, [request](HudState &s) {
        s.showApproval(request);
        // Set by hand after the card is shown, so that the approval stills are caught at the same
        // 0.35 rather than at whatever point a running countdown had reached.
        s.setApprovalProgress(0.35);
    });
}

} // namespace

void registerHudViews(GalleryRegistry &registry)
{
    using Case = HudMode::Case;
    stage(registry, "idle", 96, [](HudState &s) { s.setMode(HudMode::of(Case::idle)); });
    // The mode is entered first and its details are filled in afterwards, so entering it can't
    // wipe them.
    stage(registry, "listening", 96, [](HudState &s) {
        s.showListening();
        s.setMicName(QStringLiteral("Built-in Microphone"));
        s.setTranscript(QStringLiteral("Remind me to call the dentist tomorrow at"));
        s.setLevel(0.6f);
    });
    stage(registry, "listening-warming-up", 96, [](HudState &s) {
        s.showListening();
        s.setWarmingUp(true);
    });
    stage(registry, "processing", 96,
          [](HudState &s) { s.showProcessing(QStringLiteral("Tell Sam I'm running five minutes late"), false); });
    // Differs from the entry above in the flag and in having no text, as nothing has been
    // transcribed yet.
    stage(registry, "processing-transcribing", 96, [](HudState &s) { s.showProcessing(QString(), true); });
    stage(registry, "dictation-listening", 138, [](HudState &s) {
        s.showDictationListening(false);
        s.setTranscript(QStringLiteral("Thanks for the notes, I'll send the deck"));
    });
    // The flag alone separates revising from the plain dictation above; no transcript is set here.
    stage(registry, "dictation-revising", 138, [](HudState &s) { s.showDictationListening(true); });
    stage(registry, "dictation-cleaning", 138, [](HudState &s) {
        // The label is set before the mode that shows it, so the card appears with its wording in
        // place.
        s.setDictationProcessingLabel(QStringLiteral("Cleaning…"));
        s.setMode(HudMode::of(Case::dictationCleaning));
        s.setTranscript(QStringLiteral("thanks for the notes ill send the deck"));
    });
    stage(registry, "dictation-inserted", 96,
          [](HudState &s) { s.showDictationInserted(QStringLiteral("Thanks for the notes.")); });
    stage(registry, "dictation-copied", 96,
          [](HudState &s) { s.showDictationCopied(QStringLiteral("Thanks for the notes.")); });
    stage(registry, "dictation-ax-lost", 138,
          [](HudState &s) { s.showDictationAXLost(QStringLiteral("Thanks"), false); });
    // Same text and height as the entry above; only the flag tells the two apart.
    stage(registry, "dictation-ax-relaunch", 138,
          [](HudState &s) { s.showDictationAXLost(QStringLiteral("Thanks"), true); });
    stage(registry, "routed", 96, [](HudState &s) {
        s.setMode(HudMode::routed(
            {QStringLiteral("Marlo"), QStringLiteral("iMessage"), QStringLiteral("Running five minutes late")}));
    });
    stage(registry, "error", 96,
          [](HudState &s) { s.setMode(HudMode::error(QStringLiteral("Couldn't send — open the chat to retry"))); });
    // The longest error dictation shows.
    stage(registry, "dictation-no-clipboard", 96, [](HudState &s) {
        s.setMode(HudMode::error(QStringLiteral("Couldn't type or copy it — install wl-clipboard to dictate here")));
    });
    stage(registry, "cancelled", 96, [](HudState &s) { s.setMode(HudMode::cancelled(QStringLiteral("Cancelled"))); });
    // A desktop without a compositor: the panel is cut to its square, solid card.
    stage(
        registry, "processing-without-compositor", 96,
        [](HudState &s) { s.showProcessing(QStringLiteral("Tell Sam I'm running five minutes late"), false); }, true);
    // Like the entry before it, this repeats an earlier state with the same text and height. Only
    // the last argument differs, which HudStage passes to setOpaque, so the pairs can be compared
    // directly.
    stage(
        registry, "dictation-inserted-without-compositor", 96,
        [](HudState &s) { s.showDictationInserted(QStringLiteral("Thanks for the notes.")); }, true);

    const QString body = QStringLiteral("Hi Sam — running five minutes late, start without me. Grab me a coffee?");
    // From here on the heights are starting sizes: once the view reports how tall its content is,
    // HudStage works out the height from that. The concrete approval types convert to
    // HudApprovalRequest in the call.
    approval(registry, "approval-delegation", 200,
             HudDelegationApproval{QStringLiteral("m"), QStringLiteral("Sam Lee"), ThreadChannel::imessage, body});
    // Dates and times reach the cards as finished text, here and in the entries below, so these
    // stills don't depend on the day they are made.
    approval(registry, "approval-calendar", 200,
             HudCalendarApproval{QStringLiteral("m"), QStringLiteral("Lunch with Sam"),
                                 QStringLiteral("Jan 15, 2026 · 12:00 PM – 1:00 PM"),
                                 QStringLiteral("Sam Lee, Kim Park"), QStringLiteral("Talk about the launch plan."),
                                 QStringLiteral("Work")});
    approval(registry, "approval-cron", 190,
             HudCronApproval{QStringLiteral("m"), QStringLiteral("Morning digest"),
                             QStringLiteral("Every weekday at 8:00 AM"),
                             QStringLiteral("Summarize my unread mail and today's meetings.")});
    approval(registry, "approval-reminder", 180,
             HudReminderApproval{QStringLiteral("m"), QStringLiteral("Call the dentist"),
                                 QStringLiteral("Tomorrow, 9:00 AM"), QStringLiteral("Notification")});
    // The tallest starting size, 260, for the card with the most to show: a subject, a body and a
    // signature of two lines split at the newline.
    approval(registry, "approval-email", 260,
             HudEmailApproval{
                 QStringLiteral("m"), QStringLiteral("Reply to Oskar Brandt · Email"), QStringLiteral("Re: Q3 numbers"),
                 QStringLiteral("Hi Oskar — the Q3 numbers are in the shared sheet, by region and month. "
                                "Shout if anything looks off."),
                 true, std::nullopt, QStringLiteral("Sam Lee\nHead of Ops"), QStringLiteral("sam@work.example")});
    // HudStage gives the view an empty Slack directory, so the @kim in this text has no entry
    // there to be matched with.
    approval(registry, "approval-slack", 200,
             HudSlackApproval{QStringLiteral("m"), QStringLiteral("#launch"),
                              QStringLiteral("@kim the deck is ready for review"), false, std::nullopt});
    // The action ends in an underscore because delete is a C++ keyword.
    approval(registry, "approval-drive", 190,
             HudDriveApproval{QStringLiteral("m"), DriveProposalPayload::Action::delete_,
                              QStringLiteral("old-plan.pdf"), QStringLiteral("2.4 MB · PDF"), true,
                              QStringLiteral("Sam")});
    approval(registry, "approval-gmail", 180,
             HudGmailModifyApproval{QStringLiteral("m"), QStringLiteral("Archive"),
                                    QStringLiteral("Newsletters from last week"), 4});
    approval(registry, "approval-linear", 200,
             HudLinearIssueApproval{
                 QStringLiteral("m"), QStringLiteral("Fix the login redirect"), QStringLiteral("Web · High · Kim"),
                 QStringLiteral("Users land on a blank page after signing in."), QStringLiteral("Acme")});
    approval(registry, "approval-integration-write", 180,
             HudIntegrationWriteApproval{QStringLiteral("m"), QStringLiteral("Notion"), QStringLiteral("POST"),
                                         QStringLiteral("New page “Launch checklist”")});
    approval(registry, "approval-request", 180,
             HudApprovalRequestApproval{QStringLiteral("m"), QStringLiteral("Follow-ups after the offsite"),
                                        QStringLiteral("Send"), 3, QStringLiteral("Email Kim")});
    approval(registry, "approval-browser-handoff", 180,
             HudBrowserHandoffApproval{QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("tickets.example"),
                                       QStringLiteral("The site asks to confirm you're not a robot.")});
    approval(registry, "approval-browser-purchase", 190,
             HudBrowserApprovalApproval{QStringLiteral("m"), QStringLiteral("tickets.example"),
                                        QStringLiteral("2 tickets, row F"), QStringLiteral("$84.00")});
}

} // namespace quillstead::gallery
