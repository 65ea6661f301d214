/*
 * Runs the hands-on practice of the two hot keys as one screen with two phases, asking and
 * dictating. Showing the screen picks a phase; enterPhase1() and enterPhase2() then switch the key
 * trackers, the practice arming and the one-second clock that leads to the offer to skip. Key,
 * transcript, note, binding and clock changes all lead to refresh(), which rebuilds the visible
 * state from its sources, so handlers don't patch single widgets. Hiding the screen undoes what
 * entering a phase set up. The factory at the end supplies the services and ties the lifetime of
 * those it creates to the screen.
 */
#include "app/Onboarding/GesturePracticeScreen.h"
#include "app/Onboarding/OnbCallout.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Onboarding/GestureHoldTracker.h"
#include "app/Onboarding/GestureKeyboardMap.h"
#include "app/Onboarding/GesturePracticeHost.h"
#include "app/Onboarding/HoldKeycap.h"
#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/MicCheckStrip.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Onboarding/OnboardingProgressStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/Microphone.h"
#include "app/Services/Voice/SpeechStack.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Audio/AudioInput.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/ScreenTitle.h"
#include "ui/SymbolGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace quillstead {

namespace {

constexpr char openQuote[] = "\u201C";
constexpr char closeQuote[] = "\u201D";

// Labels draw with WindowText and text editors with Text; setting both lets one helper serve
// either.
void paint(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QFont mono(qreal size, qreal spacing)
{
    QFont font = OnbFont::mono(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

OnbButton *footerButton(const QString &title, const char *objectName, OnbButton::Style style, QWidget *parent)
{
    auto *b = new OnbButton(title, style, false, parent);
    b->setObjectName(QLatin1String(objectName));
    return b;
}

// Key labels and sentences go into rich-text labels, where a "<" or "&" in them would otherwise be
// read as markup.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString emphasised(const QString &text)
{
    // Both values are filled in by one arg() call, so a "%1" inside the text isn't taken for a
    // placeholder.
    return QStringLiteral("<span style=\"font-weight:600;color:%1\">%2</span>")
        .arg(OnbColor::fg().name(), escaped(text));
}

// The practice card: a white-to-lavender gradient with a hairline border.
class PhaseCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, QColor(243, 243, 248));
        painter.fillPath(shape, fill);
        painter.setPen(QPen(OnbColor::hairline(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

// The hub, microphones, level, host, binding and clock are dereferenced without a test and must be
// set; permissions alone may be null. Each key has its own tracker, and the phase decides which
// one runs.
AskOndiScreen::AskOndiScreen(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_askTracker(std::make_unique<ModifierHoldTracker>(*m_services.hub, m_services.keys))
    , m_dictTracker(std::make_unique<ModifierHoldTracker>(*m_services.hub, m_services.keys))
{
    setObjectName(QStringLiteral("gesturePracticeScreen"));
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(content);
    column->setMaximumWidth(640);
    centre->addWidget(column);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(22);

    auto *header = new QVBoxLayout;
    header->setSpacing(10);
    m_headline = new QLabel(column);
    m_headline->setObjectName(QStringLiteral("practiceHeadline"));
    m_headline->setAlignment(Qt::AlignHCenter);
    m_headline->setTextFormat(Qt::RichText);
    m_headline->setWordWrap(true);
    ScreenTitle::mark(*m_headline);
    header->addWidget(m_headline);
    m_subtitle = new QLabel(column);
    m_subtitle->setObjectName(QStringLiteral("practiceSubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setTextFormat(Qt::RichText);
    m_subtitle->setMaximumWidth(560);
    m_subtitle->setFont(OnbFont::sans(15));
    paint(m_subtitle, OnbColor::muted());
    header->addLayout(placedRow(m_subtitle));
    // A notice of its own, titled as the hotkeys settings say it: set in the subtitle's words it read as
    // more of the practice's text.
    m_keysNote = new OnbCallout(QStringLiteral("practiceKeysNote"), column);
    m_keysNote->body()->setTextFormat(Qt::PlainText);
    m_keysNote->setMaximumWidth(560);
    m_keysNote->hide();
    header->addLayout(placedRow(m_keysNote));
    m_column->addLayout(header);

    m_map = new GestureKeyboardMap({}, column);
    m_column->addWidget(m_map);
    m_column->addWidget(buildCard());
    m_micStrip = new MicCheckStrip(*m_services.microphones, *m_services.live, column);
    m_column->addWidget(m_micStrip);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_window = new OnbWindow(stepNumber, stepCount(), title(), new V3Body(content, buildFooter()), this);
    outer->addWidget(m_window);

    if (const PermissionsService *permissions = m_services.permissions) {
        // This can call refresh(), which touches the card, footer and window, so it has to come
        // after they are built. Without a permissions service m_globalKeys keeps its initial
        // value.
        setGlobalKeys(permissions->globalKeys());
        connect(permissions, &PermissionsService::availabilityChanged, this,
                [this, permissions] { setGlobalKeys(permissions->globalKeys()); });
    }
    connect(m_askTracker.get(), &ModifierHoldTracker::heldChanged, this, &AskOndiScreen::refresh);
    connect(m_dictTracker.get(), &ModifierHoldTracker::heldChanged, this, &AskOndiScreen::refresh);
    connect(m_services.host, &GesturePracticeHost::practiceTranscriptChanged, this, &AskOndiScreen::refresh);
    connect(m_services.binding, &HotkeyBinding::keyCodeChanged, this, [this](const KeyChord &code) {
        // A new key retargets the tracker only in its own phase and while the screen shows.
        // Starting it on a hidden screen would bring back the listening that hideEvent() ended;
        // the next entry into the phase reads the binding anyway.
        if (m_phase == 1 && isVisible())
            m_askTracker->start(code);
        refresh();
    });
    connect(m_services.binding, &HotkeyBinding::dictationKeyCodeChanged, this, [this](const KeyChord &code) {
        if (m_phase == 2 && isVisible())
            m_dictTracker->start(code);
        refresh();
    });
    connect(m_services.binding, &HotkeyBinding::labelChanged, this, &AskOndiScreen::refresh);
    // Fills the texts once so that the layout has real content to measure; the phase itself is
    // chosen when the screen is shown.
    refresh();
}

AskOndiScreen::~AskOndiScreen()
{
    // Cancels the sleeping loop, so it doesn't linger after the screen is gone.
    stopStuckClock();
    // Destroyed while shown (the container swaps screens): no hide event reaches this class.
    if (isVisible())
        m_services.host->setPracticeArmed(false);
}

void AskOndiScreen::setGlobalKeys(const GlobalKeysState &state)
{
    const std::optional<GlobalKeysRules::Notice> notice = GlobalKeysRules::notice(state);
    if (notice)
        m_keysNote->set(OnbCallout::Mark::notice, notice->title, notice->body);
    m_keysNote->setVisible(notice.has_value());
    // The new state is stored before refresh() runs, because refresh() judges the key's reach from
    // m_globalKeys. An equal state costs no refresh.
    if (std::exchange(m_globalKeys, state) != state)
        refresh(); // the line above the callout names the key
}

QWidget *AskOndiScreen::buildCard()
{
    auto *card = new PhaseCard;
    card->setObjectName(QStringLiteral("practiceCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    m_cardLabel = new QLabel(card);
    m_cardLabel->setObjectName(QStringLiteral("practiceCardLabel"));
    m_cardLabel->setFont(mono(9.5, 0.6));
    paint(m_cardLabel, OnbColor::accentInk());
    column->addWidget(m_cardLabel);
    m_sentence = new QLabel(card);
    m_sentence->setObjectName(QStringLiteral("practiceSentence"));
    m_sentence->setFont(OnbFont::serifItalic(17));
    m_sentence->setWordWrap(true);
    paint(m_sentence, OnbColor::fgSoft());
    column->addWidget(m_sentence);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_keycap = new HoldKeycap(QString(), false, false, card);
    row->addWidget(m_keycap);
    // Both phases' panels are built once and kept as pages. refresh() picks them by index, 0 for
    // asking and 1 for dictating, so the order in which they are added matters.
    m_cardRow = new QStackedWidget(card);

    // Phase 1: the voice panel's mock with the transcript.
    auto *mock = new RoundedPanel(OnbColor::hudBg(), 14, std::nullopt, m_cardRow);
    auto *mockRow = new QHBoxLayout(mock);
    mockRow->setContentsMargins(13, 11, 13, 11);
    mockRow->setSpacing(11);
    auto *mic = new QLabel(mock);
    mic->setFixedSize(34, 34);
    mic->setAlignment(Qt::AlignCenter);
    mic->setText(SymbolGlyphs::text(u"mic.fill"));
    mic->setFont(SymbolGlyphs::font(14));
    mic->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:9px;").arg(OnbColor::accent().name()));
    mockRow->addWidget(mic, 0, Qt::AlignVCenter);
    auto *mockText = new QVBoxLayout;
    mockText->setSpacing(4);
    m_askStatus = new QLabel(mock);
    m_askStatus->setObjectName(QStringLiteral("practiceAskStatus"));
    m_askStatus->setFont(mono(9.5, 0.5));
    QColor hudInk = OnbColor::hudInk();
    hudInk.setAlphaF(0.6);
    paint(m_askStatus, hudInk);
    auto *askStatusRow = new QHBoxLayout;
    askStatusRow->setSpacing(6);
    m_askBars = new WaveformBars(8, mock);
    askStatusRow->addWidget(m_askBars);
    askStatusRow->addWidget(m_askStatus, 1);
    mockText->addLayout(askStatusRow);
    m_transcript = new QLabel(mock);
    m_transcript->setObjectName(QStringLiteral("practiceTranscript"));
    m_transcript->setFont(OnbFont::sans(13));
    m_transcript->setWordWrap(true);
    m_transcript->setMinimumHeight(18);
    mockText->addWidget(m_transcript);
    mockRow->addLayout(mockText, 1);
    m_cardRow->addWidget(mock);

    // Phase 2: the note field the dictation types into.
    auto *note = new RoundedPanel(OnbColor::bgElev(), 12, OnbColor::hairlineStrong(), m_cardRow);
    auto *noteColumn = new QVBoxLayout(note);
    noteColumn->setContentsMargins(13, 11, 13, 11);
    noteColumn->setSpacing(7);
    auto *noteLabel = new QLabel(QStringLiteral("NOTES · YOUR CURSOR IS HERE"), note);
    noteLabel->setFont(mono(9, 0.7));
    paint(noteLabel, OnbColor::muted2());
    noteColumn->addWidget(noteLabel);
    // A real editor: dictated words arrive in it as they would in any other text field.
    m_note = new QPlainTextEdit(note);
    m_note->setObjectName(QStringLiteral("practiceNote"));
    m_note->setAccessibleName(QStringLiteral("Notes"));
    m_note->setFont(OnbFont::sans(13));
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setStyleSheet(QStringLiteral("background:transparent;"));
    m_note->setMinimumHeight(40);
    m_note->setMaximumHeight(56);
    paint(m_note, OnbColor::fgSoft());
    // Text arriving here is what completes phase 2, so each edit brings the status, the keycap and
    // the Continue button up to date.
    connect(m_note, &QPlainTextEdit::textChanged, this, &AskOndiScreen::refresh);
    noteColumn->addWidget(m_note);
    m_dictStatus = new QLabel(note);
    m_dictStatus->setObjectName(QStringLiteral("practiceDictStatus"));
    m_dictStatus->setFont(mono(9, 0.5));
    paint(m_dictStatus, OnbColor::accentInk());
    auto *dictStatusRow = new QHBoxLayout;
    dictStatusRow->setSpacing(6);
    m_dictBars = new WaveformBars(8, note);
    dictStatusRow->addWidget(m_dictBars);
    dictStatusRow->addWidget(m_dictStatus, 1);
    noteColumn->addLayout(dictStatusRow);
    m_cardRow->addWidget(note);

    row->addWidget(m_cardRow, 1);
    column->addSpacing(2);
    column->addLayout(row);
    return card;
}

// All the buttons of both phases are made here; refresh() decides which of them show and which can
// be pressed.
QWidget *AskOndiScreen::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_changeKey
        = footerButton(QStringLiteral("Use a different key"), "practiceChangeKey", OnbButton::Style::tertiary, footer);
    connect(m_changeKey, &QPushButton::clicked, this, &AskOndiScreen::toggleKeyPanel);
    row->addWidget(m_changeKey);
    m_skip = footerButton(QStringLiteral("Having trouble? Skip for now"), "practiceSkip", OnbButton::Style::tertiary,
                          footer);
    connect(m_skip, &QPushButton::clicked, this, &AskOndiScreen::advance);
    row->addWidget(m_skip);
    row->addStretch();
    m_backToAsk = footerButton(QStringLiteral("← Ask Ondi"), "practiceBackToAsk", OnbButton::Style::tertiary, footer);
    connect(m_backToAsk, &QPushButton::clicked, this, &AskOndiScreen::enterPhase1);
    row->addWidget(m_backToAsk);
    m_continue = footerButton(QStringLiteral("Continue"), "practiceContinue", OnbButton::Style::primary, footer);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // Checked again at the click, so the step can't be left this way with an empty note,
        // whatever state the button was last given.
        if (dictDone())
            advance();
    });
    row->addWidget(m_continue);
    m_next = footerButton(QStringLiteral("Next · dictation"), "practiceNext", OnbButton::Style::accent, footer);
    connect(m_next, &QPushButton::clicked, this, [this] {
        // The same check for the ask phase: moving on needs a transcript at the moment of the
        // click.
        if (askDone())
            enterPhase2();
    });
    row->addWidget(m_next);
    return footer;
}

int AskOndiScreen::stepCount() const
{
    // The count is asked for on each refresh, so the progress shown follows a change of the
    // account's mode.
    return m_services.host->verbatimOnly() ? 4 : 5;
}

QString AskOndiScreen::title() const
{
    // The dictation phase is headed as the dictation-only step is: "Ask Ondi" over it named the other phase.
    return m_services.host->verbatimOnly() || m_phase == 2 ? QStringLiteral("Dictation") : QStringLiteral("Ask Ondi");
}

bool AskOndiScreen::askDone() const
{
    const auto transcript = m_services.host->practiceTranscript();
    // A transcript that exists but is empty counts as nothing heard.
    return transcript && !transcript->isEmpty();
}

bool AskOndiScreen::dictDone() const
{
    // Blank text doesn't count: a note holding just a line break is not done. Typing by hand
    // counts as much as dictating, and clearing the note makes the phase undone again.
    return !m_note->toPlainText().trimmed().isEmpty();
}

bool AskOndiScreen::noKeyReaches() const
{
    const QString shown = m_services.binding->label(m_phase == 2 ? HotkeyMode::dictation : HotkeyMode::assistant);
    const KeyReach reach = GlobalKeysRules::reach(m_globalKeys, shown);
    // A taken key is left out because choosing another one can help there; the remaining results
    // are those where no choice of key would. The label tested is that of the current phase's key.
    return reach != KeyReach::reaches && reach != KeyReach::keyTaken;
}

bool AskOndiScreen::showsEscape() const
{
    // Finishing the phase withdraws the offer at once, however long it took.
    const bool done = m_phase == 2 ? dictDone() : askDone();
    // Without any hotkey there is nothing to wait for.
    return (m_stuckSeconds >= stuckLimitSeconds || noKeyReaches()) && !done;
}

QString AskOndiScreen::headlineText() const
{
    return m_phase == 2 ? QStringLiteral("Dictation. Type with your voice.")
                        : QStringLiteral("Ask Ondi. Hold to talk.");
}

QString AskOndiScreen::subtitleText() const
{
    // The label returns its rich-text source, so the tags are stripped from a copy and the label
    // stays as it is.
    return m_subtitle->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

namespace {
QString noKeyWaiting()
{
    return QStringLiteral("No hotkey reaches Ondi here yet");
}
} // namespace

QString AskOndiScreen::cardLabel() const
{
    // Nothing to hold on this desktop: the card only shows the line.
    if (noKeyReaches() && !(m_phase == 2 ? dictDone() : askDone()))
        return m_phase == 2 ? QStringLiteral("WHAT YOU WOULD DICTATE") : QStringLiteral("WHAT YOU WOULD SAY");
    if (m_phase == 2)
        return dictDone() ? QStringLiteral("PERFECT — RELEASED, AND IT'S JUST TEXT")
                          : QStringLiteral("HOLD THE KEY AND REPEAT THIS LINE");
    return askDone() ? QStringLiteral("THAT'S ALL IT TAKES") : QStringLiteral("HOLD THE KEY AND SAY");
}

QString AskOndiScreen::statusText() const
{
    if (m_phase == 2) {
        // Holding comes before done here, so a second dictation into a filled note still shows as
        // live. Phase 1 below tests done first: once a transcript is there, its result stays on
        // show though the key is held again. The bars in refresh() follow the same two orders.
        if (m_dictTracker->held())
            return QStringLiteral("Holding ") + HotkeyHints::keycap(m_services.binding->label(HotkeyMode::dictation))
                + QStringLiteral(" · typing by voice");
        if (dictDone())
            return QStringLiteral("Done — works in any app, any text field");
        return noKeyReaches() ? noKeyWaiting() : QStringLiteral("Waiting — hold the key");
    }
    if (askDone())
        return QStringLiteral("That's exactly what Ondi would get — nothing was sent");
    if (m_askTracker->held())
        return QStringLiteral("Listening — release when you're done");
    return noKeyReaches() ? noKeyWaiting() : QStringLiteral("Waiting — hold the key");
}

void AskOndiScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from minimised is no new visit: the phase reached and its result stay.
    if (!event->spontaneous())
        choosePhase();
}

void AskOndiScreen::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, as when the window is minimised. Trackers,
    // clock and arming keep running, which matches showEvent() not choosing a phase again on the
    // way back.
    if (event->spontaneous()) {
        QWidget::hideEvent(event);
        return;
    }
    m_askTracker->stop();
    m_dictTracker->stop();
    stopStuckClock();
    m_services.host->setPracticeArmed(false);
    // closeKeyPanel() and not dismissKeyPanel(), which would also move the focus to the note of a
    // screen that is going away.
    closeKeyPanel();
    QWidget::hideEvent(event);
}

void AskOndiScreen::choosePhase()
{
    GesturePracticeHost &host = *m_services.host;
    int saved = 1;
    // Saved progress counts only for a signed-in account. With 2 saved, a signed-in user resumes
    // at dictation, while a signed-out one starts at asking unless the account dictates only.
    if (host.isSignedIn() && host.progress().gesturePhase(host.accountId()) == 2)
        saved = 2;
    if (host.verbatimOnly() || saved == 2)
        enterPhase2();
    else
        enterPhase1();
}

void AskOndiScreen::enterPhase1()
{
    GesturePracticeHost &host = *m_services.host;
    // Set before the trackers are touched: stopping one that is held emits heldChanged, which runs
    // refresh(), and that must already see the new phase.
    m_phase = 1;
    // Going back from dictation records 1 again, so a later visit opens at the phase last seen and
    // not at the furthest one reached.
    if (host.isSignedIn())
        host.progress().recordGesturePhase(1, host.accountId());
    closeKeyPanel();
    m_dictTracker->stop();
    m_askTracker->start(m_services.binding->keyCode());
    host.wireHotkey();
    // Arming belongs to phase 1 alone; enterPhase2() and hideEvent() both turn it off.
    host.setPracticeArmed(true);
    host.prepareForPracticeTurn();
    startStuckClock();
    refresh();
}

void AskOndiScreen::enterPhase2()
{
    GesturePracticeHost &host = *m_services.host;
    m_phase = 2;
    if (host.isSignedIn())
        host.progress().recordGesturePhase(2, host.accountId());
    // An open panel was made for the other phase's key and can't be carried over.
    closeKeyPanel();
    m_askTracker->stop();
    host.setPracticeArmed(false);
    host.wireHotkey();
    m_dictTracker->start(m_services.binding->dictationKeyCode());
    refresh();
    // refresh() has turned the card to the note's page by now, so the focus goes to a field that
    // is in view.
    m_note->setFocus();
    startStuckClock();
}

void AskOndiScreen::startStuckClock()
{
    // An older loop is cancelled first; two loops would count each second twice and bring the skip
    // offer early.
    stopStuckClock();
    m_stuckSeconds = 0;
    // The loop gets a token from this new source, so stopping the clock later ends just this run.
    m_stuckTimer = std::make_unique<CancellationSource>();
    detach(stuckLoop(QPointer(this), *m_services.clock, m_stuckTimer->token()), "AskOndiScreen.stuck");
    // With the count back at 0 this withdraws an offer left from the previous phase, unless no key
    // reaches the application.
    refresh();
}

void AskOndiScreen::stopStuckClock()
{
    if (m_stuckTimer)
        m_stuckTimer->cancel();
    m_stuckTimer.reset();
}

// Static, with its inputs passed by value or from outside the screen, since the screen may be
// destroyed while the loop sleeps. The guarded pointer is the only way back to it.
QCoro::Task<void> AskOndiScreen::stuckLoop(QPointer<AskOndiScreen> self, Clock &clock, CancellationToken token)
{
    for (;;) {
        const bool slept = co_await clock.sleep(std::chrono::seconds(1), token);
        // Tested after each sleep and before the screen is touched: the sleep may have been cut
        // short, the screen may be gone, or the cancel may have come just after the sleep ended.
        if (!slept || !self || token.isCancelled())
            co_return;
        self->tickStuck();
    }
}

void AskOndiScreen::tickStuck()
{
    const bool done = m_phase == 2 ? dictDone() : askDone();
    if (done) {
        // Called from within the loop, which keeps its own token and ends at the check after its
        // next sleep. The count stays as it is until a phase is entered again.
        stopStuckClock();
        return;
    }
    ++m_stuckSeconds;
    refresh();
}

void AskOndiScreen::toggleKeyPanel()
{
    // The same button opens and closes the panel.
    if (m_keyPanel) {
        dismissKeyPanel();
        return;
    }
    // The target is fixed when the panel opens. That holds because both ways into a phase close
    // the panel first.
    const bool dictationTarget = m_phase == 2 || m_services.host->verbatimOnly();
    m_keyPanel = new KeyChangePanel(
        *m_services.binding, dictationTarget ? KeyChangeTarget::dictation : KeyChangeTarget::ask,
        [this] {
            // Called from inside the panel's capture: the panel goes after it returns.
            QMetaObject::invokeMethod(this, &AskOndiScreen::dismissKeyPanel, Qt::QueuedConnection);
        },
        this);
    // Placed directly below the microphone strip by looking up the strip's position, so widgets
    // added above it don't disturb this.
    m_column->insertWidget(m_column->indexOf(m_micStrip) + 1, m_keyPanel);
    m_keyPanel->show();
}

void AskOndiScreen::dismissKeyPanel()
{
    // The panel's queued call can arrive after a phase change or a hide has already closed it;
    // then there is nothing to do, and the focus stays where it is.
    if (!m_keyPanel)
        return;
    closeKeyPanel();
    // Opening the panel may have taken the focus from the note, and dictated words need it back
    // there.
    if (m_phase == 2 || m_services.host->verbatimOnly())
        m_note->setFocus();
}

void AskOndiScreen::closeKeyPanel()
{
    if (!m_keyPanel)
        return;
    // Hidden at once so the layout closes up, but deleted later, as a call from the panel may
    // still be on the stack. Clearing the pointer lets the next click build a new one.
    m_keyPanel->hide();
    m_keyPanel->deleteLater();
    m_keyPanel = nullptr;
}

void AskOndiScreen::advance()
{
    m_services.host->advance();
}

// Rebuilds the whole visible state and can be run at any time and as often as needed. It must not
// write to m_note, whose textChanged signal calls it.
void AskOndiScreen::refresh()
{
    const bool verbatim = m_services.host->verbatimOnly();
    const KeyChord askCode = m_services.binding->keyCode();
    const KeyChord dictCode = m_services.binding->dictationKeyCode();
    const QString askLabel = m_services.binding->label(HotkeyMode::assistant);
    const QString dictLabel = m_services.binding->label(HotkeyMode::dictation);

    const bool two = m_phase == 2;
    const QString plain = two ? QStringLiteral("Dictation.") : QStringLiteral("Ask Ondi.");
    const QString italic = two ? QStringLiteral("Type with your voice.") : QStringLiteral("Hold to talk.");
    m_headline->setText(
        QStringLiteral("<span style=\"font-family:'%1';font-size:30px;color:%2\">%3 </span>"
                       "<span style=\"font-family:'%4';font-style:italic;font-size:30px;color:%2\">%5</span>")
            .arg(OnbFont::sans(30).family(), OnbColor::fg().name(), escaped(plain), OnbFont::serifItalic(30).family(),
                 escaped(italic)));
    // The plain words, so that a screen reader isn't given the markup.
    m_headline->setAccessibleName(headlineText());
    const QString shownLabel = two ? dictLabel : askLabel;
    // Judged from the same state and label as in noKeyReaches(). The order of the branches
    // matters: first no key at all, then this key taken, and only then the phase's normal
    // instructions.
    const KeyReach reach = GlobalKeysRules::reach(m_globalKeys, shownLabel);
    if (noKeyReaches())
        // Another key would fare no better, and the notice under the line says why and where to go.
        m_subtitle->setText(escaped(
            QStringLiteral("No hotkey reaches Ondi on this desktop yet, so this practice can't hear one. Skip it "
                           "for now.")));
    else if (reach == KeyReach::keyTaken)
        m_subtitle->setText(
            emphasised(shownLabel)
            + escaped(QStringLiteral(" can't reach Ondi here. Choose another under "
                                     "“Use a different key” below, then try it — this practice run sends nothing.")));
    else if (two)
        m_subtitle->setText(QStringLiteral("Hold ") + emphasised(dictLabel)
                            + escaped(QStringLiteral(" and your words type themselves — into "))
                            + emphasised(QStringLiteral("any app on this computer"))
                            + escaped(QStringLiteral(": email, Slack, docs, your browser. Not just ours.")));
    else
        m_subtitle->setText(
            QStringLiteral("Hold ") + emphasised(askLabel)
            + escaped(QStringLiteral(", say what you need, let go. Ondi takes it from there. Try it "
                                     "below — it all really works, but this practice run sends nothing.")));

    // The map returns early when its inputs are unchanged, so the clock's refresh each second
    // doesn't repaint it.
    m_map->setInputs({m_phase, askCode, dictCode, HotkeyHints::keycap(askLabel), HotkeyHints::keycap(dictLabel)});

    m_cardLabel->setText(cardLabel());
    m_sentence->setText(QString::fromUtf8(openQuote)
                        + (two ? QStringLiteral("Renko owns the Q2 deck, due Friday.")
                               : QStringLiteral("Ask Renko for the Q2 deck by Friday."))
                        + QString::fromUtf8(closeQuote));
    const bool done = two ? dictDone() : askDone();
    m_keycap->setState(HotkeyHints::keycap(two ? dictLabel : askLabel),
                       two ? m_dictTracker->held() : m_askTracker->held(), done);
    m_cardRow->setCurrentIndex(two ? 1 : 0);
    // statusText() speaks for the current phase, so the label on the hidden page is emptied and
    // can't show the other phase's words.
    m_askStatus->setText(two ? QString() : statusText().toUpper());
    if (askDone()) {
        // askDone() has just confirmed that the optional holds text, which the dereference relies
        // on.
        m_transcript->setText(QString::fromUtf8(openQuote) + *m_services.host->practiceTranscript()
                              + QString::fromUtf8(closeQuote));
        paint(m_transcript, OnbColor::hudInk());
    } else {
        m_transcript->setText(QStringLiteral("Say the line — your words land here. Nothing gets sent."));
        QColor faint = OnbColor::hudInk();
        faint.setAlphaF(0.6);
        paint(m_transcript, faint);
    }
    m_dictStatus->setText(two ? statusText().toUpper() : QString());
    m_askBars->setVisible(!two && m_askTracker->held() && !askDone());
    m_dictBars->setVisible(two && m_dictTracker->held());
    m_window->setProgress(stepNumber, stepCount());
    m_window->setTitle(title());

    // It comes after a wait, away from the focus: a screen reader would not know it is there.
    const bool offered = showsEscape();
    // Announced only when the offer turns from absent to present. refresh() runs each second while
    // the clock counts, and without the remembered flag the announcement would repeat each time.
    if (offered && !m_skipOffered) {
        if (Announcer *announcer = Announcer::nearest(*this))
            announcer->announce(m_skip->accessibleName());
    }
    m_skipOffered = offered;
    m_skip->setVisible(offered);
    // In phase 1 the footer has Next; in phase 2 it has Continue and the way back. An account that
    // only dictates gets Continue without the way back, as it has no ask phase to return to.
    const bool dictationFooter = two || verbatim;
    m_backToAsk->setVisible(dictationFooter && !verbatim);
    m_continue->setVisible(dictationFooter);
    m_continue->setEnabled(dictDone());
    m_next->setVisible(!dictationFooter);
    m_next->setEnabled(askDone());
}

QWidget *makeGesturePracticeScreen(OnboardingCoordinator &onboarding, AppCoordinator &app)
{
    auto *host = new AppGesturePracticeHost(onboarding, app);
    AskOndiScreen::Services services;
    services.host = host;
    services.binding = &HotkeyBinding::shared();
    services.hub = &NotificationHub::shared();
    services.clock = &Clock::shared();
    services.permissions = &app.permissions();
    // Holds what is created here and so must be freed with the screen. The shared binding, hub and
    // clock, and the permissions, belong to others and stay out.
    std::vector<QObject *> owned{host};
    if (SpeechStack *speech = SharedInstance<SpeechStack>::find()) {
        services.microphones = &speech->microphones();
        services.live = &speech->meter();
    } else {
        auto *input = new NullAudioInput;
        services.microphones = new MicrophoneStore(*input, Defaults::shared());
        services.live = new MicLiveLevel(Clock::shared());
        // Qt deletes children in the order they were added, so the screen's own widgets go first,
        // then the host, the level and the store, and last the input the store was built on.
        owned.insert(owned.end(), {services.live, services.microphones, input});
    }
    auto *screen = new AskOndiScreen(services);
    // Parented only now because the screen's constructor needs these objects first. As children
    // they outlive the screen's own destructor, which may still call the host.
    for (QObject *object : owned)
        object->setParent(screen);
    return screen;
}

} // namespace quillstead
