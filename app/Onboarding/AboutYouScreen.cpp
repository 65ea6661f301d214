/*
 * Builds the optional profile form of onboarding and sends what was entered. The draft holds the
 * answers: each control writes its part there and calls draftChanged(), and refresh() then sets
 * visibility, checked states, marks and the counter from the draft. Continue validates the draft,
 * saves it in a coroutine and moves the flow on once the save is accepted, while Skip moves on at
 * once and sends its own payload in the background. Both leave through advanceFlow(), which acts
 * only once per screen. The widgets must all be built before the first refresh() and before the
 * tab order is set.
 */
#include "app/Onboarding/AboutYouScreen.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/AppScrollView.h"
#include "app/Onboarding/ChipFlow.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "ui/Ground.h"
#include "ui/RoleAccessible.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextBlock>
#include <QVBoxLayout>

namespace quillstead {

const QString AboutYouScreen::saveFailedText = QStringLiteral("Couldn't save that — try again, or skip for now");
// Shared by the website field and the link rows.
const QString AboutYouScreen::linkErrorText = QStringLiteral("That link doesn't look right");

namespace {

using Step = OnboardingCoordinator::Step;
namespace Limits = OnboardingProfileLimits;

// Plain text format keeps Qt from guessing that a string with tags in it is rich text. The label
// has no parent yet; the layout it is added to gives it one.
QLabel *styledLabel(const QString &text, const QFont &font, const QColor &colour, const QString &name)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The editor paints no background of its own, so the fill and border drawn by OnbInputChrome show
// through behind the text.
void makeTransparent(QWidget *editor)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, OnbColor::fg());
    palette.setColor(QPalette::PlaceholderText, OnbColor::muted2());
    editor->setPalette(palette);
    editor->setFont(OnbFont::sans(14));
}

// A capsule button of the usage picker (segment) or the heard-about chips (chip).
class ChoiceButton : public QAbstractButton
{
public:
    enum class Kind { segment, chip };

    ChoiceButton(const QString &title, Kind kind, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_kind(kind)
    {
        setText(title);
        setAccessibleName(title);
        // A click flips the checked state before clicked is emitted. The handlers then change the
        // draft, and refresh() sets the state again from it, so clicking the chosen segment leaves
        // it chosen.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QMargins padding() const { return m_kind == Kind::segment ? QMargins(18, 6, 18, 6) : QMargins(12, 7, 12, 7); }
    // A segment has the medium weight in both states; a chip takes it only while checked.
    QFont labelFont() const
    {
        const bool medium = m_kind == Kind::segment || isChecked();
        return OnbFont::sans(13, medium ? QFont::Medium : QFont::Normal);
    }
    QSize sizeHint() const override
    {
        // Sized for the wider of the two weights, so selecting never reflows the row.
        const QFontMetrics metrics(OnbFont::sans(13, QFont::Medium));
        const QMargins pad = padding();
        // For a segment whose title is 40 pixels wide, the width is 40 + 18 + 18 + 1 = 77.
        return QSize(metrics.horizontalAdvance(text()) + pad.left() + pad.right() + 1,
                     metrics.height() + pad.top() + pad.bottom());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        // The half-pixel inset centres a one-pixel pen on whole pixels, so the outline is sharp
        // and is not cut off at the widget's edge.
        QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = shape.height() / 2;
        QColor text;
        // An unselected segment draws only its text, which leaves the track's ground visible
        // behind it.
        if (m_kind == Kind::segment) {
            if (on) {
                QColor shadow = OnbColor::fg();
                shadow.setAlphaF(0.12);
                // The capsule gives up its bottom pixel so that the shadow, drawn one pixel lower,
                // still fits inside the widget.
                shape.adjust(0, 0, 0, -1);
                painter.setPen(Qt::NoPen);
                painter.setBrush(shadow);
                painter.drawRoundedRect(shape.translated(0, 1), radius, radius);
                painter.setBrush(OnbColor::bgElev());
                painter.drawRoundedRect(shape, radius, radius);
            }
            text = on ? OnbColor::fg() : OnbColor::muted();
        } else {
            painter.setPen(QPen(on ? OnbColor::accent() : OnbColor::hairlineStrong(), 1));
            painter.setBrush(on ? OnbColor::accentSoft() : OnbColor::bgElev());
            painter.drawRoundedRect(shape, radius, radius);
            text = on ? OnbColor::accentInk() : OnbColor::fgSoft();
        }
        painter.setPen(text);
        painter.setFont(labelFont());
        painter.drawText(rect(), Qt::AlignCenter, this->text());
    }

private:
    Kind m_kind;
};

// The usage picker's ground: a soft capsule with a hairline.
class SegmentTrack : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(OnbColor::hairline(), 1));
        painter.setBrush(OnbColor::soft());
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }
};

