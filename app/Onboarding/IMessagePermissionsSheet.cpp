/*
 * Shows how far the three things needed for texting are set up, and closes itself shortly after
 * the last of them is granted. IMessagePermissions is polled while the sheet is shown; its changed
 * signal leads to a fresh IMessageSheetFacts snapshot, which IMessageSheetRules::rows turns into
 * badges and texts and the view into widgets. The sheet owns the live side, meaning polling, the
 * connected callback and the delayed dismissal, while the view only draws the facts it is given.
 * Close button, footer buttons and delay all end in dismissRequested, which the dialog answers by
 * accepting.
 */
#include "app/Onboarding/IMessagePermissionsSheet.h"

#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppConfig.h"
#include "platform/Contacts/AddressBook.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

namespace quillstead {
namespace IMessageSheetCopy {

const QString sendingUnavailable
    = QStringLiteral("Sending iMessages isn't available on this computer: there is no Messages app to send through.");

const QString intro = QStringLiteral(
    "iMessage has no account to sign in to, as Slack or Gmail do — it lives with your Messages history. On this "
    "computer Ondi reads a copy of that history and your vCard contacts, so names resolve to numbers.");
const QString databaseWhy = QStringLiteral(
    "So Ondi can read your iMessage history, mirror conversations inline, learn how you actually talk — so delegated "
    "texts go out in your voice, not a robot's — and include incoming texts in Catchup, drafting replies to the ones "
    "that need one. Incoming texts are used only to draft and are never stored on our servers.");
// %1 is the configured database path, filled in by rows(). This text is used only when a path is
// set; databaseUnnamed stands in otherwise.
const QString databaseMissing = QStringLiteral("Put a copy of your Messages history (chat.db) at %1 and make it "
                                               "readable. The state below turns ✓ as soon as it is.");
const QString databaseUnnamed = QStringLiteral(
    "This computer has no Messages history for Ondi to read. To have Ondi read a copy of one, see “Configuration "
    "and data” in the README.");
const QString contactsWhy = QStringLiteral(
    "So when you say “Text Marlo”, Ondi can look up Marlo's phone number from your address book — no need to paste "
    "digits.");
const QString contactsGranted = QStringLiteral(
    "Ondi only reads the entries it needs to resolve a name — your address book stays on this computer.");
// %1 is the contacts folder taken from the facts.
const QString contactsMissing = QStringLiteral(
    "Put your contacts as vCard files (.vcf) in %1. The state below turns ✓ as soon as the folder can be read.");

const QString title = QStringLiteral("Connect iMessage");
const QString sub = QStringLiteral("What Ondi reads for iMessage on this computer");
const QString databaseTitle = QStringLiteral("Messages history");
const QString databaseGranted = QStringLiteral("We're reading your iMessage history now.");
const QString sendingTitle = QStringLiteral("Sending iMessages");
const QString sendingWhy = QStringLiteral("So Ondi can send an iMessage when you delegate a text.");
const QString contactsTitle = QStringLiteral("Contacts");
const QString granted = QStringLiteral("Granted ✓");
const QString grantedBadge = QStringLiteral("GRANTED");
const QString pendingBadge = QStringLiteral("PENDING");
const QString unavailableBadge = QStringLiteral("NOT AVAILABLE");
const QString notSetUpBadge = QStringLiteral("NOT SET UP");
const QString successTitle = QStringLiteral("Ondi can now send + read iMessages on your behalf.");
const QString successSub = QStringLiteral("All set — closing this in a moment.");
const QString done = QStringLiteral("Done");
const QString later = QStringLiteral("I'll do this later");
const QString close = QStringLiteral("Close");

} // namespace IMessageSheetCopy
} // namespace quillstead

