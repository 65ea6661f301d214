/*
 * Draws the proposal cards of the chat thread and carries their approve, edit and discard clicks
 * to the CardActions object. A card's rows are disposable: redraw() throws them away and fill(),
 * written by each concrete card, builds them again from the message, the edit flag and the
 * in-flight flag. Widgets that must outlive this, such as the editor with its unsaved text, are
 * registered with keep() and moved out of the rows before the rows are deleted. So a change of
 * state sets its field first and calls redraw() after, and pointers to buttons last only until the
 * next redraw. The free functions at the end build the row pieces, which belong to the parent they
 * are given.
 */
#include "app/Main/Thread/Cards/MailCardParts.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/BookingLinkPreview.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Mail/BookingPreviewRules.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Chat/Presentation/EditCommit.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabChain.h"
#include "ui/TextLabel.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

// Nothing is drawn here: fill() is pure virtual and a base constructor cannot reach the derived
// version. The concrete card has to cause the first redraw() itself, once the members its fill()
// reads are set up.
RedrawnCard::RedrawnCard(MessageKind kind, const ChatMessage &message, const QColor &hue, CardActions *actions,
                         QWidget *parent, CardSkin::Kind skinKind)
    : MessageCard(kind, parent)
    , m_message(message)
    , m_actions(actions)
    , m_skin(new CardSkin(skinKind, hue, this)) // parent: this
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_skin);
    // For other skins the body keeps the spacing that CardSkin gave it.
    if (skinKind == CardSkin::Kind::a)
        m_skin->body()->setSpacing(12);
    setMaximumWidth(CardSkin::maxWidth);
}

RedrawnCard::~RedrawnCard()
{
    // m_actions is a QPointer, so it reads as null if the actions object was destroyed before the
    // card.
    if (m_editing && m_actions)
        m_actions->setEditing(m_message.id, false);
}

// A card that calls beginEditing(), or addSendActions() with a pending status, must have called
// this before, because both use m_editor without a null check. keep() is what stops redraw() from
// deleting the editor along with the row it sits in.
void RedrawnCard::makeEditor(const QString &accessibleName, int minHeight, int maxHeight)
{
    m_editor = cardEditor(accessibleName, minHeight, maxHeight, this);
    keep(m_editor);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &RedrawnCard::editedTextChanged);
}

void RedrawnCard::setEditing(bool editing)
{
    // An unchanged value must stop here, so that the edited set is not told twice and the rows are
    // not rebuilt for nothing.
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (m_actions)
        m_actions->setEditing(m_message.id, editing);
    // Comes after the flag is set, since fill() reads m_editing to choose between the editor and
    // the read form.
    redraw();
}

// A failed proposal keeps its editor open, as its text can still be changed before a retry. When
// this runs from messageChanged() and closes the editor, the card redraws twice: once in
// setEditing() and once at the end of setMessage().
void RedrawnCard::closeEditorOnceDecided(ProposalStatus status)
{
    // Executing, applied or discarded by any path: what the user typed is for a send that has gone.
    if (m_editing && status != ProposalStatus::pending && status != ProposalStatus::failed)
        setEditing(false);
}

void RedrawnCard::beginEditing(const QString &stored)
{
    // Fires textChanged, so editedTextChanged() runs while m_editing may still be false. If the
    // editor is already open, this puts the stored text over what was typed, and setEditing(true)
    // then does nothing.
    m_editor->setPlainText(stored);
    setEditing(true);
    // Focus comes last: until the redraw in setEditing() places the editor in the rows, it is
    // hidden inside the card.
    m_editor->setFocus();
}

// The working text is compared with `stored` before `write` runs, and `stored` is not read
// afterwards, so `write` may replace the message it refers into. If the actions object is gone, a
// changed text is not written, yet the editor still closes.
void RedrawnCard::commitEditing(const QString &stored, const std::function<void(const QString &)> &write)
{
    const std::optional<QString> changed = EditCommit::changedBody(m_editor->toPlainText(), stored);
    if (changed && m_actions)
        write(*changed);
    setEditing(false);
}

