/*
 * Shows one drafted reply as a card: who wrote, what they said, the draft, and a row of buttons
 * that report back through callbacks. The payload is the last state handed in by the owner, while
 * the draft text and the part texts are working copies that edits change first. State changes are
 * written to members, then the matching rebuild or refresh call redraws from them. The inbound and
 * draft areas are replaced inside fixed slots, but the action buttons are built once and only
 * updated. Slow work runs in detached coroutines that hold the card weakly, so the card may be
 * destroyed while they wait.
 */
#include "app/Main/Catchup/CatchupReplyCard.h"

#include "app/Main/Catchup/CatchupContextBubbles.h"
#include "app/Main/Catchup/CatchupIcons.h"
#include "app/Main/Catchup/CatchupWidgetKit.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/TintedPill.h"
#include "core/Actions/Mail/MailThreadClient.h"
#include "core/Chat/Catchup/CatchupSummary.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/MailThreadView.h"
#include "ui/RoleAccessible.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolTextButton.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace quillstead {

namespace {

// A capsule button; fill and text colour as the row asks.
QPushButton *pill(const QString &text, const QString &name, const QColor &fill, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent); // parent: the card
    button->setObjectName(name);
    // The visible text doubles as the accessible name, so a caller that passes an empty text has
    // to set a name itself, as buildActionRow does for the regenerate button.
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFont::geist(12, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                         " padding: 7px 12px; }")
                              .arg(TintedPill::css(fill), TintedPill::css(colour)));
    return button;
}

// Setting a style sheet replaces the previous one whole, so the full rule is written again with
// the new colours. The radius and padding have to match those in pill, or a button would change
// shape when its colour changes.
void restyle(QPushButton *button, const QColor &fill, const QColor &colour)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                         " padding: 7px 12px; }")
                              .arg(TintedPill::css(fill), TintedPill::css(colour)));
}

// Serves both the single draft (60 to 220 high) and each text of a multi-part reply (34 to 120
// high). Only the bounds and the look are set here; the callers connect textChanged themselves.
QPlainTextEdit *editor(const QString &text, const QString &name, const QString &accessible, int minHeight,
                       int maxHeight, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(text, parent); // parent: the block
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setFont(AppFont::geist(13));
    edit->setFrameShape(QFrame::NoFrame);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    edit->setMinimumHeight(minHeight);
    edit->setMaximumHeight(maxHeight);
    return edit;
}

// Keeps an editor as tall as its text within its bounds: a text edit otherwise takes its largest height,
// and a one-line text sat in a box three times its size.
void fitToText(QPlainTextEdit *edit)
{
    const auto fit = [edit] {
        // The layout of a plain text edit reports its document height in lines, not pixels, so the
        // pixel height is summed block by block. A wrapped paragraph is one block whose rectangle
        // covers all its lines.
        qreal lines = 0;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            lines += edit->document()->documentLayout()->blockBoundingRect(block).height();
        const QMargins margins = edit->contentsMargins();
        // The document margin counts twice, above and below the text, and the sum is rounded up so
        // the last line is not cut. With 17 of text, a document margin of 4 and no frame or
        // contents margins this gives 25, which the part editor's minimum then raises to 34.
        const int height = int(std::ceil(lines + 2 * edit->document()->documentMargin())) + margins.top()
            + margins.bottom() + 2 * edit->frameWidth();
        edit->setFixedHeight(std::clamp(height, edit->minimumHeight(), edit->maximumHeight()));
    };
    QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, edit, fit);
    fit();
}

// An option that is not the active one: the whole rounded row takes the tap.
class OptionRow final : public RoundedPanel
{
public:
    // An empty onTap makes the row inert: optionsBlock passes one for the active option, whose
    // content is the live draft with its own controls.
    OptionRow(bool active, std::function<void()> onTap, QWidget *parent)
        : RoundedPanel(active ? QColor(Qt::white) : AppColor::soft(), 10,
                       active ? AppColor::accent() : AppColor::hairlineStrong(), parent)
        , m_onTap(std::move(onTap))
    {
        // Only a row that can be tapped joins the tab order and shows the hand, so keyboard users
        // do not stop on a row that does nothing.
        if (m_onTap) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
        RoleAccessible::readAsChoice(*this, active);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Space, Return and Enter stand in for a click once the row has focus. A handled key
        // returns before the base class, while other keys, and every key on an inert row, go on to
        // it.
        if (m_onTap
            && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            m_onTap();
            return;
        }
        RoundedPanel::keyPressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to land inside the row, so pressing, dragging off and letting go selects
        // nothing. The base handler runs after the tap, which means the callback must not delete
        // the row on the spot.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
        RoundedPanel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The option's radio mark: a ring, filled in the middle when selected.
class RadioMark final : public QWidget
{
public:
    RadioMark(bool selected, QWidget *parent)
        : QWidget(parent)
        , m_selected(selected)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_selected ? AppColor::accent() : AppColor::hairlineStrong(), 1.5));
        painter.setBrush(Qt::white);
        // The pen is 1.5 wide and straddles the outline, so the ring is inset by half of that:
        // 0.75 + 14.5 + 0.75 = 16, which fills the widget without clipping.
        painter.drawEllipse(QRectF(0.75, 0.75, 14.5, 14.5));
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColor::accent());
            // Centred in the same box: 3.5 + 9 + 3.5 = 16. This leaves a white band between the
            // dot and the ring.
            painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        }
    }

private:
    bool m_selected;
};

// Runs a yes-or-no operation and passes its result to done on the card. The parameters are taken
// by value because the coroutine outlives the call that started it; references to the caller's
// locals would dangle after the first suspension.
QCoro::Task<void> awaitFlag(QPointer<CatchupReplyCard> card, std::function<QCoro::Task<bool>()> operation,
                            std::function<void(CatchupReplyCard &, bool)> done)
{
    // Starts as false so that an operation that throws a std::exception is reported as a failure.
    // Without the catch, done would be skipped and the card would keep its in-flight flag.
    bool ok = false;
    try {
        ok = co_await operation();
    } catch (const std::exception &) {
    }
    // The card may have been destroyed during the wait. The QPointer is then null and the result
    // is dropped, so done can rely on a live card.
    if (card)
        done(*card, ok);
}