namespace quillstead {

namespace {

using namespace std::chrono_literals;
using State = IMessagePermissions::State;
using IMessageSheetRules::Badge;
namespace Copy = IMessageSheetCopy;

// Leaves the success banner on screen for 0.9 s before the sheet asks to be closed, in keeping
// with the promise in successSub.
constexpr auto kDismissDelay = 900ms;

// Granted is the only badge in green; the other three share the muted ink and differ by their
// words alone. A badge value not named in the chain below reads as unavailable, so a new one needs
// its own branch.
QWidget *badgeWidget(Badge badge, QWidget *parent)
{
    const QColor ink = badge == Badge::granted ? OnbColor::successGreen() : OnbColor::muted();
    QColor ground = badge == Badge::granted ? OnbColor::successGreen() : OnbColor::soft();
    if (badge == Badge::granted)
        ground.setAlphaF(0.12);
    const QString text = badge == Badge::granted ? Copy::grantedBadge
        : badge == Badge::pending                ? Copy::pendingBadge
        : badge == Badge::notSetUp               ? Copy::notSetUpBadge
                                                 : Copy::unavailableBadge;
    QLabel *label = textLabel(QStringLiteral("● ") + text, OnbFont::mono(10), ink, QStringLiteral("badge"), parent);
    // Appended to the label's present style sheet, so what textLabel may have set there is kept.
    // The colour is written as HexArgb because the plain name() leaves out the alpha, and the 12
    // percent green would turn solid.
    label->setStyleSheet(label->styleSheet()
                         + QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 2px 7px; }")
                               .arg(ground.name(QColor::HexArgb)));
    return label;
}

// A 28-point circle with the row's number: green once granted.
class StepBadge final : public QWidget
{
public:
    // Number and standing are fixed at construction: a change of standing reaches the screen
    // through a new badge, made when the view rebuilds its rows.
    StepBadge(int number, bool granted, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
        , m_granted(granted)
    {
        setFixedSize(28, 28);
        setObjectName(QStringLiteral("stepBadge"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_granted ? OnbColor::successGreen() : OnbColor::fg());
        painter.drawEllipse(QRectF(rect()));
        QFont font = OnbFont::mono(13);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_granted;
};

// Builds one row: the numbered circle at the left and, beside it, title with badge, the notes and
// the granted state. Its widgets are children of the row widget, so they go when the view drops
// its old content.
QWidget *rowWidget(const IMessageSheetRules::Row &row, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    // The number makes the name unique within the sheet, for instance imessageRow2 for sending.
    widget->setObjectName(QStringLiteral("imessageRow%1").arg(row.number));
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    // Aligned to the top, so the circle stays beside the title however many lines the notes wrap
    // to.
    line->addWidget(new StepBadge(row.number, row.state == State::granted, widget), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    titleLine->addWidget(
        textLabel(row.title, OnbFont::sans(15, QFont::DemiBold), OnbColor::fg(), QStringLiteral("title"), widget));
    titleLine->addWidget(badgeWidget(row.badge, widget));
    // Takes up the spare width, so the badge stays next to the title instead of drifting to the
    // right.
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    for (const auto &[text, font, colour, name] :
         {std::tuple{row.why, OnbFont::sans(13), OnbColor::muted(), "why"},
          std::tuple{row.hint, OnbFont::sans(12), OnbColor::muted2(), "hint"}}) {
        // A row without a note has no line for it, or the spacing leaves a gap above the state.
        if (text.isEmpty())
            continue;
        QLabel *label = textLabel(text, font, colour, QString::fromLatin1(name), widget);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Only ever "Granted ✓" here: a state to read, so words in the granted green, not a button.
    if (row.primaryTitle) {
        QLabel *state = textLabel(*row.primaryTitle, OnbFont::sans(13, QFont::Medium), OnbColor::successGreen(),
                                  QStringLiteral("primary"), widget);
        // "Granted ✓" alone would not tell a screen reader what was granted, so the row's title
        // goes in front.
        state->setAccessibleName(row.title + QLatin1String(": ") + *row.primaryTitle);
        column->addWidget(state, 0, Qt::AlignLeft);
    }
    line->addLayout(column, 1);
    return widget;
}

// The sheet comes as a QPointer because it may be destroyed while this waits; the pointer is then
// null and nothing is emitted. The clock is only referenced and has to outlive the wait. The token
// is a copy, so it stays usable in the coroutine after the caller has returned.
QCoro::Task<void> dismissLater(QPointer<IMessagePermissionsSheet> sheet, Clock &clock, CancellationToken token)
{
    // Named, not a temporary inside the condition: GCC 12 frees the awaiting frame too early there.
    QCoro::Task<bool> sleeping = clock.sleep(kDismissDelay, token);
    const bool slept = co_await std::move(sleeping);
    // Two separate ways to end quietly: the sleep did not run to its end, or the sheet is gone.
    if (!slept || !sheet)
        co_return;
    Q_EMIT sheet->dismissRequested();
}

} // namespace

// Takes a snapshot, so that one drawing works from one set of values and setFacts() can compare it
// with the last. The values are positional: full disk access becomes the database state and
// automation the sending state, so their order has to follow the struct's fields.
IMessageSheetFacts IMessageSheetFacts::of(const IMessagePermissions &permissions)
{
    return {permissions.fullDiskAccess(),
            permissions.automation(),
            permissions.contacts(),
            permissions.contactsDenied(),
            AppConfig::shared().value(AppConfig::MessagesDatabasePath),
            VCardAddressBook::defaultFolder()};
}

// All three have to be granted. Where sending stays unavailable this is never true, so the sheet
// shows no banner and keeps its "later" button.
bool IMessageSheetFacts::fullyConnected() const
{
    return database == State::granted && sending == State::granted && contacts == State::granted;
}

namespace IMessageSheetRules {

// Derives the three rows from the facts alone, without touching widgets or permissions. Take a
// database that is not granted: with no path set it gets the "not set up" badge and the text
// without a path; with one it gets "pending" and the hint naming that path. In both cases the
// primary title is none, so rowWidget leaves out the state line.
QList<Row> rows(const IMessageSheetFacts &facts)
{
    // Granted wins for every row; `otherwise` is what the row shows until then, and it differs by
    // row because sending cannot be set up here while contacts can.
    const auto standing
        = [](State state, Badge otherwise) { return state == State::granted ? Badge::granted : otherwise; };
    const auto primary
        = [](State state) { return state == State::granted ? std::optional(Copy::granted) : std::nullopt; };
    return {
        Row{1, Copy::databaseTitle, Copy::databaseWhy, facts.database,
            standing(facts.database, facts.databasePath ? Badge::pending : Badge::notSetUp),
            facts.database == State::granted ? Copy::databaseGranted
                : facts.databasePath         ? Copy::databaseMissing.arg(*facts.databasePath)
                                             : Copy::databaseUnnamed,
            primary(facts.database)},
        Row{2, Copy::sendingTitle, Copy::sendingWhy, facts.sending, standing(facts.sending, Badge::unavailable),
            facts.sending == State::granted ? QString() : Copy::sendingUnavailable, primary(facts.sending)},
        Row{3, Copy::contactsTitle, Copy::contactsWhy, facts.contacts, standing(facts.contacts, Badge::pending),
            facts.contacts == State::granted ? Copy::contactsGranted : Copy::contactsMissing.arg(facts.contactsFolder),
            primary(facts.contacts)}};
}

} // namespace IMessageSheetRules

// The given size may be fractional. The widget rounds it up, so 26.5 takes 27 by 27, while the
// square is painted at the exact size and is not clipped.
IMessageBubbleIcon::IMessageBubbleIcon(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(sizeHint());
}

QSize IMessageBubbleIcon::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void IMessageBubbleIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_size, m_size);
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, gradientTop());
    gradient.setColorAt(1, gradientBottom());
    QPainterPath path;
    // Corner and glyph scale with the icon: at size 26 the radius is 5.98 and the bubble 13.52.
    path.addRoundedRect(square, 0.23 * m_size, 0.23 * m_size);
    painter.fillPath(path, gradient);
    SymbolGlyphs::draw(painter, square, u"bubble.fill", 0.52 * m_size, Qt::white);
}

// Builds the fixed frame once, with header, scroll area and footer; only the scroll area's content
// changes later. render() has to come last, since it looks up the scroll area by name and switches
// the two footer buttons.
IMessagePermissionsSheetView::IMessagePermissionsSheetView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imessagePermissionsSheet"));
    setFixedSize(sheetWidth, sheetHeight);
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // rule below names the object, so the background is not handed down to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#imessagePermissionsSheet { background: %1; }").arg(OnbColor::bg().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(10);
    header->addWidget(new IMessageBubbleIcon(26, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(
        textLabel(Copy::title, OnbFont::sans(15, QFont::DemiBold), OnbColor::fg(), QStringLiteral("sheetTitle"), this));
    titles->addWidget(textLabel(Copy::sub, OnbFont::mono(11), OnbColor::muted(), QStringLiteral("sheetSub"), this));
    header->addLayout(titles);
    header->addStretch(1);
    auto *close = new QPushButton(SymbolGlyphs::text(u"xmark"), this);
    close->setObjectName(QStringLiteral("close"));
    // The button's text is a symbol glyph, which a screen reader could not read out sensibly.
    close->setAccessibleName(Copy::close);
    close->setFont(SymbolGlyphs::font(11));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 11px; padding: 6px; }")
                             .arg(OnbColor::muted().name(), OnbColor::soft().name()));
    connect(close, &QPushButton::clicked, this, &IMessagePermissionsSheetView::dismissRequested);
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    // render() finds the area by this name, so the two strings have to stay equal.
    scroll->setObjectName(QStringLiteral("imessageScroll"));
    scroll->setAccessibleName(Copy::title);
    ScrollAreaAccess::holdControls(*scroll);
    // Lets the content follow the width of the viewport, so the long notes wrap instead of
    // scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The stretch gives the scroll area all the height that header and footer leave, which keeps
    // the footer at the bottom of the fixed-size sheet.
    column->addWidget(scroll, 1);