class HairlineRule : public QWidget
{
public:
    HairlineRule()
    {
        setFixedHeight(1);
        setGround(this, OnbColor::hairline());
    }
};

// A missing status counts as not accepted. 200 and 204 pass; 199, 300 and an empty value do not.
bool isAccepted(std::optional<int> status)
{
    return status && *status >= 200 && *status < 300;
}

} // namespace

// ---- services

AboutYouServices AboutYouServices::live(AppCoordinator &app)
{
    // The closures keep this raw pointer, so the coordinator's AuthCore has to outlive the
    // returned services.
    AuthCore *auth = &app.auth();
    return {[](QJsonObject body) { return UserSettingsStore::shared().putStatus(std::move(body)); },
            [] { return UserSettingsStore::shared().accountOnboardingCompletedAt().has_value(); },
            [auth] {
                return PerfTrace::measure("AuthService.currentFirstName", 1.0,
                                          [auth] { return auth->currentFirstName(); });
            }};
}

// ---- OnbInputChrome

OnbInputChrome::OnbInputChrome(QWidget *input, int vPad, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
{
    auto *layout = new QVBoxLayout(this);
    // 3 for the halo, then the field's own padding.
    layout->setContentsMargins(3 + 12, 3 + vPad, 3 + 12, 3 + vPad);
    // The layout makes the input a child of this frame, so the two are destroyed together.
    layout->addWidget(input);
    // Keyboard focus goes to the input, not to this frame, so the frame learns of it by watching
    // the input's events.
    input->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only notes the focus change and asks for a repaint. The event is passed on, since returning true
// here would keep the input from receiving its own focus events.
bool OnbInputChrome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void OnbInputChrome::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    // The halo fills the outer 3 pixels that the layout margins reserve in both states, so gaining
    // focus repaints the frame without moving the input.
    if (m_focused) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(OnbColor::accentSoft());
        painter.drawRoundedRect(outer, 13, 13);
    }
    // 3 pixels for the halo and half a pixel to centre the one-pixel border. A frame 40 pixels
    // high gets a field outline 33 high.
    const QRectF field = outer.adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setPen(QPen(m_focused ? OnbColor::accent() : OnbColor::hairlineStrong(), 1));
    painter.setBrush(OnbColor::bgElev());
    painter.drawRoundedRect(field, 10, 10);
}

// ---- the screen

AboutYouScreen::AboutYouScreen(OnboardingCoordinator &onboarding, AboutYouServices services, QWidget *parent)
    : QWidget(parent)
    , m_onboarding(onboarding)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("aboutYouScreen"));
    // C++ does not fix which of these two arguments is evaluated first, so neither builder may
    // rely on widgets the other makes. refresh() uses widgets from both and therefore must not run
    // inside either.
    auto *body = new V3Body(buildContent(), buildFooter());
    auto *window
        = new OnbWindow(onboarding.stepNumber(), onboarding.totalSteps(), QStringLiteral("About you"), body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    refresh();
    // Done last because findChild() reaches the inputs only once they are descendants of this
    // screen, and a tab order can link only widgets of the same window.
    orderTabs();
}

// Stacks a heading, the control and, when the caller asks for one, a hidden error line. Pass null
// for error or title when that label is not needed later; a caller that passes error shows and
// hides the label itself, as refresh() does for the website.
QWidget *AboutYouScreen::field(const QString &label, QWidget *control, QLabel **error, QLabel **title)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *heading
        = styledLabel(label, OnbFont::sans(13, QFont::Medium), OnbColor::fgSoft(), QStringLiteral("fieldLabel"));
    column->addWidget(heading);
    column->addWidget(control);
    if (error) {
        *error = styledLabel(linkErrorText, OnbFont::sans(12), OnbColor::errorRed(), QStringLiteral("fieldError"));
        (*error)->hide();
        column->addWidget(*error);
    }
    if (title)
        *title = heading;
    return box;
}