// The timed counterpart of awaitFlag, with the same by-value parameters and the same check that
// the card still exists. It has no result to report, so then receives only the card.
QCoro::Task<void> afterPause(QPointer<CatchupReplyCard> card, std::chrono::milliseconds pause,
                             std::function<void(CatchupReplyCard &)> then)
{
    co_await Clock::shared().sleep(pause);
    if (card)
        then(*card);
}

} // namespace

CatchupReplyCard::CatchupReplyCard(QString messageId, CatchupDraftPayload payload, bool sendable, Callbacks callbacks,
                                   std::optional<CatchupContextRegistry::Loader> loadEarlier, QWidget *parent)
    : QFrame(parent)
    , m_messageId(std::move(messageId))
    , m_payload(std::move(payload))
    , m_sendable(sendable)
    , m_callbacks(std::move(callbacks))
    , m_loadEarlier(std::move(loadEarlier))
{
    setObjectName(QStringLiteral("catchupReplyCard"));
    setAccessibleName(QStringLiteral("Reply to ") + m_payload.sender);
    // Edits go to these working copies and leave m_payload alone, which is what lets cancelEdit go
    // back to the owner's text. A payload without parts gives an empty list.
    m_draftText = m_payload.draft();
    m_partTexts = m_payload.draftParts.value_or(QStringList());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    buildTopRow(column);
    m_inbound = new QWidget(this);
    m_inbound->setObjectName(QStringLiteral("catchupCardInbound"));
    // A layout constructed with a widget installs itself on it, so the pointer need not be kept;
    // later code reaches it through layout().
    new QVBoxLayout(m_inbound);
    m_inbound->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_inbound);
    // The slot holds the draft's place in the column. rebuildDraft swaps what is inside it, so a
    // new block lands between the inbound message and the error lines instead of at the bottom of
    // the card.
    m_draftSlot = new QWidget(this);
    m_draftSlot->setObjectName(QStringLiteral("catchupCardDraftBlock"));
    new QVBoxLayout(m_draftSlot);
    m_draftSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_draftSlot);
    // Both error lines exist from the start, and refreshActions decides from the two failure flags
    // whether they show.
    m_regenError = styledLabel(regenerateFailedText, AppFont::geist(12), AppColor::dangerFg(), this, true);
    m_regenError->setObjectName(QStringLiteral("catchupCardRegenError"));
    column->addWidget(m_regenError);
    m_dismissError = styledLabel(dismissFailedText, AppFont::geist(12), AppColor::dangerFg(), this, true);
    m_dismissError->setObjectName(QStringLiteral("catchupCardDismissError"));
    column->addWidget(m_dismissError);
    buildActionRow(column);

    auto *shadow = new QGraphicsDropShadowEffect(this); // parent: this
    // An alpha of 6 out of 255 is a little over 2 percent, so the shadow is barely there. A widget
    // holds one graphics effect at a time, so setting another on the card would replace this one.
    shadow->setColor(QColor(0, 0, 0, 6));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
    // Has to come last: the refresh functions use the slots, labels and buttons without checking
    // them for null.
    refresh();
}

// Picks out what is needed to fetch the original mail thread. An empty result means there is
// nothing to fetch, and quoteBlock then leaves out the thread toggle altogether.
std::optional<CatchupReplyCard::MailThreadTarget> CatchupReplyCard::mailThreadTarget(const CatchupDraftPayload &payload)
{
    if (!payload.replyTarget)
        return std::nullopt;
    const CatchupReplyTarget &target = *payload.replyTarget;
    MailThreadTarget result;
    std::optional<QString> threadId;
    // Only "outlook" uses the conversation id. Every other provider value takes the Gmail thread
    // id and leaves result.provider at its default.
    if (target.mailProvider == QStringLiteral("outlook")) {
        result.provider = MailThreadProvider::outlook;
        threadId = target.outlookConversationId;
    } else {
        threadId = target.gmailThreadId;
    }
    // A missing id and an empty one are treated alike, since neither can name a thread.
    if (!threadId || threadId->isEmpty())
        return std::nullopt;
    result.threadId = *threadId;
    result.account = target.account;
    return result;
}

// Requires the parts callback as well as two or more parts, which is why commitEdit can call
// onEditDraftParts without checking it. The count comes from the payload, not from m_partTexts:
// removing one of two texts during an edit leaves the card in multi-part mode until a new payload
// says otherwise.
bool CatchupReplyCard::isMultiPart() const
{
    return m_callbacks.onEditDraftParts && m_payload.draftParts && m_payload.draftParts->size() >= 2;
}

// sentParts counts from the front of the list, so with 2 sent, indexes 0 and 1 are sent and index
// 2 is not. This only works while sent texts stay in front, which movePartUp and removePart ensure
// by refusing to touch them.
bool CatchupReplyCard::partSent(qsizetype index) const
{
    return index < m_payload.sentParts.value_or(0);
}

// Picking another option swaps the draft, which would collide with text being typed or a rewrite
// still on its way.
bool CatchupReplyCard::optionsLocked() const
{
    return m_editing || m_regenInFlight || m_isRewriting;
}

bool CatchupReplyCard::draftChanging() const
{
    // The text on screen is about to be replaced (a spoken change is being heard or applied, or a
    // new wording is on its way): sending it now would send the old draft.
    return m_regenInFlight || m_isListening || m_isRewriting;
}

// Puts the state of the action row in one place for refreshActions and send. A multi-part reply is
// judged as one text, so "Hi" and "See you" are passed as two lines of a single string.
EditCommit::ActionRow CatchupReplyCard::row() const
{
    return EditCommit::actionRow(m_editing, isMultiPart() ? m_partTexts.join(QLatin1Char('\n')) : m_draftText);
}

void CatchupReplyCard::setPayload(const CatchupDraftPayload &payload, bool sendable)
{
    // Nothing changed, so the widgets stay as they are. A rebuild would drop a text selection or
    // the cursor in an open editor for no gain.
    if (payload == m_payload && sendable == m_sendable)
        return;
    const CatchupDraftPayload old = std::exchange(m_payload, payload);
    m_sendable = sendable;
    // An open edit wins over incoming text; the new draft is still stored in m_payload, where
    // cancelEdit finds it. Outside an edit, old and new payload are compared with each other and
    // not with m_draftText, so a payload that differs only in, say, its time leaves a locally
    // changed draft in place.
    if (!m_editing && old.draft() != m_payload.draft())
        m_draftText = m_payload.draft();
    if (!m_editing && old.draftParts != m_payload.draftParts)
        m_partTexts = m_payload.draftParts.value_or(QStringList());
    // The failure belonged to the option that was chosen then, so its message goes once another
    // option is selected.
    if (old.selectedOption != m_payload.selectedOption)
        m_regenFailed = false;
    setAccessibleName(QStringLiteral("Reply to ") + m_payload.sender);
    refresh();
}

