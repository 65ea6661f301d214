/*
 * Draws the setup checklist as a card, a one-line strip, a compact rail button and a popup around
 * the card. The card and the strip share SetupTasksView: its setters store a changed value and
 * call rebuild(), which deletes the old controls and makes new ones from SetupChecklistRows. The
 * rail keeps its widgets and only refreshes them. Clicks leave as signals and don't alter the
 * state here; a view changes when its owner, or the bindings made by createBound(), pass in a new
 * state.
 */
#include "app/Main/Setup/SetupChecklistViews.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Setup/SetupChecklistRows.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/PopoverAccessible.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace quillstead {

namespace {

// The card and the strip: the card ground, a 2-point accent bar down the leading edge, the border.
void paintChecklistFrame(QWidget &widget, qreal radius)
{
    // The accent bar is a plain rectangle, so it is clipped to the rounded ground to follow the
    // corners. The clip is lifted before the border is stroked; otherwise the outer part of the
    // line would be cut off. The border comes last so that it lies over the bar.
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(widget.rect()).adjusted(0, 0, 0, -1);
    const QPainterPath shape = paintCardGround(painter, card, radius);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(card.left(), card.top(), 2, card.height()), AppColor::accent());
    painter.restore();
    strokeCardBorder(painter, card, radius);
}