// Makes a line edit whose typed text is cut to the limit, handed to write and followed by
// draftChanged(). The caller must put *framed, the chrome around the edit, into a layout; the
// returned edit is its child.
QLineEdit *AboutYouScreen::input(const QString &label, const QString &example, int limit,
                                 std::function<void(const QString &)> write, QWidget **framed)
{
    auto *edit = new QLineEdit;
    edit->setFrame(false);
    edit->setPlaceholderText(example);
    // Named by the label shown over it: the example is gone once the person types.
    edit->setAccessibleName(label);
    if (example != label)
        edit->setAccessibleDescription(example);
    makeTransparent(edit);
    // textEdited is emitted for the person's edits but not for setText(), so putting back the
    // shortened text below does not call this handler again. It also means that code which fills
    // the edit must update the draft itself.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, limit, write](const QString &typed) {
        const QString kept = Limits::clamp(typed, limit);
        if (kept != typed) {
            // Read before setText(), which moves the cursor to the end. If 80 characters are kept,
            // a cursor at 81 goes to 80 and one at 12 stays at 12.
            const int cursor = std::min(edit->cursorPosition(), int(kept.size()));
            edit->setText(kept);
            edit->setCursorPosition(cursor);
        }
        write(kept);
        draftChanged();
    });
    *framed = new OnbInputChrome(edit, 10);
    return edit;
}