// Voice state touches only the draft block and the buttons. The inbound part is left alone, so an
// open mail thread is not rebuilt each time listening starts or stops.
void CatchupReplyCard::setVoiceState(bool listening, bool rewriting)
{
    if (listening == m_isListening && rewriting == m_isRewriting)
        return;
    m_isListening = listening;
    m_isRewriting = rewriting;
    rebuildDraft();
    refreshActions();
}

// Redraws everything that depends on the payload. During an edit the editor is made anew too,
// filled from the working copy, so typed text survives.
void CatchupReplyCard::refresh()
{
    refreshTopRow();
    rebuildInbound();
    rebuildDraft();
    refreshActions();
    // The flagged outline follows the draft's group, not its tag.
    const QColor outline = m_payload.group == QLatin1String("flagged") ? AppColor::faded(AppColor::accent(), 0.35)
                                                                       : AppColor::hairline();
    // The selector names this one object. A bare QFrame rule would also reach the children, and
    // since QLabel is a QFrame, each label would get its own border.
    setStyleSheet(
        QStringLiteral("QFrame#catchupReplyCard { background: white; border: 1px solid %1; border-radius: 14px; }")
            .arg(TintedPill::css(outline)));
}

// ---------------------------------------------------------------- top row and inbound

void CatchupReplyCard::buildTopRow(QVBoxLayout *column)
{
    // Lays out empty labels only; refreshTopRow fills them from the payload, on first show and on
    // each later change.
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // A fixed 26 by 26 holder lets the swatch be replaced without the rest of the row moving.
    m_swatchSlot = new QWidget(this);
    m_swatchSlot->setFixedSize(26, 26);
    top->addWidget(m_swatchSlot, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(1);
    m_sender = styledLabel(QString(), AppFont::geist(13, QFont::DemiBold), AppColor::fg(), this);
    m_sender->setObjectName(QStringLiteral("catchupCardSender"));
    m_handle = styledLabel(QString(), AppFont::geist(11), AppColor::muted(), this);
    m_handle->setObjectName(QStringLiteral("catchupCardHandle"));
    who->addWidget(m_sender);
    who->addWidget(m_handle);
    top->addLayout(who);
    top->addStretch(1);
    auto *tagColumn = new QVBoxLayout;
    tagColumn->setSpacing(4);
    m_tag = styledLabel(QString(), AppFont::geist(10, QFont::DemiBold), AppColor::muted(), this);
    m_tag->setObjectName(QStringLiteral("catchupCardTag"));
    m_time = styledLabel(QString(), AppFont::geistMono(10), AppColor::muted2(), this);
    m_time->setObjectName(QStringLiteral("catchupCardTime"));
    tagColumn->addWidget(m_tag, 0, Qt::AlignRight);
    tagColumn->addWidget(m_time, 0, Qt::AlignRight);
    top->addLayout(tagColumn);
    column->addLayout(top);
}

void CatchupReplyCard::refreshTopRow()
{
    auto *swatch = m_swatchSlot->findChild<ChannelSwatch *>();
    // Compares resolved channels, not the raw text. Going from "calendar" to an unknown channel
    // keeps the same swatch, because both draw as mail.
    if (!swatch || swatch->channel() != ChannelSwatch::resolvedChannel(m_payload.channel)) {
        // Deleting null is harmless, so the first call needs no extra branch. The old swatch goes
        // at once, which leaves one for findChild to find next time.
        delete swatch;
        swatch = new ChannelSwatch(m_payload.channel, 26, m_swatchSlot);
        // A child created after its parent is already on screen stays hidden until it is shown
        // explicitly.
        swatch->show();
    }
    m_sender->setText(m_payload.sender);
    m_handle->setText(m_payload.handle);
    // A hidden label takes no room in the layout, so without a handle the sender does not sit
    // above a blank line.
    m_handle->setVisible(!m_payload.handle.isEmpty());
    // The neutral pair is the fallback: tag kinds other than "lead" and "warn" keep it.
    QColor fill = AppColor::softer(), text = AppColor::muted();
    if (m_payload.tagKind == QLatin1String("lead")) {
        fill = AppColor::faded(AppColor::accent(), 0.15);
        text = AppColor::accentInk();
    } else if (m_payload.tagKind == QLatin1String("warn")) {
        fill = AppColor::badgeWaitBg();
        text = AppColor::badgeWaitFg();
    }
    m_tag->setText(m_payload.tagLabel);
    m_tag->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 3px 8px; }")
                             .arg(TintedPill::css(fill), TintedPill::css(text)));
    m_time->setText(m_payload.time);
    m_time->setVisible(!m_payload.time.isEmpty());
}

// Shows the inbound message either as bubbles or as a quote block, and retires one before making
// the other so both are not in the slot together. The bubbles are updated in place, while the
// quote is built anew on each call.
void CatchupReplyCard::rebuildInbound()
{
    if (m_payload.showsBubbles()) {
        if (m_quote) {
            retireWidget(m_quote);
            m_quote = nullptr;
        }
        if (m_bubbles) {
            m_bubbles->setPayload(m_payload);
        } else {
            // The loader for earlier messages is passed only here; later payloads reach the
            // existing widget through setPayload.
            m_bubbles = new CatchupContextBubbles(m_payload, m_loadEarlier, m_inbound);
            m_inbound->layout()->addWidget(m_bubbles);
        }
        return;
    }
    if (m_bubbles) {
        retireWidget(m_bubbles);
        m_bubbles = nullptr;
    }
    if (m_quote) {
        // This may be running inside the click of the thread toggle, which lives in the quote
        // being replaced. A plain delete here would destroy the button in the middle of its own
        // signal.
        retireWidget(m_quote);
    }
    m_quote = quoteBlock();
    m_inbound->layout()->addWidget(m_quote);
}