// "flag.checkered" and "GETTING SET UP" in accent ink, 7 apart.
QWidget *heading(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("setupHeading"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(
        new GlyphIcon(std::nullopt, QStringLiteral("flag.checkered"), 10, QFont::DemiBold, AppColor::accentInk(), box));
    row->addWidget(textLabel(QStringLiteral("GETTING SET UP"), trackedMono(10, 1.3), AppColor::accentInk(),
                             QStringLiteral("setupEyebrow"), box));
    return box;
}

PlainTextButton *outlinedButton(const QString &title, QMargins padding, QWidget *parent)
{
    // The card's rows and the strip share this look and differ only in the padding they pass.
    PlainTextButton::Look look;
    look.font = AppFont::geist(12, QFont::Medium);
    look.colour = AppColor::fgSoft();
    look.fill = QColor(Qt::white);
    look.border = AppColor::hairlineStrong();
    look.padding = padding;
    look.radius = 8;
    auto *button = new PlainTextButton(title, look, parent);
    button->setObjectName(QStringLiteral("setupButton"));
    return button;
}

QString countText(const SetupTasksState &state, bool withDone)
{
    // With two steps done out of a total of 3, the card reads "2 OF 3 DONE" and the strip "2 OF
    // 3".
    return QStringLiteral("%1 OF %2").arg(state.doneCount()).arg(SetupTasksState::total)
        + (withDone ? QStringLiteral(" DONE") : QString());
}

void clearLayout(QLayout *layout)
{
    // A layout doesn't own the widgets placed in it, so deleting the item alone would leave the
    // old control on screen as a child of the view. Stretches have no widget, and deleting null
    // does nothing. Widgets inside a nested layout are not reached, so the layouts passed here
    // hold widgets and stretches directly. Deletion is immediate: pointers to the old controls are
    // invalid afterwards.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

SetupTaskRow::SetupTaskRow(bool done, QString symbol, const QString &name, const QString &sub,
                           const std::optional<QString> &button, const std::optional<QString> &secondary,
                           QWidget *parent)
    : QWidget(parent)
    , m_done(done)
    , m_symbol(std::move(symbol))
{
    setObjectName(QStringLiteral("setupTaskRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(11);

    auto *tile = new GlyphIcon(std::nullopt, m_symbol, 13, QFont::DemiBold,
                               done ? AppColor::badgeSentFg() : AppColor::accentInk(), this);
    // paintEvent() finds the tile by this name to draw the coloured square behind it; under
    // another name the glyph would stand without its ground.
    tile->setObjectName(QStringLiteral("setupTile"));
    tile->setFixedSize(32, 32);
    row->addWidget(tile);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QFont nameFont = AppFont::geist(13, QFont::DemiBold);
    nameFont.setStrikeOut(done);
    column->addWidget(
        textLabel(name, nameFont, done ? AppColor::muted() : AppColor::fg(), QStringLiteral("setupTaskName"), this));
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    QLabel *subLabel = textLabel(sub, AppFont::geist(11.5), AppColor::muted(), QStringLiteral("setupTaskSub"), this);
    // The first task's line, where its key can't reach Ondi, says why and what to do: it may take two lines.
    subLabel->setWordWrap(!secondary);
    // With a replay link the text keeps its natural width and the stretch added after the link
    // takes the spare room, which holds text, dot and link together. Without one the text takes
    // the whole width and may wrap.
    line->addWidget(subLabel, secondary ? 0 : 1);
    if (secondary) {
        line->addWidget(textLabel(QStringLiteral("·"), AppFont::geist(11.5), AppColor::muted2(),
                                  QStringLiteral("setupTaskDot"), this));
        PlainTextButton::Look look{AppFont::geist(11.5, QFont::Medium), AppColor::accentInk()};
        look.underline = true;
        m_secondary = new PlainTextButton(*secondary, look, this);
        m_secondary->setObjectName(QStringLiteral("setupTaskLink"));
        connect(m_secondary, &QPushButton::clicked, this, &SetupTaskRow::secondaryClicked);
        line->addWidget(m_secondary);
        line->addStretch(1);
    }
    column->addLayout(line);
    row->addLayout(column, 1);

    // A done row gets no button even if a title is passed. button() then returns null, as
    // secondary() does without a link, so callers test both.
    if (button && !done) {
        m_button = outlinedButton(*button, QMargins(13, 8, 13, 8), this);
        connect(m_button, &QPushButton::clicked, this, &SetupTaskRow::buttonClicked);
        row->addWidget(m_button);
    }
}

void SetupTaskRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1-pixel border on pixel centres, which keeps the
    // straight edges crisp and the outer half of the line inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_done ? Qt::NoPen : QPen(AppColor::hairline(), 1));
    painter.setBrush(m_done ? AppColor::soft() : QColor(Qt::white));
    painter.drawRoundedRect(shape, 10, 10);
    // Child widgets paint after their parent, so this square ends up beneath the glyph. Its place
    // is read from the layout at each paint and follows a resize.
    if (const QWidget *tile = findChild<QWidget *>(QStringLiteral("setupTile"))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_done ? AppColor::badgeSentBg() : AppColor::accentSoft());
        painter.drawRoundedRect(QRectF(tile->geometry()), 9, 9);
    }
}

// rebuild() is not called here: it is pure virtual and the derived part doesn't exist yet. Each
// derived constructor makes its layouts first and then calls it.
SetupTasksView::SetupTasksView(SetupTasksState state, QString assistantKeyLabel, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_assistantKeyLabel(std::move(assistantKeyLabel))
{
}

void SetupTasksView::setState(const SetupTasksState &state)
{
    // Rebuilding destroys the buttons, and with them any keyboard focus they hold, so an equal
    // state leaves everything in place.
    if (state == m_state)
        return;
    m_state = state;
    rebuild();
}

void SetupTasksView::setAssistantKeyLabel(const QString &label)
{
    if (label == m_assistantKeyLabel)
        return;
    m_assistantKeyLabel = label;
    rebuild();
}

void SetupTasksView::setAssistantKeyReaches(KeyReach reach)
{
    // exchange() stores the new value and returns the old one, so rebuild() already reads the new
    // reach when it runs.
    if (std::exchange(m_assistantKeyReach, reach) != reach)
        rebuild();
}

SetupTasksCard::SetupTasksCard(SetupTasksState state, QString assistantKeyLabel, bool offersReplay, QWidget *parent)
    : SetupTasksView(state, std::move(assistantKeyLabel), parent)
    , m_offersReplay(offersReplay)
{
    setObjectName(QStringLiteral("setupTasksCard"));
    setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 15, 16, 13);
    column->setSpacing(11);

    auto *eyebrow = new QHBoxLayout;
    eyebrow->setSpacing(7);
    eyebrow->addWidget(heading(this));
    eyebrow->addStretch(1);
    // Left empty here; rebuild() writes the count.
    m_count = textLabel({}, trackedMono(10, 1.1), AppColor::muted2(), QStringLiteral("setupCount"), this);
    eyebrow->addWidget(m_count);
    column->addLayout(eyebrow);

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(9);
    column->addLayout(m_rows);

    QLabel *note = textLabel(QStringLiteral("Take these at your own pace — nothing here blocks you from delegating."),
                             AppFont::geist(11.5), AppColor::muted2(), QStringLiteral("setupNote"), this);
    note->setWordWrap(true);
    column->addWidget(note);
    // Comes last because rebuild() uses m_count and m_rows. The heading and the note are made once
    // and survive later rebuilds.
    rebuild();
}

void SetupTasksCard::rebuild()
{
    // Only the count's text changes, while the rows are all replaced. The new rows are children of
    // the card, which deletes them if no later rebuild does.
    m_count->setText(countText(state(), true));
    clearLayout(m_rows);
    for (const SetupChecklistRows::Row &content :
         SetupChecklistRows::rows(state(), assistantKeyLabel(), assistantKeyReach(), m_offersReplay)) {
        auto *row = new SetupTaskRow(content.done, content.symbol, content.name, content.sub, content.button,
                                     content.secondary, this);
        // The title alone is ambiguous to a screen reader, so the step's context is added as a
        // description. The first task has no button and finished rows have lost theirs, hence the
        // test.
        if (row->button())
            row->button()->setAccessibleDescription(SetupChecklistRows::buttonContext(content.step));
        if (row->secondary())
            row->secondary()->setAccessibleDescription(SetupChecklistRows::replayContext());
        // Signals are connected by step whether or not the row has a button; without one the
        // signal simply isn't emitted. The first task has no action to send on.
        if (content.step == SetupTasksState::Step::integrations)
            connect(row, &SetupTaskRow::buttonClicked, this, &SetupTasksCard::addIntegrationsRequested);
        if (content.step == SetupTasksState::Step::tour) {
            connect(row, &SetupTaskRow::buttonClicked, this, &SetupTasksCard::startTourRequested);
            connect(row, &SetupTaskRow::secondaryClicked, this, &SetupTasksCard::replayMainTourRequested);
        }
        m_rows->addWidget(row);
    }
}

void SetupTasksCard::paintEvent(QPaintEvent *)
{
    paintChecklistFrame(*this, 11);
}

SetupStrip::SetupStrip(SetupTasksState state, QString assistantKeyLabel, QWidget *parent)
    : SetupTasksView(state, std::move(assistantKeyLabel), parent)
{
    setObjectName(QStringLiteral("setupStrip"));
    setMaximumWidth(maxWidth);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(14, 9, 14, 9);
    m_row->setSpacing(12);
    rebuild();
}

SetupStrip *SetupStrip::createBound(const QString &assistantKeyLabel, QWidget *parent)
{
    // The lambdas keep a reference to the model, which therefore has to outlive the strip's
    // connections.
    SetupTasksModel &model = SetupTasksModel::shared();
    const auto current = [&model] {
        // The first task is passed as not done on every update, so this binding follows the
        // integrations and the helpers tour only.
        return SetupTasksState{model.integrationsConnected(), model.helpersTourSeen(), false};
    };
    auto *strip = new SetupStrip(current(), assistantKeyLabel, parent);
    // Reads both values afresh instead of taking them from the signal, so either source can
    // trigger it. setState() drops the call if nothing changed. With the strip as the connections'
    // context object, they end when it is destroyed.
    const auto follow = [strip, current] { strip->setState(current()); };
    connect(&model, &SetupTasksModel::integrationsConnectedChanged, strip, follow);
    // This signal reports changes by key, so other settings are filtered out before the state is
    // read again.
    connect(&Defaults::shared(), &Defaults::changed, strip, [follow](const QString &key) {
        if (key == SetupTasksModel::helpersTourSeenKey)
            follow();
    });
    // Connected before the strip is handed to the caller, so the first show can't be missed. A
    // result that changes the connection comes back through integrationsConnectedChanged.
    connect(strip, &SetupStrip::shownFirstTime, &model,
            [&model] { detach(model.refreshIntegrations(false), "setup: integrations refresh"); });
    return strip;
}

void SetupStrip::rebuild()
{
    clearLayout(m_row);
    m_row->addWidget(heading(this));
    bool hinted = false;
    // currentStep() is asked only while a step is still open. With everything done the strip keeps
    // just its heading and the count.
    if (state().doneCount() < SetupTasksState::total) {
        const SetupTasksState::Step step = state().currentStep();
        m_row->addWidget(textLabel(SetupChecklistRows::stepName(step), AppFont::geist(12.5, QFont::Medium),
                                   AppColor::fg(), QStringLiteral("setupStepName"), this));
        if (const auto hint = SetupChecklistRows::stepHint(step, assistantKeyLabel(), assistantKeyReach())) {
            QLabel *label
                = textLabel(*hint, AppFont::geist(11.5), AppColor::muted(), QStringLiteral("setupStepHint"), this);
            // Where the key can't reach Ondi the hint says why and what to do: it may take two lines.
            label->setWordWrap(true);
            m_row->addWidget(label, 1);
            hinted = true;
        }
    }
    // A wrapping hint takes the room itself: beside a stretch it would wrap at half of it.
    if (!hinted)
        m_row->addStretch(1);
    // The button goes by the two flags, not by the hint: "Add" comes first while integrations are
    // missing, even if the tour is done, then "Start tour". Once both are done there is no button,
    // since the first task is not started from here.
    if (!(state().integrationsDone && state().tourDone)) {
        const bool add = !state().integrationsDone;
        auto *button
            = outlinedButton(add ? QStringLiteral("Add") : QStringLiteral("Start tour"), QMargins(12, 6, 12, 6), this);
        button->setAccessibleDescription(
            SetupChecklistRows::buttonContext(add ? SetupTasksState::Step::integrations : SetupTasksState::Step::tour));
        connect(button, &QPushButton::clicked, this,
                add ? &SetupStrip::addIntegrationsRequested : &SetupStrip::startTourRequested);
        m_row->addWidget(button);
    }
    m_row->addWidget(textLabel(countText(state(), false), trackedMono(10, 1.1), AppColor::muted2(),
                               QStringLiteral("setupCount"), this));
    // The call made from the constructor also emits this, before anyone can be connected, so
    // listeners hear of later rebuilds only.
    Q_EMIT redrawn();
}

void SetupStrip::paintEvent(QPaintEvent *)
{
    paintChecklistFrame(*this, 10);
}

void SetupStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, so the flag limits the signal to the
    // first. It is set before emitting, so a slot that causes another show can't trigger a second
    // signal.
    if (!m_wasShown) {
        m_wasShown = true;
        Q_EMIT shownFirstTime();
    }
}

FinishSetupRail::FinishSetupRail(SetupTasksState state, QWidget *parent)
    : QAbstractButton(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("finishSetupRail"));
    setAccessibleName(QStringLiteral("Finish setup"));
    setFocusPolicy(Qt::StrongFocus);
    // A button's texts take the button text colour; the rail's labels keep the colours they were given.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(10);
    auto *flag = new GlyphIcon(std::nullopt, QStringLiteral("flag.checkered"), 11, QFont::DemiBold,
                               AppColor::accentOnDark(), this);
    flag->setFixedSize(18, 18);
    row->addWidget(flag);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(textLabel(QStringLiteral("Finish setup"), AppFont::geist(12.5, QFont::Medium), AppColor::sideFg(),
                                QStringLiteral("railTitle"), this));
    m_left = textLabel({}, AppFont::geist(10.5), AppColor::sideMuted2(), QStringLiteral("railLeft"), this);
    column->addWidget(m_left);
    row->addLayout(column, 1);

    m_bar = new QWidget(this);
    // An empty widget that only reserves 44 by 4 in the layout. The rail's own paintEvent() draws
    // the track and the fill at its geometry.
    m_bar->setObjectName(QStringLiteral("railProgress"));
    m_bar->setFixedSize(int(barWidth), 4);
    row->addWidget(m_bar);
    PlainTextButton::Look look{AppFont::geist(9, QFont::Bold), AppColor::sideMuted()};
    look.fill = QColor(255, 255, 255, 20);
    // The title is empty because the cross is a glyph laid over the button, so the accessible name
    // and the tooltip have to say what it does.
    m_dismiss = new PlainTextButton(QString(), look, this);
    m_dismiss->setObjectName(QStringLiteral("railDismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Hide — finish later from the account menu"));
    m_dismiss->setToolTip(QStringLiteral("Hide — finish later from the account menu"));
    m_dismiss->setFixedSize(18, 18);
    auto *cross = new QHBoxLayout(m_dismiss);
    cross->setContentsMargins(0, 0, 0, 0);
    auto *glyph
        = new GlyphIcon(std::nullopt, QStringLiteral("xmark"), 9, QFont::Bold, AppColor::sideMuted(), m_dismiss);
    // Lets presses on the cross fall through to the button beneath it; otherwise the glyph would
    // be what the mouse hits.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    cross->addWidget(glyph, 0, Qt::AlignCenter);
    connect(m_dismiss, &QPushButton::clicked, this, &FinishSetupRail::dismissRequested);
    row->addWidget(m_dismiss);
    connect(this, &QAbstractButton::clicked, this, &FinishSetupRail::openRequested);
    // Needs m_left, m_bar and m_dismiss, so it runs once all of them exist. It also hides the
    // dismiss button until the pointer arrives.
    refresh();
}