bool RedrawnCard::editedTextSendable() const
{
    // A card without an editor is judged on an empty text. The answer comes from the same
    // EditCommit::actionRow that sets the approve button in addSendActions(), so button and check
    // follow one rule.
    return EditCommit::actionRow(m_editing, m_editor ? m_editor->toPlainText() : QString()).sendEnabled;
}

bool RedrawnCard::commitBeforeApproval(const QString &stored, const std::function<void(const QString &)> &write)
{
    if (!m_editing)
        return true;
    // Must come before commitEditing(), which closes the editor whatever happens. On false the
    // card stays in edit mode with the typed text intact, and the caller must not go on to send.
    if (!editedTextSendable())
        return false;
    commitEditing(stored, write);
    return true;
}

bool RedrawnCard::addEditorWhileEditing(QVBoxLayout *body)
{
    if (!m_editing)
        return false;
    // The editor was hidden when the redraw brought it home to the card, so it has to be shown
    // again.
    m_editor->show();
    body->addWidget(m_editor);
    // Made with the card, before the rows above it that each redraw makes again.
    TabChain::asIfMadeNow(*m_editor);
    return true;
}

void RedrawnCard::runApproval(const std::function<QCoro::Task<ProposalStatus>(CardActions &)> &start, const char *what)
{
    if (!canStartApproval())
        return;
    // Set before the redraw and before `start`: the rebuilt buttons ask canStartApproval() and
    // come out disabled, and a second call ends at the check above. The flag is cleared in
    // awaitApproval().
    m_inFlight = true;
    redraw();
    // QCoro tasks start running at once, so `start` may already have done part of its work, or all
    // of it, when awaitApproval() gets the task. detach() lets the rest go on with nobody waiting
    // for it.
    detach(awaitApproval(this, start(*m_actions)), what);
}

// The check is made twice: for the enabled state when the button is drawn, and again at the click,
// since an approval may have begun in between without a redraw. The id is read from m_message at
// the click, so it is that of the message the card holds then.
CardButton *RedrawnCard::makeRejectButton(const QString &text, QWidget *parent)
{
    CardButton *button = MailCardParts::ghost(text, parent);
    button->setObjectName(QStringLiteral("rejectButton"));
    button->setEnabled(canStartApproval());
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (canStartApproval())
            m_actions->rejectProposal(m_message.id);
    });
    return button;
}

// One status fills one branch, so the other pointers in the result stay null: a failed proposal
// gives `retry` but neither `approve` nor `reject`. All of them turn null when the next redraw
// deletes the row, so check them before use. Enabled states are those of the moment of drawing; an
// approval that starts later shows only after a redraw.
RedrawnCard::ProposalButtons RedrawnCard::addProposalActions(QVBoxLayout *body, ProposalStatus status,
                                                             const std::function<CardButton *(QWidget *)> &makeApprove,
                                                             const QString &working,
                                                             const std::function<QWidget *(QWidget *)> &makeApplied,
                                                             const std::function<void()> &approveAction,
                                                             bool answerLost)
{
    ProposalButtons made;
    auto *row = new QWidget(m_skin);
    row->setObjectName(QStringLiteral("proposalActions"));
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    switch (status) {
    case ProposalStatus::pending:
        made.approve = makeApprove(row);
        // Replaces a name that `makeApprove` may have given the button.
        made.approve->setObjectName(QStringLiteral("approveButton"));
        made.approve->setEnabled(canStartApproval());
        connect(made.approve, &QAbstractButton::clicked, this, approveAction);
        buttons->addWidget(made.approve);
        made.reject = makeRejectButton(QStringLiteral("Discard"), row);
        buttons->addWidget(made.reject);
        break;
    case ProposalStatus::executing:
        buttons->addWidget(CardStatusRow::executing(working, row));
        break;
    case ProposalStatus::applied:
        // The stretch factor of 1 gives the applied widget the full width, as the spacer added at
        // the end has factor 0. The buttons and lines of the other states have factor 0 too and
        // stay at the left.
        buttons->addWidget(makeApplied(row), 1);
        break;
    case ProposalStatus::failed:
        made.retry = new CardButton(CardButton::Look::primary, CardStatusRow::retryText(answerLost), std::nullopt, row);
        made.retry->setObjectName(QStringLiteral("retryButton"));
        made.retry->setEnabled(canStartApproval());
        connect(made.retry, &QAbstractButton::clicked, this, approveAction);
        buttons->addWidget(made.retry);
        break;
    case ProposalStatus::rejected:
        buttons->addWidget(CardStatusRow::rejected(QStringLiteral("Discarded"), row));
        break;
    }
    buttons->addStretch();
    body->addWidget(row);
    return made;
}