// Builds the summary panel when there is a summary, then the quote box, then the thread toggle and
// the open thread inside that box. It reads only members, so expanding or collapsing the thread is
// a matter of flipping m_threadExpanded and building again.
QWidget *CatchupReplyCard::quoteBlock()
{
    auto *block = new QWidget(m_inbound);
    block->setObjectName(QStringLiteral("catchupQuoteBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    if (m_payload.summary) {
        auto *panel = new RoundedPanel(AppColor::faded(AppColor::accent(), 0.15), 10, std::nullopt, block);
        panel->setObjectName(QStringLiteral("catchupSummary"));
        auto *inside = new QVBoxLayout(panel);
        inside->setContentsMargins(12, 12, 12, 12);
        inside->setSpacing(6);
        auto *labelRow = new QHBoxLayout;
        labelRow->setSpacing(5);
        labelRow->addWidget(
            new GlyphIcon(std::nullopt, QStringLiteral("sparkles"), 10, QFont::DemiBold, AppColor::accentInk(), panel));
        QFont mono = AppFont::geistMono(10);
        mono.setWeight(QFont::DemiBold);
        mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        labelRow->addWidget(styledLabel(QStringLiteral("ONDI SUMMARY"), mono, AppColor::accentInk(), panel));
        labelRow->addStretch(1);
        inside->addLayout(labelRow);
        QString html;
        for (const CatchupSummarySegment &segment : CatchupSummary::segments(*m_payload.summary)) {
            // The label shows rich text, so the segment is escaped first: "a < b" becomes "a &lt;
            // b" and appears as written instead of being parsed as markup.
            const QString text = segment.text.toHtmlEscaped();
            // Both values go into a single arg call, which fills the placeholders in one pass.
            // With two chained calls, a "%2" inside the text or colour could be taken for a
            // placeholder.
            html += segment.highlighted
                ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(AppColor::accent().name(), text)
                : text;
        }
        auto *summary = styledLabel(QString(), AppFont::geist(14, QFont::DemiBold), AppColor::fg(), panel, true);
        summary->setObjectName(QStringLiteral("catchupSummaryText"));
        summary->setTextFormat(Qt::RichText);
        summary->setText(html);
        // Screen readers get the plain text, as the label's own content is markup.
        summary->setAccessibleName(QStringLiteral("Ondi summary: ") + CatchupSummary::plainText(*m_payload.summary));
        inside->addWidget(summary);
        column->addWidget(panel);
    }

    auto *box = new RoundedPanel(AppColor::soft(), 10, std::nullopt, block);
    box->setObjectName(QStringLiteral("catchupQuoteBox"));
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(6);
    // A quote is an excerpt and gets quotation marks; without one the whole inbound text is shown
    // bare.
    const QString inbound
        = m_payload.quote ? QStringLiteral("“") + *m_payload.quote + QStringLiteral("”") : m_payload.inbound;
    auto *text = styledLabel(inbound, AppFont::geist(13), AppColor::fgSoft(), box, true);
    text->setObjectName(QStringLiteral("catchupQuoteText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inside->addWidget(text);
    if (!m_payload.inboundMeta.isEmpty() && !m_payload.summary) {
        auto *meta = styledLabel(m_payload.inboundMeta, AppFont::geistMono(10), AppColor::muted2(), box, true);
        meta->setObjectName(QStringLiteral("catchupQuoteMeta"));
        inside->addWidget(meta);
    }
    if (const std::optional<MailThreadTarget> target = mailThreadTarget(m_payload)) {
        // With a quote or a summary the card shows only an extract, so the button offers the full
        // email. Otherwise the inbound text is already there and the button offers the thread
        // around it. The same flag sets the view's fullEmail option, keeping label and content in
        // step.
        const bool full = m_payload.quote || m_payload.summary;
        SymbolTextButton::Look look;
        look.leadingSymbol = QStringLiteral("text.quote");
        look.leadingSize = 10;
        look.textFont = AppFont::geistMono(10);
        look.trailingSymbol = m_threadExpanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
        look.colour = AppColor::muted();
        auto *toggle = new SymbolTextButton(look, box);
        toggle->setObjectName(QStringLiteral("catchupThreadToggle"));
        const QString text = full
            ? (m_threadExpanded ? QStringLiteral("Hide full email") : QStringLiteral("Show full email"))
            : (m_threadExpanded ? QStringLiteral("Hide thread") : QStringLiteral("Show thread"));
        toggle->setText(text);
        toggle->setAccessibleName(text);
        toggle->setToolTip(full ? (m_threadExpanded ? QStringLiteral("Hide the full email")
                                                    : QStringLiteral("Show the full email, with headers and links"))
                                : (m_threadExpanded ? QStringLiteral("Hide the thread")
                                                    : QStringLiteral("Show the emails this reply answers")));
        toggle->setCursor(Qt::PointingHandCursor);
        RoleAccessible::readAsDisclosure(*toggle, m_threadExpanded);
        // Only the flag changes here; the rebuild then derives the label, chevron, tooltip and
        // view from it together. The flag is a member, so the thread also stays open when a new
        // payload rebuilds the block.
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            m_threadExpanded = !m_threadExpanded;
            rebuildInbound();
        });
        inside->addWidget(toggle, 0, Qt::AlignLeft);
        if (m_threadExpanded) {
            MailThreadView::Options options;
            options.provider = target->provider;
            options.threadId = target->threadId;
            options.account = target->account;
            options.fallbackPreview = m_payload.inbound;
            options.accent = AppColor::accent();
            options.fullEmail = full;
            options.onReconnect = m_callbacks.onReconnectMail;
            // A fetcher set on the card takes precedence, and the live one is used only when none
            // is set. Each rebuild with the thread open creates a new view.
            inside->addWidget(new MailThreadView(
                options, m_mailThreadFetcher ? m_mailThreadFetcher : MailThreadFetchers::live(), box));
        }
    }
    column->addWidget(box);
    return block;
}

// ---------------------------------------------------------------- the draft

void CatchupReplyCard::rebuildDraft()
{
    // The block is thrown away and made again from the members, so callers have to update
    // m_editing, m_regenInFlight or the texts before calling. m_draft is reassigned in both
    // branches below and does not keep pointing at the retired widget.
    if (m_draft) {
        retireWidget(m_draft);
    }
    // A multi-part reply takes precedence over options. Options also need the callback; without it
    // the card shows a single framed draft, since a choice could not be reported.
    if (m_callbacks.onSelectOption && m_payload.hasOptions() && !isMultiPart()) {
        m_draft = optionsBlock(m_draftSlot);
    } else {
        // The accent outline marks the frame as being edited. In the options layout there is no
        // such frame, as the active row surrounds the draft instead.
        auto *frame
            = new RoundedPanel(Qt::white, 10, m_editing ? AppColor::accent() : AppColor::hairlineStrong(), m_draftSlot);
        frame->setObjectName(QStringLiteral("catchupDraftFrame"));
        auto *inside = new QVBoxLayout(frame);
        inside->setContentsMargins(12, 12, 12, 12);
        inside->setSpacing(8);
        inside->addWidget(draftContent(frame));
        m_draft = frame;
    }
    m_draftSlot->layout()->addWidget(m_draft);
}

// Header and body are kept apart from their surround so the same pair can sit in the plain frame
// or inside the active option row.
QWidget *CatchupReplyCard::draftContent(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(draftHeader(content));
    column->addWidget(draftBody(content));
    return content;
}

QWidget *CatchupReplyCard::draftHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->setSpacing(4);
    title->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("sparkles"), 11, QFont::Normal, AppColor::accentInk(), header));
    title->addWidget(
        styledLabel(QStringLiteral("Draft reply"), AppFont::geist(11, QFont::DemiBold), AppColor::accentInk(), header));
    row->addLayout(title);
    row->addStretch(1);
    // Without a voice callback the button is not created at all, rather than shown disabled.
    if (m_callbacks.onVoiceEditTap) {
        SymbolTextButton::Look look;
        look.leadingSymbol = m_isListening ? QStringLiteral("stop.circle.fill") : QStringLiteral("mic.fill");
        look.leadingSize = 11;
        look.textFont = AppFont::geist(10, QFont::DemiBold);
        look.colour = m_isListening ? AppColor::dangerFg() : AppColor::accentInk();
        look.spacing = 4;
        auto *voice = new SymbolTextButton(look, header);
        voice->setObjectName(QStringLiteral("catchupVoiceEdit"));
        voice->setText(m_isListening ? QStringLiteral("Listening…") : QStringLiteral("Voice edit"));
        voice->setAccessibleName(voice->text());
        voice->setToolTip(
            m_isListening ? QStringLiteral("Stop and rewrite the draft with what you said")
                          : QStringLiteral("Speak how to change this reply — “make it warmer”, “decline politely”"));
        // Stays enabled while listening, because the same button ends the recording. It is off
        // only while a new wording is being made, when there is no settled draft to speak about.
        voice->setEnabled(!m_regenInFlight && !m_isRewriting);
        voice->setCursor(Qt::PointingHandCursor);
        connect(voice, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onVoiceEditTap)
                m_callbacks.onVoiceEditTap();
        });
        row->addWidget(voice);
    }
    auto *tone = new QHBoxLayout;
    tone->setSpacing(4);
    tone->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("bolt.fill"), 10, QFont::Normal, AppColor::muted(), header));
    auto *toneText = styledLabel(m_payload.tone, AppFont::geist(10, QFont::DemiBold), AppColor::muted(), header);
    toneText->setObjectName(QStringLiteral("catchupDraftTone"));
    tone->addWidget(toneText);
    row->addLayout(tone);
    return header;
}