void FinishSetupRail::setState(const SetupTasksState &state)
{
    // No comparison is needed here: refresh() makes no widgets, so repeating it with an equal
    // state loses nothing.
    m_state = state;
    refresh();
}

void FinishSetupRail::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    refresh();
}

void FinishSetupRail::refresh()
{
    // Counts what remains, unlike the card and the strip: with one step done out of 3 it reads "2
    // of 3 left".
    m_left->setText(
        QStringLiteral("%1 of %2 left").arg(SetupTasksState::total - m_state.doneCount()).arg(SetupTasksState::total));
    // The bar and the dismiss button take turns, so just one of them takes up room in the row. The
    // repaint is needed as well, because the background's strength and the progress bar are drawn
    // by the rail itself.
    m_bar->setVisible(!m_hovering);
    m_dismiss->setVisible(m_hovering);
    update();
}

void FinishSetupRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColor::sideLine(), 1));
    painter.setBrush(QColor(255, 255, 255, m_hovering ? 20 : 13)); // white at 0.08 and 0.05
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (m_bar->isVisible()) {
        const QRectF track(m_bar->geometry());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 36)); // white at 0.14
        painter.drawRoundedRect(track, 2, 2);
        // With a total of 3, one finished step fills 44 / 3, about 14.7, of the track. With none
        // the track stays empty.
        if (barFill() > 0) {
            painter.setBrush(AppColor::accentOnDark());
            painter.drawRoundedRect(QRectF(track.left(), track.top(), barFill(), track.height()), 2, 2);
        }
    }
}