// Static, with a QPointer taken by value: parameters are copied into the coroutine's frame, while
// a plain `this` would dangle if the card were deleted during the wait. The status the task
// returns is not used; the card redraws from the message it holds by then.
QCoro::Task<void> RedrawnCard::awaitApproval(QPointer<RedrawnCard> card, QCoro::Task<ProposalStatus> task)
{
    co_await task;
    if (card) {
        card->m_inFlight = false;
        card->redraw();
    }
}

void RedrawnCard::setMessage(const ChatMessage &message, const ChatSession &thread)
{
    m_message = message;
    m_thread = thread;
    // Runs with the new message in place but before the redraw, so a card that leaves edit mode
    // here is drawn with its read rows.
    messageChanged();
    redraw();
}

bool RedrawnCard::applyRunning() const
{
    return m_actions && m_actions->isApplyRunning(m_message.id);
}

// The token decides everything. With "abc" twice in a row the same widget comes back, and a new
// name or snapshot is ignored; when "xyz" follows, the old preview is dropped and another is made;
// with no token or an empty one the old preview goes and the result is null. The caller has to add
// the widget to the rows, or it stays hidden in the card.
QWidget *RedrawnCard::bookingPreview(const std::optional<QString> &token,
                                     const std::optional<QString> &recipientFirstName,
                                     const std::optional<BookingView> &snapshot)
{
    if (m_booking && (!token || m_booking->token() != *token)) {
        // Released first, so that redraw() no longer handles it as a kept widget. deleteLater()
        // leaves the object alive until control returns to the event loop, and the QPointer would
        // go on pointing to it, hence the explicit reset below.
        release(m_booking);
        m_booking->deleteLater();
        m_booking = nullptr;
    }
    if (!token || token->isEmpty())
        return nullptr;
    if (!m_booking) {
        m_booking = new BookingLinkPreview(*token, recipientFirstName, BookingLinkPreview::Mode::full, snapshot,
                                           BookingViewSource::shared(), this); // parent: this until placed
        keep(m_booking);
    }
    return m_booking;
}

RedrawnCard::SendActions RedrawnCard::addSendEnd(QVBoxLayout *body, const std::optional<QString> &error,
                                                 std::optional<ProposalStatus> status, bool free, bool sendable,
                                                 const QString &sentText, const std::function<void()> &approve,
                                                 const std::function<void()> &beginEdit, bool answerLost)
{
    // The error line does not depend on the status: a card without a status can still show one,
    // and then gets null button pointers.
    if (error)
        body->addWidget(CardStatusRow::failed(*error, m_skin));
    if (!status)
        return {};
    return addSendActions(body, *status, free, sendable, sentText, approve, beginEdit, answerLost);
}