    auto *footerRule = new QFrame(this);
    footerRule->setFrameShape(QFrame::HLine);
    footerRule->setFixedHeight(1);
    footerRule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(OnbColor::hairline().name()));
    column->addWidget(footerRule);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->addStretch(1);
    // "Done" (primary) once everything is granted, else "I'll do this later" (tertiary); both dismiss.
    m_done = new OnbButton(Copy::done, OnbButton::Style::primary, false, this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_later = new OnbButton(Copy::later, OnbButton::Style::tertiary, false, this);
    m_later->setObjectName(QStringLiteral("laterButton"));
    // Both buttons are in the layout from the start; render() shows one and hides the other, and a
    // hidden one takes no room.
    for (OnbButton *button : {m_done, m_later}) {
        connect(button, &QPushButton::clicked, this, &IMessagePermissionsSheetView::dismissRequested);
        footer->addWidget(button);
    }
    column->addLayout(footer);
    render();
}

// Equal facts return early, so a notice that brings nothing new does not delete and rebuild the
// rows. This holds for the first call too, because the constructor has already drawn the default
// facts.
void IMessagePermissionsSheetView::setFacts(const IMessageSheetFacts &facts)
{
    if (facts == m_facts)
        return;
    m_facts = facts;
    render();
}

void IMessagePermissionsSheetView::render()
{
    // The rows are rebuilt whole: they hold no input of their own.
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("imessageScroll"));
    // Made without a parent: the scroll area takes ownership once the content is complete, and
    // until then the old content stays in place.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("imessageContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(22);
    QLabel *intro = textLabel(Copy::intro, OnbFont::sans(13.5), OnbColor::muted(), QStringLiteral("intro"), content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    for (const IMessageSheetRules::Row &row : IMessageSheetRules::rows(m_facts))
        column->addWidget(rowWidget(row, content));
    const bool connected = m_facts.fullyConnected();
    // The old banner belongs to the content that is about to be deleted. Without this reset the
    // pointer would dangle whenever the new facts are not fully connected.
    m_banner = nullptr;
    if (connected) {
        m_banner = new QWidget(content);
        m_banner->setObjectName(QStringLiteral("successBanner"));
        // Needed for the plain QWidget to show its background and border reliably.
        m_banner->setAttribute(Qt::WA_StyledBackground);
        QColor ground = OnbColor::successGreen();
        ground.setAlphaF(0.08);
        QColor edge = OnbColor::successGreen();
        edge.setAlphaF(0.25);
        // Both colours carry an alpha, 8 percent for the ground and 25 percent for the edge, hence
        // HexArgb again.
        m_banner->setStyleSheet(QStringLiteral("#successBanner { background: %1; border: 1px solid %2; border-radius: "
                                               "12px; }")
                                    .arg(ground.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
        auto *line = new QHBoxLayout(m_banner);
        line->setContentsMargins(14, 14, 14, 14);
        line->setSpacing(10);
        auto *check = new QLabel(SymbolGlyphs::text(u"checkmark"), m_banner);
        check->setFont(SymbolGlyphs::font(13));
        check->setStyleSheet(QStringLiteral("color: %1;").arg(OnbColor::successGreen().name()));
        line->addWidget(check);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(Copy::successTitle, OnbFont::sans(13, QFont::Medium), OnbColor::fg(),
                                   QStringLiteral("successTitle"), m_banner));
        texts->addWidget(
            textLabel(Copy::successSub, OnbFont::sans(12), OnbColor::muted(), QStringLiteral("successSub"), m_banner));
        line->addLayout(texts, 1);
        column->addWidget(m_banner);
    }
    // Keeps the rows together at the top when they are shorter than the viewport.
    column->addStretch(1);
    scroll->setWidget(content); // deletes the previous content
    m_done->setVisible(connected);
    m_later->setVisible(!connected);
}

// Permissions and clock are held by reference and have to outlive the sheet, whose destructor
// still calls into the permissions.
IMessagePermissionsSheet::IMessagePermissionsSheet(IMessagePermissions &permissions, Clock &clock,
                                                   std::function<void()> onConnected, QWidget *parent)
    : QWidget(parent)
    , m_permissions(permissions)
    , m_clock(clock)
    , m_onConnected(std::move(onConnected))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new IMessagePermissionsSheetView(this);
    layout->addWidget(m_view);
    connect(m_view, &IMessagePermissionsSheetView::dismissRequested, this, &IMessagePermissionsSheet::dismissRequested);
    connect(&m_permissions, &IMessagePermissions::changed, this, &IMessagePermissionsSheet::render);
    // Taken before the first change notice can arrive: a sheet opened when everything is already
    // granted shows the banner but neither calls onConnected nor closes itself.
    m_wasConnected = m_permissions.isFullyConnected();
    m_view->setFacts(IMessageSheetFacts::of(m_permissions));
}

// Cancelling ends a dismissal still waiting on the clock. Polling is stopped here as well because
// a sheet destroyed while visible no longer gets its own hideEvent, as the base destructor runs
// after this class is gone.
IMessagePermissionsSheet::~IMessagePermissionsSheet()
{
    m_lifetime.cancel();
    m_permissions.stopPolling();
}

// Spontaneous events come from the window system, such as a restore, and are left out; polling
// therefore also goes on while the window is minimised.
void IMessagePermissionsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window minimised or restored is not the screen leaving or coming back.
    if (!event->spontaneous())
        appeared();
}