// The order of the checks is a ranking: a rewrite in progress hides everything else, then
// multi-part replies, then the single editor, and last the read-only text.
QWidget *CatchupReplyCard::draftBody(QWidget *parent)
{
    // Applies even during an edit. The editor leaves the screen, but its text is already in
    // m_draftText or m_partTexts and comes back with the next rebuild.
    if (m_regenInFlight || m_isRewriting) {
        auto *rewriting = new QWidget(parent);
        rewriting->setObjectName(QStringLiteral("catchupDraftRewriting"));
        auto *row = new QHBoxLayout(rewriting);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(8);
        row->addWidget(new ActivitySpinner(10, rewriting));
        row->addWidget(styledLabel(QStringLiteral("Rewriting…"), AppFont::geist(12), AppColor::muted(), rewriting));
        row->addStretch(1);
        return rewriting;
    }
    if (isMultiPart())
        return multiTextBlock(parent);
    if (m_editing) {
        auto *edit
            = editor(m_draftText, QStringLiteral("catchupCardDraft"), QStringLiteral("Drafted reply"), 60, 220, parent);
        // Each keystroke is stored at once, so a rebuild loses no text. Only the buttons are
        // refreshed; rebuilding the draft here would replace the editor under the cursor.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
            m_draftText = edit->toPlainText();
            refreshActions();
        });
        return edit;
    }
    // An empty working copy falls back to the payload's draft.
    auto *text = styledLabel(m_draftText.isEmpty() ? m_payload.draft() : m_draftText, AppFont::geist(13),
                             AppColor::fg(), parent, true);
    text->setObjectName(QStringLiteral("catchupDraftText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return text;
}

// Makes one row per entry in m_partTexts: an editor with controls for unsent texts during an edit,
// a read-only bubble otherwise. The handlers capture the row's index, which stays right because
// moving, removing or adding a text rebuilds the whole block.
QWidget *CatchupReplyCard::multiTextBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("catchupDraftParts"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (qsizetype i = 0; i < m_partTexts.size(); ++i) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        const bool sent = partSent(i);
        // A text that has gone out can no longer be changed, so it stays a read-only bubble during
        // an edit.
        if (m_editing && !sent) {
            auto *panel = new RoundedPanel(AppColor::soft(), 10, std::nullopt, block);
            auto *inside = new QVBoxLayout(panel);
            inside->setContentsMargins(6, 6, 6, 6);
            auto *edit = editor(m_partTexts.value(i), QStringLiteral("catchupPartEditor"),
                                QStringLiteral("Text %1 of the reply").arg(i + 1), 34, 120, panel);
            fitToText(edit);
            // Typing goes through setPartText, which stores the text without a rebuild, so the
            // cursor stays where it is.
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, i] { setPartText(i, edit->toPlainText()); });
            inside->addWidget(edit);
            line->addWidget(panel, 1);
            auto *controls = new QVBoxLayout;
            controls->setContentsMargins(0, 6, 0, 0);
            controls->setSpacing(4);
            // The first text has nowhere to go, and an unsent text may not pass a sent one. With
            // one of three sent, index 1 gets no arrow and index 2 does.
            if (i > 0 && !partSent(i - 1)) {
                auto *up = new QPushButton(SymbolGlyphs::text(u"arrow.up"), block);
                up->setObjectName(QStringLiteral("catchupPartUp"));
                up->setAccessibleName(QStringLiteral("Move text %1 up").arg(i + 1));
                up->setToolTip(QStringLiteral("Send this text earlier in the burst"));
                up->setFont(SymbolGlyphs::font(9));
                up->setFlat(true);
                connect(up, &QPushButton::clicked, this, [this, i] { movePartUp(i); });
                controls->addWidget(up);
            }
            // The last remaining text offers no remove button; removePart enforces the same limit.
            if (m_partTexts.size() > 1) {
                auto *remove = new QPushButton(SymbolGlyphs::text(u"xmark"), block);
                remove->setObjectName(QStringLiteral("catchupPartRemove"));
                remove->setAccessibleName(QStringLiteral("Remove text %1").arg(i + 1));
                remove->setToolTip(QStringLiteral("Remove this text from the burst"));
                remove->setFont(SymbolGlyphs::font(9));
                remove->setFlat(true);
                connect(remove, &QPushButton::clicked, this, [this, i] { removePart(i); });
                controls->addWidget(remove);
            }
            controls->addStretch(1);
            line->addLayout(controls);
        } else {
            auto *panel = new RoundedPanel(sent ? AppColor::softer() : AppColor::soft(), 12, std::nullopt, block);
            panel->setObjectName(sent ? QStringLiteral("catchupPartSent") : QStringLiteral("catchupPart"));
            auto *inside = new QVBoxLayout(panel);
            inside->setContentsMargins(10, 6, 10, 6);
            inside->addWidget(styledLabel(m_partTexts.value(i), AppFont::geist(13),
                                          sent ? AppColor::muted() : AppColor::fg(), panel, true));
            // Without a stretch factor the bubble leaves the spare width to the stretch added
            // below, whereas the editor above takes it.
            line->addWidget(panel);
            if (sent) {
                auto *check = CatchupIcons::check(9, AppColor::badgeSentFg(), block);
                check->setObjectName(QStringLiteral("catchupPartSentCheck"));
                // Set down from the top, so it sits beside a one-line text rather than above it.
                auto *checkBox = new QVBoxLayout;
                checkBox->setContentsMargins(0, 8, 0, 0);
                checkBox->addWidget(check);
                checkBox->addStretch(1);
                line->addLayout(checkBox);
            }
            line->addStretch(1);
        }
        column->addLayout(line);
    }
    if (m_editing) {
        SymbolTextButton::Look look;
        look.leadingSymbol = QStringLiteral("plus");
        look.leadingSize = 9;
        look.textFont = AppFont::geist(11, QFont::DemiBold);
        look.colour = AppColor::accentInk();
        look.spacing = 4;
        auto *add = new SymbolTextButton(look, block);
        add->setObjectName(QStringLiteral("catchupPartAdd"));
        add->setText(QStringLiteral("Add another text"));
        add->setAccessibleName(add->text());
        // Uses the same limit as addPart. Adding or removing a text rebuilds the block, so the
        // enabled state is worked out again each time the count changes.
        add->setEnabled(m_partTexts.size() < maxParts);
        connect(add, &QAbstractButton::clicked, this, &CatchupReplyCard::addPart);
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    const qint64 sentParts = m_payload.sentParts.value_or(0);
    // Appears only when a burst stopped partway and is still pending: 1 of 3 shows the line, 0 of
    // 3 and 3 of 3 do not. The total counts the working texts, so adding one during an edit raises
    // it.
    if (sentParts >= 1 && sentParts < m_partTexts.size() && m_payload.userState == QLatin1String("pending")) {
        auto *progress = styledLabel(
            QStringLiteral("Sent %1 of %2 — Send resumes the rest").arg(sentParts).arg(m_partTexts.size()),
            AppFont::geistMono(10), AppColor::muted2(), block);
        progress->setObjectName(QStringLiteral("catchupPartsProgress"));
        column->addWidget(progress);
    }
    return block;
}