// Buttons are made without a parent and collected first, because which of them appear depends on
// the edit rules; buttonRow() then becomes their owner. As in addProposalActions(), the result
// holds only what the current status drew.
RedrawnCard::SendActions RedrawnCard::addSendActions(QVBoxLayout *body, ProposalStatus status, bool free, bool sendable,
                                                     const QString &sentText, const std::function<void()> &approve,
                                                     const std::function<void()> &beginEdit, bool answerLost)
{
    SendActions made;
    switch (status) {
    case ProposalStatus::pending: {
        // A snapshot taken at drawing time. Typing does not rebuild the row, so a card that wants
        // its approve button to follow the text must update it from editedTextChanged() through
        // the returned pointer. Needs an editor even when edit mode is off.
        const EditCommit::ActionRow rules = EditCommit::actionRow(m_editing, m_editor->toPlainText());
        made.approve = MailCardParts::primary(QStringLiteral("Approve & send"), QStringLiteral("paperplane.fill"), 11,
                                              6, nullptr);
        made.approve->setObjectName(QStringLiteral("approveButton"));
        // Three independent conditions: no approval is running, the recipient can be sent to, and
        // the edit rules accept the text. One false is enough to disable the button.
        made.approve->setEnabled(free && sendable && rules.sendEnabled);
        connect(made.approve, &QAbstractButton::clicked, this, approve);
        QList<QWidget *> buttons{made.approve};
        if (rules.showsCancel) {
            made.cancel = MailCardParts::ghost(MailCardCopy::cancel, nullptr);
            made.cancel->setObjectName(QStringLiteral("cancelButton"));
            made.cancel->setEnabled(free);
            // Closes without committing. The typed text stays in the hidden editor until
            // beginEditing() overwrites it with the stored text.
            connect(made.cancel, &QAbstractButton::clicked, this, [this] { setEditing(false); });
            buttons.append(made.cancel);
        }
        if (rules.showsEdit) {
            made.edit = new CardButton(CardButton::Look::ghost, QStringLiteral("Edit"),
                                       CardButton::Symbol{QStringLiteral("pencil"), 11, 5}, nullptr);
            made.edit->setObjectName(QStringLiteral("editButton"));
            made.edit->setEnabled(free);
            connect(made.edit, &QAbstractButton::clicked, this, beginEdit);
            buttons.append(made.edit);
        }
        if (rules.showsCardActions) {
            made.reject = MailCardParts::ghost(QStringLiteral("Discard"), nullptr);
            made.reject->setObjectName(QStringLiteral("rejectButton"));
            made.reject->setEnabled(free);
            connect(made.reject, &QAbstractButton::clicked, this, [this] {
                // Asked again at the click, because the view model may have started a run since
                // the row was drawn.
                if (m_actions && !applyRunning())
                    m_actions->rejectProposal(m_message.id);
            });
            buttons.append(made.reject);
        }
        body->addWidget(MailCardParts::buttonRow(buttons, 8, m_skin));
        break;
    }
    case ProposalStatus::executing:
        body->addWidget(CardStatusRow::executing(QStringLiteral("Sending…"), m_skin));
        break;
    case ProposalStatus::applied:
        body->addWidget(CardStatusRow::applied(sentText, m_skin));
        break;
    case ProposalStatus::failed:
        // With an empty symbol primary() makes no glyph, so the two zeros are not used.
        made.retry = MailCardParts::primary(CardStatusRow::retryText(answerLost), QString(), 0, 0, nullptr);
        made.retry->setObjectName(QStringLiteral("retryButton"));
        made.retry->setEnabled(free && sendable);
        connect(made.retry, &QAbstractButton::clicked, this, approve);
        body->addWidget(MailCardParts::buttonRow({made.retry}, 8, m_skin));
        break;
    case ProposalStatus::rejected:
        body->addWidget(MailCardParts::discardedText(m_skin));
        break;
    }
    return made;
}

// Searches the same shortened head that the card displays, so a link past the cut gives no
// preview. None also results when a link is found but no token can be taken from it.
std::optional<QString> RedrawnCard::shownBookingToken(const QString &body)
{
    const std::optional<QString> link = BookingPreviewRules::firstBookingUrl(CardDisplayLimits::bodyHead(body).shown);
    return link ? BookingPreviewRules::extractToken(*link) : std::nullopt;
}