void IMessagePermissionsSheet::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimised or restored is not the screen leaving or coming back.
    if (!event->spontaneous())
        disappeared();
}

void IMessagePermissionsSheet::appeared()
{
    m_permissions.startPolling();
}

void IMessagePermissionsSheet::disappeared()
{
    m_permissions.stopPolling();
}

// Acts on the step from not connected to connected, not on the standing itself. For the sequence
// no, yes, yes, no, yes the callback runs twice, at the first yes and at the last. A loss of a
// permission only redraws the view.
void IMessagePermissionsSheet::render()
{
    const IMessageSheetFacts facts = IMessageSheetFacts::of(m_permissions);
    m_view->setFacts(facts);
    const bool connected = facts.fullyConnected();
    const bool turnedOn = connected && !m_wasConnected;
    // Stored before the callback runs: if onConnected leads to another change notice, the nested
    // call already sees the sheet as connected and does not fire again.
    m_wasConnected = connected;
    if (!turnedOn)
        return;
    // Called at once, ahead of the delay, so the owner learns of the connection even if the user
    // closes the sheet before the 0.9 s are over.
    if (m_onConnected)
        m_onConnected();
    // Not cancelled by an earlier close: only the sheet's end stops it.
    detach(dismissLater(QPointer(this), m_clock, m_lifetime.token()), "IMessagePermissionsSheet.dismiss");
}

// Returns the dialog without showing it; that is left to the caller. Permissions and clock are
// passed on as references and have to live as long as the dialog does.
QDialog *makeIMessagePermissionsDialog(QWidget *parent, IMessagePermissions &permissions, Clock &clock,
                                       std::function<void()> onConnected)
{
    auto *dialog = new QDialog(parent); // parent: the caller's window
    dialog->setObjectName(QStringLiteral("imessagePermissionsDialog"));
    dialog->setWindowTitle(Copy::title);
    // The dialog deletes itself when closed, and the sheet with it, which also cancels a dismissal
    // still waiting. A caller that keeps the pointer needs a QPointer or has to let go of it on
    // close.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *sheet = new IMessagePermissionsSheet(permissions, clock, std::move(onConnected), dialog);
    layout->addWidget(sheet);
    // The single way out for the close button, both footer buttons and the delayed dismissal, so
    // the dialog finishes as accepted in each of these cases and the result does not tell them
    // apart.
    QObject::connect(sheet, &IMessagePermissionsSheet::dismissRequested, dialog, &QDialog::accept);
    return dialog;
}

} // namespace quillstead