// Lists the drafted alternatives as radio rows. The active row holds the full draft with its
// header and editor; the others show their option text and report a tap.
QWidget *CatchupReplyCard::optionsBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("catchupOptions"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // With no active index the first option counts as chosen, so a non-empty list has a row that
    // shows the draft.
    const qsizetype active = m_payload.activeOptionIndex().value_or(0);
    // The handlers below keep the value from this moment. That is enough because starting or
    // ending an edit, a regeneration or a voice rewrite rebuilds the draft, and with it these
    // rows.
    const bool locked = optionsLocked();
    const QStringList options = m_payload.draftOptions.value_or(QStringList());
    for (qsizetype i = 0; i < options.size(); ++i) {
        const bool isActive = i == active;
        // Stays empty for the active row, which tells OptionRow to take neither focus nor taps.
        std::function<void()> tap;
        if (!isActive) {
            tap = [this, i, locked] {
                // The tap only reports the index. The selection moves when the owner comes back
                // with a payload whose active option has changed.
                if (!locked && m_callbacks.onSelectOption)
                    m_callbacks.onSelectOption(int(i));
            };
        }
        auto *optionRow = new OptionRow(isActive, tap, block);
        optionRow->setObjectName(isActive ? QStringLiteral("catchupOptionActive") : QStringLiteral("catchupOption"));
        optionRow->setAccessibleName(isActive ? QStringLiteral("Chosen reply") : options[i]);
        auto *line = new QHBoxLayout(optionRow);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(10);
        line->addWidget(new RadioMark(isActive, optionRow), 0, Qt::AlignTop);
        // The active row shows the working draft, not options[i], so edits to the chosen reply are
        // visible here.
        if (isActive)
            line->addWidget(draftContent(optionRow), 1);
        else
            line->addWidget(styledLabel(options[i], AppFont::geist(13), AppColor::fg(), optionRow, true), 1);
        column->addWidget(optionRow);
    }
    return block;
}

// ---------------------------------------------------------------- actions