void FinishSetupRail::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void FinishSetupRail::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

// Space presses it as any button; Return and Enter as well, as the sidebar's other buttons.
void FinishSetupRail::keyPressEvent(QKeyEvent *event)
{
    // A held key sends repeats, which are left out here so that one long press opens the checklist
    // once. click() emits clicked(), so the keyboard takes the same path to openRequested() as the
    // mouse.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

SetupTasksPopover::SetupTasksPopover(SetupTasksState state, QString assistantKeyLabel, bool offersReplay,
                                     QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_card(new SetupTasksCard(state, std::move(assistantKeyLabel), offersReplay, this))
{
    setObjectName(QStringLiteral("setupTasksPopover"));
    PopoverAccessible::present(*this, QStringLiteral("Finish setup"), false);
    // The popup frees itself when closed, so a pointer kept by a caller goes stale at that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setGround(this, AppColor::bgElev());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    layout->addWidget(m_card);
    // Less the inset on both sides, the card gets 480 - 2 * 12 = 456, well under its own maximum
    // of 560.
    setFixedWidth(popoverWidth);
    // Makes a slot that closes the popup and then emits the given signal, so a receiver that opens
    // another window doesn't find this one still up. Emitting after close() works because
    // delete-on-close defers the deletion to the event loop, which leaves `this` valid until the
    // slot returns.
    const auto closeThen = [this](void (SetupTasksPopover::*intent)()) {
        return [this, intent] {
            close();
            Q_EMIT(this->*intent)();
        };
    };
    connect(m_card, &SetupTasksCard::addIntegrationsRequested, this,
            closeThen(&SetupTasksPopover::addIntegrationsRequested));
    connect(m_card, &SetupTasksCard::startTourRequested, this, closeThen(&SetupTasksPopover::startTourRequested));
    connect(m_card, &SetupTasksCard::replayMainTourRequested, this,
            closeThen(&SetupTasksPopover::replayMainTourRequested));
}

SetupTasksPopover *SetupTasksPopover::open(QWidget *anchor, SetupTasksState state, QString assistantKeyLabel,
                                           bool offersReplay)
{
    auto *popover = new SetupTasksPopover(state, std::move(assistantKeyLabel), offersReplay, anchor);
    // The height is needed to centre the popup on the anchor, so it is sized before it is placed.
    popover->adjustSize();
    const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // QRect::right() is the last column inside the rectangle: an anchor at 0 that is 200 wide has
    // 199 there, and the popup starts at 207.
    QRect placed(QPoint(bounds.right() + 8, bounds.center().y() - popover->height() / 2), popover->size());
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // clamp() requires that its lower bound not exceed the upper one, which max() ensures when
        // the popup is larger than the screen area; its top or left edge then stays at the area's
        // edge. For an area from 0 to 1079 and a popup 300 high, the top is held between 0 and
        // 779. Near the right edge the shift to the left may cover the anchor.
        placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height())));
        placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width())));
    }
    // Moved before it is shown, so it doesn't first appear elsewhere and jump.
    popover->move(placed.topLeft());
    popover->show();
    return popover;
}

} // namespace quillstead