// Rebuilds the rows in a fixed order: rescue the kept widgets, delete the rows, fill, then set
// visibility. An open editor, for example, moves from its row to the card, survives the deletion,
// is placed again by fill() and ends up visible; if fill() leaves it out, its parent is still the
// card and it is hidden. Parentage is thus the sole mark of whether a kept widget is in use.
void RedrawnCard::redraw()
{
    QVBoxLayout *body = m_skin->body();
    // Kept widgets may have been destroyed elsewhere, and the loops below use the pointers
    // unchecked.
    m_kept.removeAll(nullptr);
    // Kept widgets come home first, so rows they sat in (at any depth) can go.
    for (const QPointer<QWidget> &kept : std::as_const(m_kept)) {
        if (kept->parentWidget() != this) {
            kept->hide();
            kept->setParent(this);
        }
    }
    // takeAt() gives up the layout item, while the widget is still a child of the skin, so both
    // are deleted. A spacer has no widget, and deleting null does nothing. Rows should be added as
    // widgets: for a nested layout only the layout would be deleted here, and its widgets would
    // remain on the skin.
    while (QLayoutItem *item = body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    fill(body);
    // Set after fill(), so hasDrawn() is still false during the first one.
    m_drawn = true;
    // What fill() placed somewhere has a new parent; the rest stays hidden at home.
    for (const QPointer<QWidget> &kept : std::as_const(m_kept))
        kept->setVisible(kept->parentWidget() != this);
}

QPlainTextEdit *cardEditor(const QString &accessibleName, int minHeight, int maxHeight, QWidget *parent)
{
    auto *editor = new QPlainTextEdit(parent); // parent: the caller's
    editor->setObjectName(QStringLiteral("cardEditor"));
    editor->setAccessibleName(accessibleName);
    editor->setFont(AppFont::geist(13));
    editor->setMinimumHeight(minHeight);
    editor->setMaximumHeight(maxHeight);
    // Tab moves to the next control instead of typing a tab character, so the keyboard can leave
    // the editor.
    editor->setTabChangesFocus(true);
    // Without this the editor would appear at the card's corner along with the card, before any
    // row holds it.
    editor->hide();
    return editor;
}

namespace MailCardParts {

QWidget *warning(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *row = new QWidget(parent); // parent: the caller's
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Aligned to the top, so the triangle stays beside the first line when the text wraps.
    layout->addWidget(textLabel(SymbolGlyphs::text(u"exclamationmark.triangle.fill"), SymbolGlyphs::font(11),
                                AppColor::warnFg(), QStringLiteral("warningSymbol"), row),
                      0, Qt::AlignTop);
    auto *label = textLabel(text, AppFont::geist(11.5), AppColor::warnFg(), QStringLiteral("warningText"), row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = textLabel(text, AppFont::geistMono(11), AppColor::muted(), QStringLiteral("caption"), parent);
    // Fixed, so the texts beside several captions start at the same x; a caption wider than this
    // is clipped.
    label->setFixedWidth(24);
    return label;
}

QLabel *selectableText(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                       QWidget *parent, ShownText shown)
{
    // A wrapped label lays its whole text out again for every width asked: a megabyte from a broken
    // server would hold the window for seconds. What shows is a body's bounded head; the whole is
    // copied from the menu.
    const CardDisplayLimits::BodyHead head
        = shown == ShownText::title ? CardDisplayLimits::titleHead(text) : CardDisplayLimits::bodyHead(text);
    // An uncut text is shown as it is, without the ellipsis, the tooltip or the copy action.
    const bool cut = head.omitted > 0;
    // Its heights are kept per width: every layout pass asks several widths of each label.
    QLabel *label = wrappedTextLabel(cut ? head.shown + u'\u2026' : text, font, colour, objectName, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing to select or to read out: no stop for the keyboard.
    if (text.isEmpty())
        label->setFocusPolicy(Qt::NoFocus);
    if (cut) {
        label->setToolTip(QStringLiteral("Shortened: right-click to copy the whole text"));
        // The menu now consists of the label's actions, in place of the standard menu of a
        // selectable label. A selected part can still be copied with the keyboard.
        label->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *copyWhole = new QAction(QStringLiteral("Copy whole text"), label);
        // The lambda holds the full text for as long as the label lives, since the label itself
        // has just the head and an ellipsis.
        QObject::connect(copyWhole, &QAction::triggered, label,
                         [text] { QGuiApplication::clipboard()->setText(text); });
        label->addAction(copyWhole);
    }
    return label;
}

// Takes over `content`, whatever its parent was, so it is deleted with the holder. The bar has no
// height of its own: the row stretches it to the height of the content, and the content gets the
// width that is left.
QWidget *barred(QWidget *content, const QColor &colour, int gap, QWidget *parent)
{
    auto *holder = new QWidget(parent); // parent: the caller's
    holder->setObjectName(QStringLiteral("barredText"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    auto *bar = new QWidget(holder); // parent: the holder
    bar->setObjectName(QStringLiteral("hueBar"));
    bar->setFixedWidth(2);
    setGround(bar, colour);
    layout->addWidget(bar);
    content->setParent(holder);
    layout->addWidget(content, 1);
    return holder;
}

// The row becomes the owner of the items, which is why they may be made without a parent; they go
// when a redraw deletes the row. Null items are not allowed.
QWidget *buttonRow(const QList<QWidget *> &items, int spacing, QWidget *parent)
{
    auto *row = new QWidget(parent); // parent: the caller's
    row->setObjectName(QStringLiteral("cardActions"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items) {
        item->setParent(row);
        layout->addWidget(item);
    }
    layout->addStretch();
    return row;
}

CardButton *primary(const QString &text, const QString &symbol, qreal symbolSize, int spacing, QWidget *parent)
{
    std::optional<CardButton::Symbol> glyph;
    if (!symbol.isEmpty())
        glyph = CardButton::Symbol{symbol, symbolSize, spacing};
    return new CardButton(CardButton::Look::primary, text, glyph, parent); // parent: the caller's
}

CardButton *ghost(const QString &text, QWidget *parent)
{
    return new CardButton(CardButton::Look::ghost, text, std::nullopt, parent); // parent: the caller's
}

// Lays out the whole text with no limit, unlike selectableText(), so a text whose length the
// server decides belongs there instead.
QLabel *wrappedText(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                    QWidget *parent)
{
    return wrappedTextLabel(text, font, colour, objectName, parent);
}

// `objectName` goes to the label; the returned holder keeps the name barred() gave it. Rejection
// changes the text only, and the bar keeps its colour.
QWidget *barredTitle(const QString &text, const QColor &hue, bool rejected, const QString &objectName, QWidget *parent,
                     int gap)
{
    QFont font = AppFont::geist(14, QFont::Medium);
    font.setStrikeOut(rejected);
    // Made without a parent, since barred() puts it into the holder a few lines below.
    QLabel *label = selectableText(text, font, rejected ? AppColor::muted() : AppColor::fg(), objectName, nullptr,
                                   ShownText::title);
    QColor bar = hue;
    bar.setAlphaF(0.55);
    QWidget *holder = barred(label, bar, gap, parent);
    holder->setContentsMargins(0, 0, 2, 0);
    return holder;
}

// The text goes through selectableText() with its body limit, so a very long detail shows its head
// and offers the copy menu.
QWidget *detailLine(const QString &symbol, const QString &text, const QFont &font, int spacing,
                    const QString &objectName, QWidget *parent, int symbolWidth)
{
    auto *row = new QWidget(parent); // parent: the caller's
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    QLabel *glyph = textLabel(SymbolGlyphs::text(symbol), SymbolGlyphs::font(11), AppColor::muted(),
                              QStringLiteral("detailSymbol"), row);
    // Centred on the text's first line: a wrapped detail keeps its symbol at its start.
    glyph->setMinimumHeight(QFontMetrics(font).height());
    glyph->setAlignment(Qt::AlignVCenter);
    if (symbolWidth > 0) {
        glyph->setFixedWidth(symbolWidth);
        // setAlignment() replaces the earlier value, so the vertical flag has to be given again.
        glyph->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(selectableText(text, font, AppColor::fgSoft(), QStringLiteral("detailText"), row), 1);
    return row;
}

QLabel *discardedText(QWidget *parent)
{
    QLabel *text = CardStatusRow::rejected(QStringLiteral("Discarded"), parent);
    text->setObjectName(QStringLiteral("discardedText"));
    return text;
}

// An empty status equals neither applied nor rejected, so a card without a payload is not dimmed.
QWidget *sendEyebrow(const SendCardLook &look, bool reply, std::optional<ProposalStatus> status,
                     const QString &statusWord, QWidget *parent)
{
    return new CardEyebrow({reply ? QStringLiteral("arrowshape.turn.up.left") : look.symbol,
                            reply ? look.name + QStringLiteral(" reply") : look.name, statusWord, look.hue,
                            status == ProposalStatus::applied || status == ProposalStatus::rejected, std::nullopt},
                           parent);
}

// The column belongs to the holder, and widgets added to it become the holder's children. The
// caller still has to put the holder into the card's body.
ReplyContext replyContext(QWidget *parent)
{
    auto *holder = new QWidget(parent); // parent: the caller's
    holder->setObjectName(QStringLiteral("replyContext"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return {holder, column};
}

} // namespace MailCardParts

} // namespace quillstead