void CatchupReplyCard::buildActionRow(QVBoxLayout *column)
{
    // Creates every button once, whatever the state. refreshActions then shows, hides and enables
    // them, so it can run on each keystroke without making widgets.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_send = pill(QStringLiteral("Send"), QStringLiteral("catchupCardSend"), AppColor::accent(), Qt::white, this);
    m_send->setIcon(SymbolGlyphs::icon(u"paperplane.fill", 12, Qt::white));
    m_cancel
        = pill(QStringLiteral("Cancel"), QStringLiteral("catchupCardCancel"), AppColor::soft(), AppColor::fg(), this);
    m_edit = pill(QStringLiteral("Edit"), QStringLiteral("catchupCardEdit"), AppColor::soft(), AppColor::fg(), this);
    m_edit->setIcon(SymbolGlyphs::icon(u"pencil", 11, AppColor::fg()));
    m_regenerate = pill(QString(), QStringLiteral("catchupCardRegenerate"), AppColor::soft(), AppColor::fg(), this);
    m_regenerate->setIcon(SymbolGlyphs::icon(u"arrow.clockwise", 12, AppColor::fg()));
    // The button shows only an icon, and pill took its accessible name from the empty text, so the
    // name is given by hand.
    m_regenerate->setAccessibleName(QStringLiteral("Regenerate"));
    m_skip = pill(QStringLiteral("Skip"), QStringLiteral("catchupCardSkip"), AppColor::soft(), AppColor::muted(), this);
    m_skip->setToolTip(QStringLiteral("Skip — set aside for later (undoable)"));
    m_discuss = pill(QStringLiteral("Discuss"), QStringLiteral("catchupCardDiscuss"), AppColor::soft(),
                     AppColor::muted(), this);
    m_discuss->setToolTip(
        QStringLiteral("Talk it through with Ondi first — opens the Ondi thread with this message, the "
                       "draft, and the thread context"));
    m_showLess = pill(QStringLiteral("Less like this"), QStringLiteral("catchupCardShowLess"), AppColor::soft(),
                      AppColor::muted(), this);
    m_showLess->setToolTip(QStringLiteral("Show me less like this — mail of this kind stops appearing in Catchup (undo "
                                          "anytime in Settings → Catchup filters)"));
    m_dismiss = pill(QStringLiteral("Dismiss"), QStringLiteral("catchupCardDismiss"), AppColor::soft(),
                     AppColor::muted(), this);
    m_dismiss->setToolTip(QStringLiteral("Dismiss — remove this draft for good (no undo)"));
    for (QPushButton *b : {m_send, m_cancel, m_edit, m_regenerate, m_skip, m_discuss, m_showLess, m_dismiss})
        actions->addWidget(b);
    // The stretch collects the free width at the end, keeping the visible buttons together on the
    // left when others are hidden.
    actions->addStretch(1);
    column->addLayout(actions);

    connect(m_send, &QPushButton::clicked, this, &CatchupReplyCard::send);
    connect(m_cancel, &QPushButton::clicked, this, &CatchupReplyCard::cancelEdit);
    connect(m_edit, &QPushButton::clicked, this, &CatchupReplyCard::startEditing);
    connect(m_regenerate, &QPushButton::clicked, this, &CatchupReplyCard::regenerate);
    // The callback is checked at the click, since this button is shown with the card actions
    // whether or not a callback was given.
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onSkip)
            m_callbacks.onSkip();
    });
    connect(m_discuss, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onDiscuss)
            m_callbacks.onDiscuss();
    });
    connect(m_showLess, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onShowLess)
            m_callbacks.onShowLess();
    });
    connect(m_dismiss, &QPushButton::clicked, this, &CatchupReplyCard::dismiss);
}

// Brings the buttons and error lines in line with the current flags and texts. It has to be called
// after any change to the draft, the edit mode, the voice state or the in-flight and failure
// flags.
void CatchupReplyCard::refreshActions()
{
    const EditCommit::ActionRow r = row();
    // Matches the conditions that send checks, so the button is not offered when the call would be
    // refused. A new condition has to go into both.
    const bool canSend = m_sendable && r.sendEnabled && !draftChanging();
    m_send->setEnabled(canSend);
    // The style sheet has fixed colours and no rule for the disabled state, so greying out takes a
    // separate restyle.
    restyle(m_send, canSend ? AppColor::accent() : AppColor::muted2(), Qt::white);
    m_send->setToolTip(m_sendable ? QStringLiteral("Send this reply in-thread")
                                  : QStringLiteral("Can't auto-send — open the original thread to reply manually"));
    m_cancel->setVisible(r.showsCancel);
    m_edit->setVisible(r.showsCardActions);
    m_regenerate->setVisible(r.showsCardActions);
    m_regenerate->setToolTip(m_payload.regenerateNeedsLiveRewrite()
                                 ? QStringLiteral("Regenerate — Ondi rewrites this reply")
                                 : QStringLiteral("Regenerate"));
    m_skip->setVisible(r.showsCardActions);
    m_discuss->setVisible(r.showsCardActions && bool(m_callbacks.onDiscuss));
    // Only email with a known, non-empty address qualifies, and this is checked in order so the
    // reply target and its address are read only if present. Other channels do not show the button
    // even when the callback is set.
    const bool mailWithAddress = m_payload.channel == QLatin1String("email") && m_payload.replyTarget
        && m_payload.replyTarget->emailTo && !m_payload.replyTarget->emailTo->isEmpty();
    m_showLess->setVisible(r.showsCardActions && bool(m_callbacks.onShowLess) && mailWithAddress);
    m_dismiss->setVisible(r.showsCardActions);
    m_dismiss->setText(m_dismissInFlight ? QStringLiteral("Dismissing…") : QStringLiteral("Dismiss"));
    m_dismiss->setAccessibleName(m_dismiss->text());
    m_dismiss->setEnabled(!m_dismissInFlight);
    m_regenError->setVisible(m_regenFailed);
    m_dismissError->setVisible(m_dismissFailed);
}

void CatchupReplyCard::startEditing()
{
    // A repeated call would rebuild the editor and lose the cursor position.
    if (m_editing)
        return;
    // Set before the rebuild, because draftBody and multiTextBlock read it to choose between an
    // editor and plain text.
    m_editing = true;
    rebuildDraft();
    refreshActions();
}

