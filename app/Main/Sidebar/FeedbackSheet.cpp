/*
 * Builds a modal help sheet with contact links and, for a signed-in person, a note form that is
 * sent asynchronously. Input handlers change a few fields such as the kind, status and copied
 * target, then call refresh, which derives the visible state from them and from the text typed. A
 * send goes through setStatus to submitting, runs in a coroutine, and comes back through setStatus
 * as sent or failed; that method also looks after focus, announcement and scrolling. Both
 * coroutines hold the sheet by QPointer, because it may be destroyed while they wait.
 */
#include "app/Main/Sidebar/FeedbackSheet.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Http/FailureSentence.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/RoundedPanel.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/TextLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// The primary look is white on the accent colour with no border and wider sides (15 against 11);
// the secondary one is soft with a hairline. The object name identifies the button for lookups and
// is not shown.
PlainTextButton *pill(const QString &title, bool primary, const QString &name, QWidget *parent)
{
    PlainTextButton::Look look{AppFont::geist(12, QFont::DemiBold),
                               primary ? QColor(Qt::white) : AppColor::fgSoft(),
                               primary ? AppColor::accent() : AppColor::soft(),
                               primary ? std::optional<QColor>() : AppColor::hairline(),
                               QMargins(primary ? 15 : 11, 6, primary ? 15 : 11, 6),
                               std::nullopt};
    auto *button = new PlainTextButton(title, look, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The icon is centred in a fixed square of 32, so glyphs of different widths still leave the texts
// beside them aligned.
QWidget *tileIcon(const QString &symbol, QWidget *parent)
{
    auto *box = new RoundedPanel(AppColor::soft(), 8, std::nullopt, parent);
    box->setFixedSize(32, 32);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlyphIcon(std::nullopt, symbol, 13, QFont::Medium, AppColor::accent(), box), 0,
                      Qt::AlignCenter);
    return box;
}

RoundedPanel *tile(QWidget *parent)
{
    return new RoundedPanel(AppColor::paper(), 12, AppColor::hairline(), parent);
}

// Uppercases the title here, so callers pass it in ordinary case.
QLabel *sectionLabel(const QString &title, QWidget *parent)
{
    QFont font = AppFont::geistMono(10.5);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return textLabel(title.toUpper(), font, AppColor::muted(), QStringLiteral("feedbackSectionLabel"), parent);
}

// A plain button over a whole tile: icon, title over detail, and an outward arrow.
class LinkTile final : public QAbstractButton
{
public:
    // The labels inside show the title and detail, since paintEvent draws just the panel. The
    // title is also set as the button's text and accessible name, because the labels are separate
    // widgets.
    LinkTile(const QString &icon, const QString &title, const QString &detail, QWidget *parent)
        : QAbstractButton(parent)
    {
        setAccessibleName(title);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        row->addWidget(tileIcon(icon, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(title, AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                                   QStringLiteral("linkTileTitle"), this));
        texts->addWidget(
            textLabel(detail, AppFont::geist(11.5), AppColor::muted(), QStringLiteral("linkTileDetail"), this));
        row->addLayout(texts);
        row->addStretch();
        row->addWidget(new GlyphIcon(std::nullopt, QStringLiteral("arrow.up.right"), 10.5, QFont::DemiBold,
                                     AppColor::muted2(), this));
        // Lets presses and hover reach the button and not the labels and icons lying over it. The
        // search is recursive but finds only children that already exist, so it has to stay after
        // the last one is added.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half a pixel so the one-pixel outline falls on whole pixels and is not clipped
        // at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, AppColor::paper());
        painter.setPen(QPen(AppColor::hairline(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

// The title shown can differ from the enumerator: feature reads as "Idea". A value outside the
// enum gives an empty string, as in the two placeholder methods.
QString FeedbackSheetCopy::kindTitle(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("Bug");
    case FeedbackKind::feature:
        return QStringLiteral("Idea");
    case FeedbackKind::question:
        return QStringLiteral("Question");
    }
    return {};
}

QString FeedbackSheetCopy::summaryPlaceholder(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("What went wrong?");
    case FeedbackKind::feature:
        return QStringLiteral("What would make Ondi better?");
    case FeedbackKind::question:
        return QStringLiteral("What do you want to know?");
    }
    return {};
}

QString FeedbackSheetCopy::messagePlaceholder(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("What happened, and what did you expect instead?");
    case FeedbackKind::feature:
        return QStringLiteral("Tell us a bit about how you'd use it.");
    case FeedbackKind::question:
        return QStringLiteral("Any details that help us answer.");
    }
    return {};
}

// Reports one problem at a time, the summary's before the message's; an empty result lets refresh
// show the normal footnote. Lengths are taken after trimming, as send trims too, so trailing
// blanks alone do not bring up the hint. A text exactly at the limit passes, since the comparison
// is strict.
std::optional<QString> FeedbackSheetCopy::lengthHint(const QString &summary, const QString &message)
{
    if (Graphemes::count(summary.trimmed()) > FeedbackDraftRules::maxSummary)
        return QStringLiteral("Summary is too long — keep it under %1 characters.").arg(FeedbackDraftRules::maxSummary);
    if (Graphemes::count(message.trimmed()) > FeedbackDraftRules::maxMessage)
        return QStringLiteral("Message is too long — keep it under %1 characters.").arg(FeedbackDraftRules::maxMessage);
    return std::nullopt;
}

// Goes from the most specific cause to the least. A status code is explained only for an http
// error with a status above 0; an http error with status 0 falls through to the general sentence,
// as do the remaining kinds.
QString FeedbackSheetCopy::failureCopy(const FeedbackClient::SubmitError &error)
{
    using Kind = FeedbackClient::SubmitError::Kind;
    if (error.kind == Kind::notSignedIn)
        return QStringLiteral("You're signed out — sign in to send from the app.");
    if (error.kind == Kind::http && error.status > 0)
        return QStringLiteral("Couldn't send your note. ") + FailureSentence::of(FailureKind::http, error.status);
    return QStringLiteral("Couldn't send your note.");
}

// Auto-exclusive buttons exclude one another only among siblings, so the segments must share one
// parent, as the picker in buildForm provides.
FeedbackKindSegment::FeedbackKindSegment(FeedbackKind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("feedbackKind.") + rawValue(kind));
    setText(FeedbackSheetCopy::kindTitle(kind));
    setAccessibleName(text());
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Measured in DemiBold, the weight used when selected, so the title still fits when a segment goes
// from normal to bold and the hint does not depend on the selection.
QSize FeedbackKindSegment::sizeHint() const
{
    const QFontMetricsF metrics(AppFont::geist(12.5, QFont::DemiBold));
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 12, int(std::ceil(metrics.height())) + 12);
}

void FeedbackKindSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    if (selected) {
        QPainterPath shape;
        // The pill is one pixel shorter than the widget to leave room for its shadow. At a height
        // of 28 the pill covers 0 to 27, and the same shape moved down covers 1 to 28, showing a
        // one-pixel edge below.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), 6, 6);
        painter.fillPath(shape.translated(0, 1), AppColor::hairlineStrong());
        painter.fillPath(shape, AppColor::paper());
    }
    painter.setFont(AppFont::geist(12.5, selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(selected ? AppColor::fg() : AppColor::muted());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// An empty submit function falls back to the shared feedback client and a null clock to the shared
// clock, so a caller can supply its own. The sheet keeps the clock as a plain pointer and does not
// own it; it must outlive any wait started by copyEmail. Sign-in state and support address are
// taken once, and the contents are built to suit them.
FeedbackSheet::FeedbackSheet(bool isSignedIn, std::optional<QString> supportEmail, QWidget *parent, Submit submit,
                             Clock *clock)
    : QDialog(parent)
    , m_isSignedIn(isSignedIn)
    , m_supportEmail(std::move(supportEmail))
    , m_submit(std::move(submit))
    , m_clock(clock ? clock : &Clock::shared())
{
    m_announcer = new Announcer(this); // parent: this
    // Settled before any control exists, so send can call m_submit without testing it.
    if (!m_submit) {
        m_submit = [](FeedbackKind kind, QString title, QString message) {
            return FeedbackClient::shared().submit(kind, std::move(title), std::move(message));
        };
    }
    setObjectName(QStringLiteral("helpSheet"));
    setWindowTitle(QStringLiteral("Help & feedback"));
    setModal(true);
    // The size never follows the contents; whatever does not fit is reached through the scroll
    // area below the header.
    setFixedSize(sheetWidth, sheetHeight);
    setGround(this, AppColor::bgElev());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(22, 16, 22, 16);
    header->setSpacing(12);
    auto *badge = new RoundedPanel(AppColor::accentSoft(), 9, std::nullopt, this);
    badge->setFixedSize(34, 34);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new GlyphIcon(std::nullopt, QStringLiteral("bubble.left.and.text.bubble.right"), 14,
                                         QFont::Medium, AppColor::accent(), badge),
                           0, Qt::AlignCenter);
    header->addWidget(badge);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(QStringLiteral("Help & feedback"), AppFont::geist(16, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("feedbackTitle"), this));
    titles->addWidget(textLabel(QStringLiteral("A real person reads every message."), AppFont::geist(12.5),
                                AppColor::muted(), QStringLiteral("feedbackSubtitle"), this));
    header->addLayout(titles);
    header->addStretch();
    auto *close = new GlyphButton({QStringLiteral("xmark"), 11, AppColor::muted(), AppColor::soft(), 13}, 26, this);
    close->setObjectName(QStringLiteral("feedbackClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    root->addLayout(header);
    auto *rule = new QWidget(this);
    rule->setFixedHeight(1);
    setGround(rule, AppColor::hairline());
    root->addWidget(rule);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("feedbackContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(22);

    // Get in touch.
    auto *touch = new QVBoxLayout;
    touch->setSpacing(10);
    touch->addWidget(sectionLabel(QStringLiteral("Get in touch"), content));
    // Without an address the whole tile is left out. m_tileCopy is created only here, which is why
    // refresh tests it before use.
    if (m_supportEmail) {
        RoundedPanel *email = tile(content);
        email->setObjectName(QStringLiteral("feedbackEmailTile"));
        auto *emailRow = new QHBoxLayout(email);
        emailRow->setContentsMargins(14, 14, 14, 14);
        emailRow->setSpacing(12);
        emailRow->addWidget(tileIcon(QStringLiteral("envelope"), email));
        auto *emailTexts = new QVBoxLayout;
        emailTexts->setSpacing(2);
        emailTexts->addWidget(textLabel(QStringLiteral("Email us"), AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                                        QStringLiteral("feedbackEmailTitle"), email));
        QLabel *address = textLabel(*m_supportEmail, AppFont::geistMono(12), AppColor::fgSoft(),
                                    QStringLiteral("feedbackEmailAddress"), email);
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
        address->setAccessibleName(QStringLiteral("Support email address"));
        emailTexts->addWidget(address);
        emailRow->addLayout(emailTexts);
        emailRow->addStretch();
        m_tileCopy = pill(QStringLiteral("Copy"), false, QStringLiteral("feedbackCopyEmail"), email);
        m_tileCopy->setAccessibleName(QStringLiteral("Copy email address"));
        connect(m_tileCopy, &QAbstractButton::clicked, this, [this] { copyEmail(CopyTarget::tile); });
        emailRow->addWidget(m_tileCopy);
        auto *openMail = pill(QStringLiteral("Open Mail"), false, QStringLiteral("feedbackOpenMail"), email);
        // The link is worked out once and stored in the lambda, which therefore does not need the
        // sheet's state. When no link could be made, the click does nothing.
        connect(openMail, &QAbstractButton::clicked, this, [url = SupportLinks::supportMailtoURL(m_supportEmail)] {
            if (url)
                SupportLinks::open(*url);
        });
        emailRow->addWidget(openMail);
        touch->addWidget(email);
    }
    auto *links = new QHBoxLayout;
    links->setSpacing(10);
    auto *help = new LinkTile(QStringLiteral("book.closed"), QStringLiteral("Help center"),
                              QStringLiteral("Guides and answers"), content);
    help->setObjectName(QStringLiteral("feedbackHelpCenter"));
    connect(help, &QAbstractButton::clicked, this, [] {
        if (const std::optional<QUrl> url = SupportLinks::webURL(SupportLinks::webBase(), QStringLiteral("/help")))
            SupportLinks::open(*url);
    });
    links->addWidget(help);
    auto *diagnostics = new LinkTile(QStringLiteral("waveform.path.ecg"), QStringLiteral("Diagnostics"),
                                     QStringLiteral("What's running on this computer"), content);
    diagnostics->setObjectName(QStringLiteral("feedbackDiagnostics"));
    connect(diagnostics, &QAbstractButton::clicked, this, [] { MainWindowOpener::openDiagnostics(); });
    links->addWidget(diagnostics);
    touch->addLayout(links);
    column->addLayout(touch);

    // Send us a note.
    auto *noteSection = new QVBoxLayout;
    noteSection->setSpacing(10);
    noteSection->addWidget(sectionLabel(QStringLiteral("Send us a note"), content));
    RoundedPanel *note = tile(content);
    note->setObjectName(QStringLiteral("feedbackNoteCard"));
    // The padding on the card's own layout: a stacked layout sets its page over its whole rectangle
    // and leaves its margins unused, so the page sat on the card's border.
    auto *padding = new QVBoxLayout(note);
    padding->setContentsMargins(18, 18, 18, 18);
    // Holds a single notice when signed out, or the form and the thank-you page when signed in; in
    // the second case refresh decides which is shown.
    m_noteStack = new QStackedLayout;
    padding->addLayout(m_noteStack);
    // In this branch the form's controls are never made. refresh stops early when m_form is null,
    // and canSend answers false when m_summary is null.
    if (!m_isSignedIn) {
        auto *notice = new QWidget(note);
        notice->setObjectName(QStringLiteral("feedbackSignedOut"));
        auto *row = new QHBoxLayout(notice);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(12);
        row->addWidget(tileIcon(QStringLiteral("person.crop.circle.badge.questionmark"), notice));
        QLabel *text
            = textLabel(m_supportEmail ? QStringLiteral("Sign in to send from the app — or email us anytime.")
                                       : QStringLiteral("Sign in to send from the app."),
                        AppFont::geist(13), AppColor::fgSoft(), QStringLiteral("feedbackSignedOutText"), notice);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        // Signed out, the window behind the sheet is at sign-in: closing the sheet and bringing the
        // window forward takes the person there, as the tray's "Sign in…" does.
        PlainTextButton *signIn = pill(QStringLiteral("Sign in"), true, QStringLiteral("feedbackSignIn"), notice);
        // The order counts: the sheet is modal and blocks the windows behind it, so it has to
        // close before the main window can take input.
        connect(signIn, &QAbstractButton::clicked, this, [this] {
            reject();
            MainWindowOpener::openMain();
        });
        row->addWidget(signIn, 0, Qt::AlignVCenter);
        m_noteStack->addWidget(notice);
    } else {
        // Both pages are built up front, so setStatus and refresh can use m_sent and m_done
        // whenever m_form exists.
        m_form = buildForm(note);
        m_sent = buildSent(note);
        m_noteStack->addWidget(m_form);
        m_noteStack->addWidget(m_sent);
    }
    noteSection->addWidget(note);
    column->addLayout(noteSection);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("feedbackScroll"));
    scroll->setAccessibleName(QStringLiteral("Help & feedback"));
    ScrollAreaAccess::holdControls(*scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is why the horizontal bar can be switched
    // off; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    // Watches the viewport and not the sheet, since it is the viewport's resize that can move the
    // failure banner out of view. m_scroll is already set by now, and eventFilter depends on that.
    scroll->viewport()->installEventFilter(this);

    // Works while focus is anywhere inside the sheet, including the message editor, where a plain
    // Return starts a new line.
    auto *sendShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    sendShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The sent status has to be ruled out here because canSend does not do it. The typed text
    // stays in the hidden form after a successful send, so without this test the shortcut would
    // submit the same note again.
    connect(sendShortcut, &QShortcut::activated, this, [this] {
        if (m_isSignedIn && m_status != Status::sent && canSend())
            send();
    });
    // Fills in the placeholders, footnote and visibility that the builders leave blank; edits
    // trigger later refreshes, but nothing has been edited yet.
    refresh();
}

// Creates the controls and leaves their changing parts to refresh: several labels start empty and
// the failure banner is not hidden here. The caller stores the result in m_form, and until then
// refresh returns before touching any of these controls.
QWidget *FeedbackSheet::buildForm(QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(QStringLiteral("feedbackForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *picker = new RoundedPanel(AppColor::softer(), 8, std::nullopt, form);
    picker->setObjectName(QStringLiteral("feedbackKindPicker"));
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    // The order of this list is the order on screen. The check set here matches m_kind, and
    // refresh keeps it so.
    for (FeedbackKind kind : {FeedbackKind::bug, FeedbackKind::feature, FeedbackKind::question}) {
        auto *segment = new FeedbackKindSegment(kind, picker);
        segment->setChecked(kind == m_kind);
        // Connected to clicked, which a programmatic setChecked does not emit, so refresh can set
        // the checks without calling setKind again.
        connect(segment, &QAbstractButton::clicked, this, [this, kind] { setKind(kind); });
        m_segments << segment;
        // Equal stretch shares the picker's width among the segments whatever the length of their
        // titles.
        segments->addWidget(segment, 1);
    }
    column->addWidget(picker);

    const auto fieldLabel = [form](const QString &text) {
        return textLabel(text, AppFont::geist(12, QFont::Medium), AppColor::fgSoft(),
                         QStringLiteral("feedbackFieldLabel"), form);
    };
    column->addWidget(fieldLabel(QStringLiteral("Summary")));
    m_summary = new QLineEdit(form);
    m_summary->setObjectName(QStringLiteral("feedbackSummary"));
    m_summary->setAccessibleName(QStringLiteral("Summary"));
    m_summary->setFont(AppFont::geist(13));
    m_summary->setTextMargins(11, 9, 11, 9);
    connect(m_summary, &QLineEdit::textChanged, this, &FeedbackSheet::refresh);
    column->addWidget(m_summary);

    column->addWidget(fieldLabel(QStringLiteral("Message")));
    auto *messageBox = new QWidget(form);
    auto *messageStack = new QStackedLayout(messageBox);
    // Shows both pages at once, laying the placeholder label over the editor; the default mode
    // would hide one of them.
    messageStack->setStackingMode(QStackedLayout::StackAll);
    m_message = new QPlainTextEdit(messageBox);
    m_message->setObjectName(QStringLiteral("feedbackMessage"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setFont(AppFont::geist(13));
    m_message->setMinimumHeight(130);
    m_message->setMaximumHeight(220);
    // Tab leaves the editor for the next control, so a keyboard user is not held in it; the price
    // is that a tab character cannot be typed.
    m_message->setTabChangesFocus(true);
    connect(m_message, &QPlainTextEdit::textChanged, this, &FeedbackSheet::refresh);
    m_messagePlaceholder = textLabel(QString(), AppFont::geist(13), AppColor::muted2(),
                                     QStringLiteral("feedbackMessagePlaceholder"), messageBox);
    // The label covers the editor, so clicks must pass through it to place the cursor.
    m_messagePlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_messagePlaceholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_messagePlaceholder->setContentsMargins(12, 9, 12, 9);
    messageStack->addWidget(m_message);
    messageStack->addWidget(m_messagePlaceholder);
    // With all pages shown the current one, here the editor added first, is on top; its filled
    // background would cover the label unless the label is raised.
    m_messagePlaceholder->raise();
    column->addWidget(messageBox);

    m_failureBanner = new RoundedPanel(AppColor::dangerBg(), 8, std::nullopt, form);
    m_failureBanner->setObjectName(QStringLiteral("feedbackFailure"));
    auto *banner = new QVBoxLayout(m_failureBanner);
    banner->setContentsMargins(12, 12, 12, 12);
    banner->setSpacing(8);
    auto *bannerTop = new QHBoxLayout;
    bannerTop->setSpacing(8);
    bannerTop->addWidget(new GlyphIcon(std::nullopt, QStringLiteral("exclamationmark.circle.fill"), 12, QFont::Normal,
                                       AppColor::dangerFg(), m_failureBanner),
                         0, Qt::AlignTop);
    // Starts empty and takes m_failureText at each refresh. It wraps because the sentence may
    // include an explanation of the status.
    m_failureLabel = textLabel(QString(), AppFont::geist(12.5, QFont::Medium), AppColor::dangerFg(),
                               QStringLiteral("feedbackFailureText"), m_failureBanner);
    m_failureLabel->setWordWrap(true);
    bannerTop->addWidget(m_failureLabel, 1);
    banner->addLayout(bannerTop);
    // Offers the address where the failure is read, so nobody has to scroll back to the tile. Its
    // Copy button has its own target, so just the button pressed changes to "Copied".
    if (m_supportEmail) {
        auto *bannerBottom = new QHBoxLayout;
        bannerBottom->setSpacing(8);
        QLabel *fallback = textLabel(QStringLiteral("You can also email us at ") + *m_supportEmail, AppFont::geist(12),
                                     AppColor::fgSoft(), QStringLiteral("feedbackFailureEmail"), m_failureBanner);
        fallback->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fallback->setAccessibleName(QStringLiteral("Support email address"));
        bannerBottom->addWidget(fallback, 1);
        m_failureCopy = pill(QStringLiteral("Copy"), false, QStringLiteral("feedbackFailureCopy"), m_failureBanner);
        m_failureCopy->setAccessibleName(QStringLiteral("Copy email address"));
        connect(m_failureCopy, &QAbstractButton::clicked, this, [this] { copyEmail(CopyTarget::failure); });
        bannerBottom->addWidget(m_failureCopy);
        banner->addLayout(bannerBottom);
    }
    column->addWidget(m_failureBanner);

    auto *sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(0, 2, 0, 0);
    sendRow->setSpacing(12);
    m_footnote = textLabel(QString(), AppFont::geist(11), AppColor::muted2(), QStringLiteral("feedbackFootnote"), form);
    m_footnote->setWordWrap(true);
    sendRow->addWidget(m_footnote, 1);
    m_send = pill(QStringLiteral("Send"), true, QStringLiteral("feedbackSend"), form);
    // In a dialog, Return presses an auto-default button; turning that off keeps Return in the
    // summary field from sending an unfinished note.
    m_send->setAutoDefault(false);
    connect(m_send, &QAbstractButton::clicked, this, &FeedbackSheet::send);
    sendRow->addWidget(m_send);
    column->addLayout(sendRow);
    return form;
}

// Built before anything is sent and kept behind the form. Its Done button becomes the dialog's
// default only once refresh sees the sent status.
QWidget *FeedbackSheet::buildSent(QWidget *parent)
{
    auto *sent = new QWidget(parent);
    sent->setObjectName(QStringLiteral("feedbackSent"));
    auto *column = new QVBoxLayout(sent);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    auto *circle = new RoundedPanel(AppColor::positiveBg(), 24, std::nullopt, sent);
    circle->setFixedSize(48, 48);
    auto *circleLayout = new QHBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("checkmark"), 20, QFont::DemiBold, AppColor::positiveFg(), circle),
        0, Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("Thanks — it's on its way."), AppFont::geist(15, QFont::DemiBold),
                                AppColor::fg(), QStringLiteral("feedbackSentTitle"), sent),
                      0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("We'll follow up by email if we need anything."), AppFont::geist(12.5),
                                AppColor::muted(), QStringLiteral("feedbackSentDetail"), sent),
                      0, Qt::AlignHCenter);
    m_done = pill(QStringLiteral("Done"), true, QStringLiteral("feedbackDone"), sent);
    // Focus lands on this button after a send, so its description repeats the two labels above for
    // a screen reader. Keep the wording in step with theirs.
    m_done->setAccessibleDescription(
        QStringLiteral("Thanks — it's on its way. We'll follow up by email if we need anything."));
    // Finishes the dialog as accepted, whereas the close button and "Sign in" reject it.
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    column->addSpacing(6);
    column->addWidget(m_done, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    return sent;
}

// Tells whether the text may be submitted now. A null m_summary means the signed-out layout. The
// sent status is not covered, so callers for whom it matters test it themselves.
bool FeedbackSheet::canSend() const
{
    if (m_status == Status::submitting || !m_summary)
        return false;
    return FeedbackDraftRules::canSubmit(m_summary->text(), m_message->toPlainText());
}

// The refresh changes both placeholders along with the kind; text already typed is kept.
void FeedbackSheet::setKind(FeedbackKind kind)
{
    m_kind = kind;
    refresh();
}

// Status changes come through here so that focus, texts and scrolling move with them. The failure
// text is replaced on each call: going from failed to submitting clears the old sentence, and a
// second failure brings its own. With no focused widget isAncestorOf is given null and answers
// false, so no focus is moved and nothing is announced.
void FeedbackSheet::setStatus(Status status, const QString &failure)
{
    // The fields are disabled while the note goes and the form is gone once sent: a focus in it would be
    // thrown to the sheet's first control. It waits on Send, then goes to Done, read with the thanks.
    const bool fromForm = m_form && m_form->isAncestorOf(QApplication::focusWidget());
    // Has to come before refresh, which disables the fields and would cost the focused one its
    // focus.
    if (fromForm && status == Status::submitting)
        m_send->setFocus(Qt::OtherFocusReason);
    m_status = status;
    m_failureText = failure;
    refresh();
    // Comes after refresh, which has by then put the page holding Done on show. Focus was on Send,
    // still inside the form, so fromForm is true here for someone who stayed on it during the
    // send.
    if (fromForm && status == Status::sent)
        m_done->setFocus(Qt::OtherFocusReason);
    if (fromForm && status == Status::failed)
        m_announcer->announce(failure);
    if (status == Status::failed) {
        // The form is taller than the sheet: a failure under the fold would leave the form looking untouched.
        m_revealPending = true;
        // When the sheet is hidden the pending flag simply stays set, and showEvent picks it up.
        if (isVisible())
            QTimer::singleShot(0, this, &FeedbackSheet::revealFailure);
    }
}

void FeedbackSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued: the sheet's layout settles after the show.
    if (m_revealPending)
        QTimer::singleShot(0, this, &FeedbackSheet::revealFailure);
}

// Only observes: the event goes on to the base class whatever happens here, so the viewport still
// handles its own resize.
bool FeedbackSheet::eventFilter(QObject *watched, QEvent *event)
{
    // A sheet laid out again scrolls back: the failure is brought into view again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_status == Status::failed) {
        // Set again because an earlier reveal cleared it; without it the queued call would return
        // at once.
        m_revealPending = true;
        QTimer::singleShot(0, this, &FeedbackSheet::revealFailure);
    }
    return QDialog::eventFilter(watched, event);
}

// Several of these calls can be queued, for instance by a resize right after a failure. The first
// to run clears the flag and the others return. If the person has pressed Send again meanwhile,
// the status is no longer failed and the view is left where it is.
void FeedbackSheet::revealFailure()
{
    if (!m_revealPending || m_status != Status::failed || !isVisible())
        return;
    m_revealPending = false;
    // The banner has only just become visible; applying the pending layout now gives it its real
    // position before anything scrolls to it.
    if (QLayout *layout = m_scroll->widget()->layout())
        layout->activate();
    // The order sets the priority: Send is brought in first, then the banner. If both fit they
    // both end up in view; if not, the later call wins and the failure text is what shows.
    m_scroll->ensureWidgetVisible(m_send, 0, 18);
    m_scroll->ensureWidgetVisible(m_failureBanner, 0, 12);
}

// Rewrites the whole view from the current state, so it can be called after any change and in any
// number. It changes neither the status nor the field texts, so the textChanged connections do not
// lead back into it from here.
void FeedbackSheet::refresh()
{
    if (m_tileCopy)
        m_tileCopy->setText(m_copiedTarget == CopyTarget::tile ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    // Signed out, the Copy label on the email tile is all there is to bring up to date.
    if (!m_form)
        return;
    const bool submitting = m_status == Status::submitting;
    for (FeedbackKindSegment *segment : std::as_const(m_segments)) {
        // Qt refuses to uncheck the checked member of an exclusive set, so a false for the old
        // segment may have no effect; checking the new one is what unchecks it.
        segment->setChecked(segment->kind() == m_kind);
        segment->setEnabled(!submitting);
    }
    m_summary->setPlaceholderText(FeedbackSheetCopy::summaryPlaceholder(m_kind));
    m_summary->setEnabled(!submitting);
    m_message->setEnabled(!submitting);
    const QString message = m_message->toPlainText();
    m_messagePlaceholder->setText(FeedbackSheetCopy::messagePlaceholder(m_kind));
    m_messagePlaceholder->setVisible(message.isEmpty());
    // The border turns red on the raw length at once; the hint waits for the trimmed one.
    const auto rgba = [](const QColor &colour) {
        // Writes alpha on the 0 to 255 scale that Qt style sheets accept: the danger colour at 0.6
        // becomes 153.
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.alpha());
    };
    const auto border = [&](bool over) {
        QColor danger = AppColor::dangerFg();
        danger.setAlphaF(0.6f);
        return QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px; color: %3;")
            .arg(rgba(AppColor::soft()), rgba(over ? danger : AppColor::hairlineStrong()), rgba(AppColor::fg()));
    };
    // Uses the untrimmed count: a summary exactly at the limit plus one trailing space turns the
    // border red, while lengthHint, which trims, still returns nothing.
    m_summary->setStyleSheet(QStringLiteral("QLineEdit { ")
                             + border(Graphemes::count(m_summary->text()) > FeedbackDraftRules::maxSummary) + u'}');
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { ")
                             + border(Graphemes::count(message) > FeedbackDraftRules::maxMessage) + u'}');
    // Mirrors the border decision as a readable property; the style sheets set above do not select
    // on it.
    m_summary->setProperty("over", Graphemes::count(m_summary->text()) > FeedbackDraftRules::maxSummary);
    m_message->setProperty("over", Graphemes::count(message) > FeedbackDraftRules::maxMessage);
    m_failureBanner->setVisible(m_status == Status::failed);
    m_failureLabel->setText(m_failureText);
    const std::optional<QString> hint = FeedbackSheetCopy::lengthHint(m_summary->text(), message);
    // The hint takes the footnote's place and does not add a line, so the row keeps to one label.
    m_footnote->setText(hint.value_or(FeedbackSheetCopy::footnote));
    // Changes one role in a copy of the label's palette, leaving its other colours as they were.
    QPalette footnotePalette = m_footnote->palette();
    footnotePalette.setColor(QPalette::WindowText, hint ? AppColor::dangerFg() : AppColor::muted2());
    m_footnote->setPalette(footnotePalette);
    m_send->setText(submitting ? QStringLiteral("Sending…") : QStringLiteral("Send"));
    // Enabled while it sends (a second press does nothing): disabled, it would throw the focus to Close.
    m_send->setEnabled(canSend() || submitting);
    if (m_failureCopy)
        m_failureCopy->setText(m_copiedTarget == CopyTarget::failure ? QStringLiteral("Copied")
                                                                     : QStringLiteral("Copy"));
    // From here on the pages are arranged: one gets a normal size policy and the other is ignored,
    // then the stack switches.
    const bool sent = m_status == Status::sent;
    // The stack measures only the page shown: the short thank-you must not keep the form's height.
    m_form->setSizePolicy(sent ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                          sent ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    // The stack's size hint is the largest of its pages' hints, and a page with an Ignored policy
    // counts as zero. Both policies are set on each refresh, so the pages swap roles whichever way
    // the status moves.
    m_sent->setSizePolicy(sent ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                          sent ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_noteStack->setCurrentWidget(sent ? m_sent : m_form);
    // Return is Done once the note is sent, and nothing before.
    m_done->setDefault(sent);
}

// Reached from the button and the shortcut. It tests the status itself because Send stays enabled
// during a submission, and it checks the trimmed text, which is exactly what will be sent. The
// fields must exist, so this is for the signed-in layout only.
void FeedbackSheet::send()
{
    const QString title = m_summary->text().trimmed();
    const QString message = m_message->toPlainText().trimmed();
    if (m_status == Status::submitting || !FeedbackDraftRules::canSubmit(title, message))
        return;
    // Set before the coroutine starts, because a QCoro task runs at once up to its first
    // suspension. A submission that failed immediately would set failed first, and submitting
    // would then overwrite it for good.
    setStatus(Status::submitting);
    // The coroutine gets its own copies of the function, kind and texts, so it needs nothing from
    // the sheet while the request is under way.
    detach(runSend(QPointer<FeedbackSheet>(this), m_submit, m_kind, title, message), "FeedbackSheet.send");
}

// The parameters are taken by value so they live in the coroutine's frame; references to send's
// locals would dangle after the first suspension.
QCoro::Task<void> FeedbackSheet::runSend(QPointer<FeedbackSheet> self, Submit submit, FeedbackKind kind, QString title,
                                         QString message)
{
    // Holds the outcome until after the try block, so setStatus runs outside the handlers and an
    // exception from it is not mistaken for a failed submission.
    std::optional<QString> failure;
    try {
        co_await submit(kind, std::move(title), std::move(message));
    } catch (const FeedbackClient::SubmitError &error) {
        failure = FeedbackSheetCopy::failureCopy(error);
    } catch (...) {
        // Anything other than a SubmitError gets the general sentence; without this handler the
        // sheet would stay on "Sending…".
        failure = QStringLiteral("Couldn't send your note.");
    }
    // Null when the sheet was destroyed during the request. The outcome is then dropped, though
    // the note may well have been delivered.
    if (!self)
        co_return;
    if (failure)
        self->setStatus(Status::failed, *failure);
    else
        self->setStatus(Status::sent);
}

// Serves both Copy buttons, with target saying which one was pressed. Without an address the
// clipboard is left untouched.
void FeedbackSheet::copyEmail(CopyTarget target)
{
    if (!m_supportEmail)
        return;
    QApplication::clipboard()->setText(*m_supportEmail);
    // There is one target for both buttons, so copying from the banner turns the tile's label back
    // to "Copy" at the next refresh.
    m_copiedTarget = target;
    refresh();
    detach(endCopied(QPointer<FeedbackSheet>(this), m_clock, target), "FeedbackSheet.copied");
}

// Ends the "Copied" label after a pause, provided it still belongs to this button. If the tile is
// pressed and then, within the pause, the banner's button, the tile's wait ends first, finds the
// other target and leaves it alone; the banner's own wait resets it later.
QCoro::Task<void> FeedbackSheet::endCopied(QPointer<FeedbackSheet> self, Clock *clock, CopyTarget target)
{
    co_await clock->sleep(copiedFor);
    // The sheet may have gone during the sleep, so self is tested before any member is read.
    if (!self || self->m_copiedTarget != target)
        co_return;
    self->m_copiedTarget.reset();
    self->refresh();
}

} // namespace quillstead