QWidget *AboutYouScreen::buildContent()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(
        new V3Head(QStringLiteral("Tell Ondi"), QStringLiteral("about you"),
                   QStringLiteral("So your first conversation doesn't start from zero. Everything here is optional.")));

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("aboutYouForm"));
    auto *formStack = new QVBoxLayout(form);
    formStack->setContentsMargins(0, 28, 0, 8);
    formStack->setSpacing(0);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(40);
    auto *left = new QVBoxLayout;
    left->setSpacing(18);
    auto *right = new QVBoxLayout;
    right->setSpacing(18);

    // Left: name and role, usage, company and website.
    QWidget *framed = nullptr;
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    // Each input() call overwrites framed, so the field() that wraps it has to come before the
    // next input().
    m_firstName = input(
        QStringLiteral("First name"), QStringLiteral("First name"), Limits::firstName,
        [this](const QString &t) { m_draft.firstName = t; }, &framed);
    m_firstName->setObjectName(QStringLiteral("firstNameInput"));
    nameRow->addWidget(field(QStringLiteral("First name"), framed), 1, Qt::AlignTop);
    input(
        QStringLiteral("What do you do?"), QStringLiteral("e.g. Head of Operations"), Limits::role,
        [this](const QString &t) { m_draft.role = t; }, &framed)
        ->setObjectName(QStringLiteral("roleInput"));
    nameRow->addWidget(field(QStringLiteral("What do you do?"), framed), 1, Qt::AlignTop);
    left->addLayout(nameRow);

    auto *track = new SegmentTrack;
    track->setObjectName(QStringLiteral("usagePicker"));
    auto *segments = new QHBoxLayout(track);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    // refresh() takes index 0 as work and the other as personal, so this order and that test must
    // change together.
    for (const auto &[usage, title] : {std::pair{ProfileUsage::work, QStringLiteral("Work")},
                                       std::pair{ProfileUsage::personal, QStringLiteral("Personal")}}) {
        auto *segment = new ChoiceButton(title, ChoiceButton::Kind::segment);
        segment->setObjectName(QStringLiteral("usage-") + rawValue(usage));
        // One of two, read with the question the pair answers.
        segment->setAccessibleDescription(QStringLiteral("I'll mostly use Ondi for"));
        connect(segment, &QAbstractButton::clicked, this, [this, usage] {
            // Sets the usage and never clears it: once one of the two is picked, a click can only
            // switch to the other.
            m_draft.usage = usage;
            draftChanged();
        });
        segments->addWidget(segment);
        m_usageSegments.append(segment);
    }
    auto *trackRow = new QHBoxLayout;
    trackRow->addWidget(track);
    trackRow->addStretch(1);
    auto *trackBox = new QWidget;
    trackBox->setLayout(trackRow);
    trackRow->setContentsMargins(0, 0, 0, 0);
    left->addWidget(field(QStringLiteral("I'll mostly use Ondi for"), trackBox));

    // refresh() shows this row only for work. Switching to personal hides it but leaves the
    // company and website in the draft, so they are there again on switching back.
    m_companyRow = new QWidget;
    m_companyRow->setObjectName(QStringLiteral("companyRow"));
    auto *companyRow = new QHBoxLayout(m_companyRow);
    companyRow->setContentsMargins(0, 0, 0, 0);
    companyRow->setSpacing(12);
    input(
        QStringLiteral("Company"), QStringLiteral("Example Co."), Limits::company,
        [this](const QString &t) { m_draft.company = t; }, &framed)
        ->setObjectName(QStringLiteral("companyInput"));
    companyRow->addWidget(field(QStringLiteral("Company"), framed), 1, Qt::AlignTop);
    input(
        QStringLiteral("Company website"), QStringLiteral("example.com"), Limits::url,
        [this](const QString &t) { m_draft.website = t; }, &framed)
        ->setObjectName(QStringLiteral("websiteInput"));
    companyRow->addWidget(field(QStringLiteral("Company website"), framed, &m_websiteError), 1, Qt::AlignTop);
    left->addWidget(m_companyRow);
    left->addStretch(1);

    // Right: links, then the few words about the user.
    auto *links = new QWidget;
    auto *linksStack = new QVBoxLayout(links);
    linksStack->setContentsMargins(0, 0, 0, 0);
    linksStack->setSpacing(8);
    // Starts empty; addLinkRow() appends one row at a time, and the add button stays below because
    // it belongs to the outer stack.
    m_linkRows = new QVBoxLayout;
    m_linkRows->setSpacing(8);
    linksStack->addLayout(m_linkRows);
    m_addLink = new OnbTextLink(QStringLiteral("+ Add link"));
    m_addLink->setObjectName(QStringLiteral("addLink"));
    connect(m_addLink, &QAbstractButton::clicked, this, [this] {
        if (!m_draft.canAddLink())
            return;
        // Only the draft grows here. The refresh() that follows sees more links than inputs and
        // makes the missing row.
        m_draft.links.append(QString());
        draftChanged();
    });
    linksStack->addWidget(m_addLink, 0, Qt::AlignLeft);
    // The heading is blank for now because its wording depends on the usage; refresh() fills it in
    // through m_linksTitle.
    m_linksField = field(QString(), links, nullptr, &m_linksTitle);
    m_linksField->setObjectName(QStringLiteral("linksField"));
    right->addWidget(m_linksField);

    m_about = new QPlainTextEdit;
    m_about->setObjectName(QStringLiteral("aboutInput"));
    m_about->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave this field.
    m_about->setTabChangesFocus(true);
    m_about->setPlaceholderText(QStringLiteral("e.g. I run a 12-person design studio and live in my inbox."));
    m_about->setAccessibleName(QStringLiteral("Anything Ondi should know about you?"));
    makeTransparent(m_about);
    // With no document margin, a height of whole line spacings is all text: at 17 pixels a line,
    // four lines take 68.
    m_about->document()->setDocumentMargin(0);
    const int line = QFontMetrics(m_about->font()).lineSpacing();
    m_about->setFixedHeight(line * 4);
    connect(m_about, &QPlainTextEdit::textChanged, this, [this, line] {
        const QString typed = m_about->toPlainText();
        const QString kept = Limits::clamp(typed, Limits::about);
        if (kept != typed) {
            // setPlainText() emits textChanged, which would run this handler again from inside
            // itself. The blocker lasts only for this block, so later typing is still reported.
            const QSignalBlocker quiet(m_about);
            m_about->setPlainText(kept);
            m_about->moveCursor(QTextCursor::End);
        }
        // Grows from four lines to six, then scrolls.
        const int lines = std::clamp(int(m_about->document()->size().height()), 4, 6);
        // QPlainTextEdit's document gives its height in lines, not pixels, and counts wrapped
        // ones. Two lines give 4 here, five give 5 and nine give 6.
        m_about->setFixedHeight(line * lines);
        m_draft.about = kept;
        draftChanged();
    });
    auto *aboutBox = new QWidget;
    auto *aboutStack = new QVBoxLayout(aboutBox);
    aboutStack->setContentsMargins(0, 0, 0, 0);
    aboutStack->setSpacing(4);
    aboutStack->addWidget(new OnbInputChrome(m_about, 10));
    m_counter = styledLabel(QString(), OnbFont::mono(11), OnbColor::muted2(), QStringLiteral("aboutCounter"));
    aboutStack->addWidget(m_counter, 0, Qt::AlignRight);
    right->addWidget(field(QStringLiteral("Anything Ondi should know about you?"), aboutBox));
    right->addStretch(1);

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    formStack->addLayout(columns);

    // How the user heard of the product, under a hairline.
    formStack->addSpacing(26);
    formStack->addWidget(new HairlineRule);
    formStack->addSpacing(22);
    formStack->addWidget(styledLabel(QStringLiteral("How did you hear about us?"), OnbFont::sans(13, QFont::Medium),
                                     OnbColor::fgSoft(), QStringLiteral("heardAboutTitle")));
    formStack->addSpacing(10);
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("heardAboutChips"));
    auto *flow = new ChipFlow(chips, 8);
    // refresh() matches chip i to entry i of this same table, so there must be one chip per entry,
    // in table order.
    for (const auto &[source, raw] : WireEnumTraits<HeardAboutSource>::cases) {
        const HeardAboutSource answer = source;
        auto *chip = new ChoiceButton(HeardAboutSources::label(answer), ChoiceButton::Kind::chip);
        chip->setObjectName(QStringLiteral("heard-") + rawValue(answer));
        chip->setAccessibleDescription(QStringLiteral("How did you hear about us?"));
        connect(chip, &QAbstractButton::clicked, this, [this, answer] {
            // Clicking the chosen chip again takes the answer back; clicking another one replaces
            // it.
            m_draft.heardAbout = m_draft.heardAbout == answer ? std::nullopt : std::optional(answer);
            draftChanged();
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    formStack->addWidget(chips);
    input(
        QStringLiteral("Where did you hear about us?"), QStringLiteral("Where?"), Limits::heardAboutOther,
        [this](const QString &t) { m_draft.heardAboutOther = t; }, &m_otherField)
        ->setObjectName(QStringLiteral("heardAboutOtherInput"));
    auto *otherRow = new QWidget;
    auto *otherLayout = new QHBoxLayout(otherRow);
    otherLayout->setContentsMargins(0, 8, 0, 0);
    otherLayout->addWidget(m_otherField);
    otherLayout->addStretch(1);
    m_otherField->setMaximumWidth(320);
    // Until here the member held the input's chrome, which needed the width limit. From now on it
    // is the surrounding row, so hiding it also removes the 8 pixels of space above the input.
    m_otherField = otherRow;
    formStack->addWidget(otherRow);

    auto *scroll = new AppScrollView(ScrollerChrome::automatic, form);
    scroll->setAccessibleName(QStringLiteral("About you"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The company row and the links field come with a usage: the form takes the room below before it scrolls.
    scroll->askForContentHeight();
    stack->addWidget(scroll, 1);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // Makes the first link row, whatever the usage; it stays unseen while the links field is
    // hidden. The title label and m_linkRows have to exist by now.
    addLinkRow();
    return content;
}

// The note and the failure text are both in the row from the start, and refresh() shows one of
// them at a time.
QWidget *AboutYouScreen::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_note = styledLabel(QStringLiteral("You can change this later in What Ondi knows"), OnbFont::mono(12),
                         OnbColor::muted2(), QStringLiteral("aboutYouNote"));
    row->addWidget(m_note);
    m_rejected = styledLabel(saveFailedText, OnbFont::sans(12), OnbColor::errorRed(), QStringLiteral("saveFailed"));
    row->addWidget(m_rejected);
    row->addStretch(1);
    m_skip = new OnbButton(QStringLiteral("Skip"), OnbButton::Style::tertiary);
    m_skip->setObjectName(QStringLiteral("skipButton"));
    m_continue = new OnbButton(QStringLiteral("Continue"), OnbButton::Style::accent);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    connect(m_skip, &QAbstractButton::clicked, this, &AboutYouScreen::skip);
    connect(m_continue, &QAbstractButton::clicked, this, &AboutYouScreen::submit);
    row->addWidget(m_skip);
    row->addWidget(m_continue);
    return footer;
}

// Appends one link input with its own hidden error line. m_linkInputs and m_linkErrors grow
// together, so an index means the same link in both and in the draft. Rows are only ever added,
// which keeps the index captured below valid.
void AboutYouScreen::addLinkRow()
{
    const int index = int(m_linkInputs.size());
    QWidget *framed = nullptr;
    QLineEdit *edit = input(
        m_linksTitle ? m_linksTitle->text() : QString(), QStringLiteral("Team wiki, LinkedIn, docs…"), Limits::url,
        [this, index](const QString &t) {
            // A row that has no entry in the draft writes nothing, which keeps the assignment
            // within the list.
            if (index < m_draft.links.size())
                m_draft.links[index] = t;
        },
        &framed);
    edit->setObjectName(QStringLiteral("linkInput"));
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(framed);
    QLabel *error = styledLabel(linkErrorText, OnbFont::sans(12), OnbColor::errorRed(), QStringLiteral("linkError"));
    error->hide();
    column->addWidget(error);
    m_linkRows->addWidget(row);
    m_linkInputs.append(edit);
    m_linkErrors.append(error);
    // The first row is made with the form, before it is in this screen's window: ordered with it.
    if (isAncestorOf(edit))
        orderTabs();
}

void AboutYouScreen::orderTabs()
{
    // Tab reads the form as it is laid out: the left column, then the links under their title with
    // "+ Add link" after them, then the note, then the chips at the bottom. The links and their button
    // are made last, which alone would put them after the chips.
    QList<QWidget *> order{m_firstName, findChild<QWidget *>(QStringLiteral("roleInput"))};
    order.append(m_usageSegments);
    for (const char *name : {"companyInput", "websiteInput"})
        order.append(findChild<QWidget *>(QLatin1String(name)));
    for (QLineEdit *link : std::as_const(m_linkInputs))
        order.append(link);
    order.append(m_addLink);
    order.append(m_about);
    order.append(m_chips);
    order.append(findChild<QWidget *>(QStringLiteral("heardAboutOtherInput")));
    // findChild() gives null for a name it does not find, and setTabOrder() needs two real
    // widgets.
    order.removeAll(nullptr);
    // Each call places the second widget directly after the first, so the pairs have to be linked
    // from front to back for the whole chain to hold.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Every edit ends here after it has written to the draft.
void AboutYouScreen::draftChanged()
{
    // Only Continue marks a field; once one is marked, edits move or clear the mark.
    if (m_invalid) {
        // If the website is marked and gets corrected while a link is also wrong, the mark moves
        // to that link; if nothing else is wrong, it goes away.
        const auto now = m_draft.firstInvalidField();
        if (now != m_invalid)
            m_invalid = now;
    }
    refresh();
}

// Brings the widgets in line with the draft and the save flags, and can be called at any time once
// they are built. It leaves the text of the inputs alone, so the cursor does not jump while
// someone types. setChecked() does not emit clicked, so the choice handlers are not triggered from
// here.
void AboutYouScreen::refresh()
{
    const bool work = m_draft.usage == ProfileUsage::work;
    for (qsizetype i = 0; i < m_usageSegments.size(); ++i) {
        auto *segment = static_cast<QAbstractButton *>(m_usageSegments[i]);
        segment->setChecked(m_draft.usage == (i == 0 ? ProfileUsage::work : ProfileUsage::personal));
        RoleAccessible::readAsChoice(*segment, segment->isChecked());
        segment->update();
    }
    m_companyRow->setVisible(work);
    m_linksField->setVisible(m_draft.usage.has_value());
    m_linksTitle->setText(work ? QStringLiteral("Links Ondi should read") : QStringLiteral("Your website or links"));
    // Runs before the marks are set below, so a row made here is covered by them in the same pass.
    while (m_linkInputs.size() < m_draft.links.size())
        addLinkRow();
    // The title changes with the usage, so the names given when the rows were made are renewed
    // here.
    for (QLineEdit *link : std::as_const(m_linkInputs))
        link->setAccessibleName(m_linksTitle->text());
    m_addLink->setVisible(m_draft.canAddLink());
    using Kind = OnboardingProfileDraft::InvalidField::Kind;
    m_websiteError->setVisible(m_invalid && m_invalid->kind == Kind::website);
    // At most one row is marked, because m_invalid holds a single field.
    for (qsizetype i = 0; i < m_linkErrors.size(); ++i)
        m_linkErrors[i]->setVisible(m_invalid && m_invalid->kind == Kind::link && m_invalid->index == i);
    m_counter->setText(QStringLiteral("%1/%2").arg(Limits::length(m_draft.about)).arg(Limits::about));
    const auto &cases = WireEnumTraits<HeardAboutSource>::cases;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        auto *chip = static_cast<QAbstractButton *>(m_chips[i]);
        chip->setChecked(m_draft.heardAbout == cases[size_t(i)].first);
        RoleAccessible::readAsChoice(*chip, chip->isChecked());
        chip->update();
    }
    m_otherField->setVisible(m_draft.heardAbout == HeardAboutSource::other);
    m_rejected->setVisible(m_saveRejected);
    // The failure takes the note's place: run on after it, the two read as one line.
    m_note->setVisible(!m_saveRejected);
}

// Marks the first invalid field and stops, or starts one save. Clicking again during a save sends
// nothing more.
void AboutYouScreen::submit()
{
    if (const auto failing = m_draft.firstInvalidField()) {
        m_invalid = failing;
        refresh();
        return;
    }
    m_invalid.reset();
    if (m_saving) {
        refresh();
        return;
    }
    // Set before the coroutine starts, because runSave() can finish without ever suspending, as it
    // does when there is no save function. Setting the flag afterwards would leave it on and block
    // every later try.
    m_saving = true;
    m_saveRejected = false;
    refresh();
    // The payload and the step are read now: edits made during the save are not part of this
    // request, and runSave() can tell whether the flow has moved since.
    detach(runSave(QPointer<AboutYouScreen>(this), QPointer<OnboardingCoordinator>(&m_onboarding), m_services.save,
                   m_draft.payload(), m_onboarding.step()),
           "AboutYouScreen.save");
}

// The screen may be destroyed while the save is awaited. Everything needed across the wait is
// therefore a parameter held by value, and the screen and coordinator are guarded pointers.
QCoro::Task<void> AboutYouScreen::runSave(QPointer<AboutYouScreen> self, QPointer<OnboardingCoordinator> onboarding,
                                          std::function<QCoro::Task<std::optional<int>>(QJsonObject)> save,
                                          QJsonObject body, Step madeOn)
{
    // Stays empty when there is no save function, which is then handled as a failed save.
    std::optional<int> status;
    if (save)
        status = co_await save(std::move(body));
    // Nothing of the screen may be touched between the await and this test.
    if (!self)
        co_return;
    self->m_saving = false;
    if (!isAccepted(status)) {
        // Refused, failed or never sent: the draft stays for another try, or Skip.
        self->m_saveRejected = true;
        self->refresh();
        co_return;
    }
    self->refresh();
    // The save succeeded, but the flow moves on only if the person is still here. If Skip was
    // clicked meanwhile, the screen is hidden or the coordinator is on another step, advancing now
    // would jump over a step they have not seen.
    if (self->m_left || !self->isVisible() || !onboarding || onboarding->step() != madeOn)
        co_return;
    self->advanceFlow();
}

// Takes only the save function, so the request does not depend on the screen that started it. The
// status is ignored, and a failed skip is not reported to the person.
QCoro::Task<void> AboutYouScreen::runSkip(std::function<QCoro::Task<std::optional<int>>(QJsonObject)> save)
{
    if (save)
        co_await save(OnboardingProfileDraft::skipPayload());
}

void AboutYouScreen::skip()
{
    // Not awaited, so a slow or failing request cannot hold the person on this screen. Skip also
    // works during a save: m_left is then set, and runSave() does not advance a second time.
    detach(runSkip(m_services.save), "AboutYouScreen.skip");
    advanceFlow();
}

// The flag is set before advance(), so a call that comes back here while the coordinator is
// changing steps does nothing.
void AboutYouScreen::advanceFlow()
{
    if (m_left)
        return;
    m_left = true;
    m_onboarding.advance();
}

void AboutYouScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a window restored after being
    // minimised. They are tested first and so do not use up the single prefill, which belongs to
    // the first show made by the application.
    if (event->spontaneous() || std::exchange(m_prefilled, true))
        return;
    // An account that has already been through onboarding leaves at once, before the name is
    // looked up.
    if (m_services.alreadyOnboarded && m_services.alreadyOnboarded()) {
        advanceFlow();
        return;
    }
    // A name already in the draft is kept, and an absent or empty one from the service changes
    // nothing.
    if (m_draft.firstName.isEmpty() && m_services.firstName) {
        if (const std::optional<QString> name = m_services.firstName(); name && !name->isEmpty()) {
            // setText() does not emit textEdited, so the draft has to be written here too. No
            // refresh is needed, since nothing it sets depends directly on the first name.
            m_draft.firstName = *name;
            m_firstName->setText(*name);
        }
    }
}

} // namespace quillstead