// Hands the edited text to the owner and closes the editor. It does not send; send calls it first
// when an edit is open.
void CatchupReplyCard::commitEdit()
{
    if (isMultiPart()) {
        // Texts are trimmed and blank ones dropped, so " Hi ", "" and "Bye" become "Hi" and "Bye".
        // This also clears out rows that were added but left empty.
        QStringList kept;
        for (const QString &text : std::as_const(m_partTexts)) {
            if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
                kept.append(trimmed);
        }
        // If every text is blank the owner is not told, and its parts stay as they were.
        if (!kept.isEmpty()) {
            m_partTexts = kept;
            m_callbacks.onEditDraftParts(kept);
        }
    } else if (m_callbacks.onEditDraft) {
        m_callbacks.onEditDraft(m_draftText);
    }
    // Cleared only after the callback. Should the owner answer with setPayload from inside it, the
    // card still counts as editing and the working text just committed is not overwritten.
    m_editing = false;
    rebuildDraft();
    refreshActions();
}

void CatchupReplyCard::cancelEdit()
{
    // Goes back to the payload as it is now, not as it was when the edit began, so a draft that
    // arrived in between is what appears.
    m_draftText = m_payload.draft();
    m_partTexts = m_payload.draftParts.value_or(QStringList());
    m_editing = false;
    rebuildDraft();
    refreshActions();
}

void CatchupReplyCard::send()
{
    // Checked again here and not left to the disabled button, because the state may have changed
    // and the function can be called without a click.
    if (!m_sendable || !row().sendEnabled || draftChanging())
        return;
    // onSend carries no text, so the owner has to receive the edited draft first; the other way
    // round it would send the wording from before the edit.
    if (m_editing)
        commitEdit();
    if (m_callbacks.onSend)
        m_callbacks.onSend();
}

void CatchupReplyCard::regenerate()
{
    // Raising the flag blocks sending and option changes and swaps the draft for the spinner. An
    // earlier failure message is cleared along with it.
    m_regenInFlight = true;
    m_regenFailed = false;
    rebuildDraft();
    refreshActions();
    const QPointer<CatchupReplyCard> self(this);
    // The live rewrite needs both the payload's request and a callback for it. If either is
    // missing, the local path below is used.
    if (m_payload.regenerateNeedsLiveRewrite() && m_callbacks.onRegenerateLive) {
        detach(awaitFlag(self, m_callbacks.onRegenerateLive,
                         [](CatchupReplyCard &card, bool ok) {
                             card.m_regenFailed = !ok;
                             // Lowered before the rebuild, since draftBody would otherwise draw
                             // the spinner again. After a failure the previous draft returns with
                             // the error line beneath it.
                             card.m_regenInFlight = false;
                             card.rebuildDraft();
                             card.refreshActions();
                         }),
               "CatchupReplyCard.regenerateLive");
        return;
    }
    // The local path waits for localRegenerateDelay so that the spinner is seen, then asks the
    // owner for the next wording. It reports no result, so it does not set the failure flag.
    detach(afterPause(self, localRegenerateDelay,
                      [](CatchupReplyCard &card) {
                          // Runs before the flag is lowered, so a payload the owner sets from
                          // inside the callback is already in place when the draft is drawn again.
                          if (card.m_callbacks.onRegenerate)
                              card.m_callbacks.onRegenerate();
                          card.m_regenInFlight = false;
                          card.rebuildDraft();
                          card.refreshActions();
                      }),
           "CatchupReplyCard.regenerate");
}

void CatchupReplyCard::dismiss()
{
    // A second click while the first is still running is ignored, so the owner gets one request at
    // a time.
    if (m_dismissInFlight || !m_callbacks.onDismiss)
        return;
    m_dismissInFlight = true;
    m_dismissFailed = false;
    refreshActions();
    detach(awaitFlag(QPointer<CatchupReplyCard>(this), m_callbacks.onDismiss,
                     [](CatchupReplyCard &card, bool ok) {
                         // Success only lowers the flag; taking the card off the screen is up to
                         // the owner. After a failure the button works again and the error line
                         // shows.
                         card.m_dismissInFlight = false;
                         card.m_dismissFailed = !ok;
                         card.refreshActions();
                     }),
           "CatchupReplyCard.dismiss");
}

void CatchupReplyCard::setDraftText(const QString &text)
{
    m_draftText = text;
    // The named editor exists only while a single draft is being edited, so in the other modes
    // this finds nothing and only the stored text changes.
    if (auto *edit = m_draft ? m_draft->findChild<QPlainTextEdit *>(QStringLiteral("catchupCardDraft")) : nullptr) {
        // Setting the same text again would throw away the cursor and the undo history. When it
        // does differ, the textChanged handler writes the same value back to m_draftText and the
        // chain ends there.
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    }
    refreshActions();
}

void CatchupReplyCard::setPartText(qsizetype index, const QString &text)
{
    // A write past the end is dropped: the row it came from is gone.
    if (index < 0 || index >= m_partTexts.size())
        return;
    // No rebuild, because the usual caller is the editor being typed in.
    m_partTexts[index] = text;
    refreshActions();
}

void CatchupReplyCard::movePartUp(qsizetype index)
{
    // Sent texts keep their place.
    if (index <= 0 || index >= m_partTexts.size() || partSent(index) || partSent(index - 1))
        return;
    // With A, B, C and one sent, moving index 2 gives A, C, B. Moving index 1 is refused above, as
    // it would put B ahead of the sent A.
    m_partTexts.swapItemsAt(index, index - 1);
    rebuildDraft();
    refreshActions();
}

void CatchupReplyCard::removePart(qsizetype index)
{
    // Keeps at least one text in the reply and leaves sent ones in place, so the count in
    // sentParts still matches the front of the list.
    if (index < 0 || index >= m_partTexts.size() || partSent(index) || m_partTexts.size() <= 1)
        return;
    m_partTexts.removeAt(index);
    rebuildDraft();
    refreshActions();
}

void CatchupReplyCard::addPart()
{
    // Adding works only during an edit, because an empty text makes sense only with an editor to
    // fill it, and stops at maxParts.
    if (!m_editing || m_partTexts.size() >= maxParts)
        return;
    // The new text goes last, after any sent ones. If it is still blank when the edit is
    // committed, commitEdit drops it.
    m_partTexts.append(QString());
    rebuildDraft();
    refreshActions();
}

} // namespace quillstead
