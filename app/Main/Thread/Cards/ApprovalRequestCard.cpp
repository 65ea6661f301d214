/*
 * Draws a batch of items that the user approves, skips or edits one by one and then confirms
 * together. The card is rebuilt by `redraw`, with `fill` laying out header, lazily built rows,
 * status and footer from a cached reading of the payload. What must outlive a rebuild sits in
 * members: typed text in `m_edits`, the open item in `m_expanded` and measured row heights.
 * Presses go out through `actions()`, after checks that the card is free to act and that the
 * payload could be read whole.
 */
#include "app/Main/Thread/Cards/ApprovalRequestCard.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "ui/DesignTokens.h"
#include "ui/LazyColumn.h"
#include "ui/LineLimitedText.h"
#include "ui/RoleAccessible.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

namespace {

const QString unreadableItems = QStringLiteral(
    "Some of these items couldn't be read, so nothing can be approved here. Ask Ondi to send them again.");

using Decision = ApprovalRequestPayload::Decision;

QString rowButtonName(const QString &itemId, const QString &which)
{
    // `rowButton` finds the button again by this exact name; item "42" gives
    // "approvalRow:approve:42".
    return QStringLiteral("approvalRow:%1:%2").arg(which, itemId);
}

QString fieldEditorName(const QString &itemId, const QString &label)
{
    return QStringLiteral("approvalField:%1:%2").arg(itemId, label);
}

// Before any row was measured at a width.
constexpr int unmeasuredRowHeight = 44;
// The key of the last row measured at a width, whatever its shape.
constexpr int anyShape = 0xff;

quint64 shapeKey(int width, int shape)
{
    // The shape takes the low eight bits and the width the bits above: width 300 and shape 5 give
    // 300 * 256 + 5 = 76805. Real shapes run from 0 to 15, so they can't collide with `anyShape`,
    // and a shape above 255 would spill into the width.
    return quint64(quint32(width)) << 8 | quint64(shape);
}

bool hasItemDecided(const ApprovalRequestPayload &request, Decision decision)
{
    // False for a request without items.
    return std::any_of(request.items.cbegin(), request.items.cend(),
                       [&](const ApprovalRequestPayload::Item &item) { return item.decision == decision; });
}

} // namespace

ApprovalRequestCard::ApprovalRequestCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : RedrawnCard(MessageKind::approvalRequest, message, CardHue::task(), actions, parent, CardSkin::Kind::b)
{
    setObjectName(QStringLiteral("approvalRequestCard"));
    redraw();
}

std::shared_ptr<const ApprovalRequestItems> ApprovalRequestCard::reading() const
{
    if (!m_message.payload)
        return nullptr;
    // Parsed again only when the payload differs from the one last read. The result is shared, so
    // row callbacks that hold an older reading keep it alive after this one replaces it.
    if (!m_reading || m_readFrom != *m_message.payload) {
        m_reading = ApprovalRequestItems::of(*m_message.payload);
        m_readFrom = *m_message.payload;
    }
    return m_reading;
}

bool ApprovalRequestCard::free() const
{
    return canStartApproval();
}

void ApprovalRequestCard::buildRowOf(const QString &itemId) const
{
    // There is no column until `fill` has had a readable payload.
    if (!m_rows)
        return;
    const std::shared_ptr<const ApprovalRequestItems> items = reading();
    if (!items)
        return;
    const qsizetype found = items->indexOf(itemId);
    // An unknown id is skipped, and so is an index past the column's end, since the reading may be
    // newer than the rows on screen.
    if (found >= 0 && found < m_rows->count())
        m_rows->ensureBuilt(found);
}

QAbstractButton *ApprovalRequestCard::rowButton(const QString &itemId, const QString &which) const
{
    // Rows are built lazily, so a row not built yet has no button to find until this is done.
    buildRowOf(itemId);
    return findChild<QAbstractButton *>(rowButtonName(itemId, which));
}

QWidget *ApprovalRequestCard::fieldEditor(const QString &itemId, const QString &label) const
{
    buildRowOf(itemId);
    // Null unless the item is open and the field can be edited, since only then does an editor
    // with this name exist.
    return findChild<QWidget *>(fieldEditorName(itemId, label));
}

void ApprovalRequestCard::confirm()
{
    const std::shared_ptr<const ApprovalRequestItems> items = reading();
    // `readsWhole` comes last because it is more than a test: on failure it marks the card and
    // redraws it, which should happen only when the press would otherwise have counted.
    if (!free() || !items || items->request().status != ProposalStatus::pending
        || !hasItemDecided(items->counted(), Decision::approved) || !readsWhole(*items))
        return;
    m_inFlight = true;
    // Submitting may lead to the card's destruction. The guarded pointer turns null then, and no
    // member may be touched after that.
    const QPointer<ApprovalRequestCard> self(this);
    actions()->submitApprovalRequest(m_message.id, m_edits);
    if (!self)
        return;
    // Cleared before the redraw, so the new footer is not drawn for a submission that has already
    // returned.
    m_inFlight = false;
    redraw();
}

void ApprovalRequestCard::toggleExpand(const QString &itemId)
{
    // At most one item is open: pressing the open one closes it, pressing another moves the
    // opening there. Typed text stays in `m_edits` and shows again when the item is reopened.
    m_expanded = m_expanded == itemId ? std::nullopt : std::optional<QString>(itemId);
    redraw();
}

bool ApprovalRequestCard::readsWhole(const ApprovalRequestItems &items)
{
    if (items.readsWhole())
        return true;
    // Said on the card, not lost: the press would change nothing that is stored.
    m_unreadable = true;
    // `fill` now shows the error row and leaves out the footer.
    redraw();
    return false;
}

void ApprovalRequestCard::decide(const QString &itemId, Decision decision)
{
    const std::shared_ptr<const ApprovalRequestItems> items = reading();
    if (!free() || !items || !readsWhole(*items))
        return;
    // Stays empty when nothing was typed for this item, which the receiver can tell apart from an
    // empty set of edits.
    std::optional<QHash<QString, QString>> typed;
    if (const auto found = m_edits.constFind(itemId); found != m_edits.cend())
        typed = *found;
    actions()->setApprovalDecision(m_message.id, itemId, decision, typed);
}

void ApprovalRequestCard::approveAll()
{
    const std::shared_ptr<const ApprovalRequestItems> items = reading();
    // Takes the edits of the whole card along, where `decide` sends those of one item.
    if (free() && items && readsWhole(*items))
        actions()->approveAllApprovalItems(m_message.id, m_edits);
}

void ApprovalRequestCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // The old buttons belong to the previous drawing. Clearing the pointers first means the early
    // returns below leave null behind and not pointers to buttons that are gone.
    m_confirm = m_approveAll = m_discard = nullptr;
    const std::shared_ptr<const ApprovalRequestItems> items = reading();
    // Set before the early return, so a card whose items can't be read also drops an earlier
    // rejected look.
    skin()->setRejected(items && items->request().status == ProposalStatus::rejected);
    if (!items)
        return;
    // Points into the reading, which the local `items` keeps alive for the length of this call.
    const ApprovalRequestPayload *request = &items->counted();
    const ProposalStatus status = request->status;
    const bool pending = status == ProposalStatus::pending;

    body->addWidget(new CardBandHeader(
        {QStringLiteral("checkmark.seal"), request->title, ApprovalCardRules::statusText(*request), CardHue::task(),
         status == ProposalStatus::applied || status == ProposalStatus::rejected, std::nullopt},
        host));

    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("approvalBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    if (request->summary && !request->summary->isEmpty())
        column->addWidget(MailCardParts::wrappedText(*request->summary, AppFont::geist(12.5), AppColor::muted(),
                                                     QStringLiteral("approvalSummary"), content));
    // Must have one slot per item before the column exists, because its callbacks index this
    // without a range check. Emptying it also makes each row's shape be worked out afresh after a
    // redraw, while `m_rowHeights` is kept.
    m_drawn.assign(std::size_t(items->count()), {});
    // The three callbacks build a row, guess its height before it is built, and record the height
    // once measured. Each holds its own copy of `items`, so rows built later, while scrolling,
    // come from the same reading as this drawing.
    m_rows = new LazyColumn(items->count(), 6,
                            {[this, items, pending](qsizetype index, QWidget *parent) {
                                 return itemRow(items->item(index), pending, parent);
                             },
                             [this, items, pending](qsizetype index, int width) {
                                 return estimatedRowHeight(*items, index, pending, width);
                             },
                             [this, items, pending](qsizetype index, int width, int height) {
                                 rememberRowHeight(*items, index, pending, width, height);
                             }},
                            content);
    m_rows->setObjectName(QStringLiteral("approvalItems"));
    column->addWidget(m_rows);
    if (items->count() == 0)
        column->addWidget(MailCardParts::wrappedText(QStringLiteral("This request has no items left to approve."),
                                                     AppFont::geist(12.5), AppColor::fgSoft(),
                                                     QStringLiteral("approvalNoItems"), content));
    if (request->errorMessage && !request->errorMessage->isEmpty())
        column->addWidget(CardStatusRow::failed(*request->errorMessage, content));
    // Ends the card here: the error takes the place of the status row, and without a footer there
    // is no button to confirm, approve all or discard.
    if (m_unreadable) {
        column->addWidget(CardStatusRow::failed(unreadableItems, content));
        body->addWidget(content);
        return;
    }
    // Null for a status that has no row of its own.
    if (QWidget *row = CardStatusRow::forStatus(
            status,
            CardStatusRow::endRows(QStringLiteral("Handing off\u2026"), ApprovalCardRules::appliedSummary(*request)),
            content))
        column->addWidget(row);
    body->addWidget(content);

    // Once the request is settled or under way the footer goes, and the rows are drawn without
    // buttons.
    if (!pending)
        return;
    const bool canAct = free();
    CardFooterWell *footer = CardFooterWell::buttonRow(host);
    QWidget *row = footer->content();
    m_confirm = new CardButton(CardButton::Look::primary, ApprovalCardRules::confirmLabel(*request),
                               CardButton::Symbol{QStringLiteral("checkmark"), 12, 6}, row);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // Needs one approved item, not a decision on each: with three items, one approved and two
    // undecided, it is enabled.
    m_confirm->setEnabled(canAct && hasItemDecided(*request, Decision::approved));
    connect(m_confirm, &QAbstractButton::clicked, this, &ApprovalRequestCard::confirm);
    footer->add(m_confirm);
    // Offered while at least one item is undecided; with each one approved or skipped it is left
    // out.
    if (hasItemDecided(*request, Decision::pending)) {
        m_approveAll = MailCardParts::ghost(QStringLiteral("Approve all"), row);
        m_approveAll->setObjectName(QStringLiteral("approveAllButton"));
        m_approveAll->setEnabled(canAct);
        connect(m_approveAll, &QAbstractButton::clicked, this, &ApprovalRequestCard::approveAll);
        footer->add(m_approveAll);
    }
    m_discard = makeRejectButton(QStringLiteral("Discard"), row);
    footer->add(m_discard);
    body->addWidget(footer);
}

// Returns the per-drawing record of a row and works out its shape at most once. A negative shape
// means not known yet. With `read` set the item is looked at in any case; otherwise only on the
// first visit, and only if a height from an earlier drawing is there to compare with. Long lists
// are thus estimated without reading items that were never built.
ApprovalRequestCard::DrawnRow &ApprovalRequestCard::drawnRow(const ApprovalRequestItems &items, qsizetype index,
                                                             bool editable, bool read)
{
    DrawnRow &row = m_drawn[std::size_t(index)];
    if (row.shape < 0 && (read || (!row.checked && m_rowHeights.contains(index)))) {
        const ApprovalRequestPayload::Item &item = items.item(index);
        const bool open = m_expanded == item.id;
        const bool subtitle = item.subtitle && !item.subtitle->isEmpty();
        const bool preview = !open && ApprovalCardRules::previewLine(m_edits, item).has_value();
        // One bit for each thing that changes the height: open 1, subtitle 2, preview 4, editable
        // 8. A closed, editable row with subtitle and preview has 2 + 4 + 8 = 14. Preview is never
        // set together with open, as in `itemRow`.
        row.shape = int(open) | int(subtitle) << 1 | int(preview) << 2 | int(editable) << 3;
        // A default value when no height was remembered for this index.
        row.known = m_rowHeights.value(index);
    }
    // Spares later estimates the hash lookup for a row that has no remembered height.
    row.checked = true;
    return row;
}

// Goes from the best guess to the poorest: this row's own height, a row of the same shape, any row
// at this width, then the constant. If the last row measured at width 300 was 60 high, an unread
// row there is put at 60; at a width where nothing was measured it is 44.
int ApprovalRequestCard::estimatedRowHeight(const ApprovalRequestItems &items, qsizetype index, bool editable,
                                            int width)
{
    const DrawnRow &row = drawnRow(items, index, editable, false);
    // A row never built is not read for a guess: any row at this width is nearer than a constant.
    // Asked for every such row in turn at one width.
    if (row.shape < 0) {
        // Keeps the answer for one width, so a long run of unread rows costs one hash lookup.
        if (width != m_anyShapeHeight.width)
            m_anyShapeHeight = {width, anyShape, m_shapeHeights.value(shapeKey(width, anyShape), unmeasuredRowHeight)};
        return m_anyShapeHeight.height;
    }
    // Both must match: a row that was opened since, or a column that changed width, makes the
    // remembered height useless.
    if (row.known.width == width && row.known.shape == row.shape)
        return row.known.height;
    if (const auto typical = m_shapeHeights.constFind(shapeKey(width, row.shape)); typical != m_shapeHeights.cend())
        return *typical;
    // Any row at this width is nearer than a constant.
    return m_shapeHeights.value(shapeKey(width, anyShape), unmeasuredRowHeight);
}

void ApprovalRequestCard::rememberRowHeight(const ApprovalRequestItems &items, qsizetype index, bool editable,
                                            int width, int height)
{
    // The row has just been built, so reading its item now costs little and gives the real shape
    // for the keys below.
    DrawnRow &row = drawnRow(items, index, editable, true);
    // Only the width the rows have stands in for a row after a redraw; the layout also tries others.
    if (m_rows && m_rows->width() == width) {
        row.known = {width, row.shape, height};
        m_rowHeights.insert(index, row.known);
    }

    // Recorded for other widths too, unlike the row's own height: these entries are keyed by width
    // and can't be mistaken for one another. The second entry holds the latest row of any shape.
    m_shapeHeights.insert(shapeKey(width, row.shape), height);
    m_shapeHeights.insert(shapeKey(width, anyShape), height);
    // Otherwise unread rows would go on getting the height from before this measurement.
    m_anyShapeHeight = {};
}

// Builds one row: decision glyph, titles and, while editable, the three small buttons, with either
// the fields or a one-line preview below. What is added or dropped here by condition has to be
// matched by the shape bits in `drawnRow`, or heights of unlike rows get mixed.
QWidget *ApprovalRequestCard::itemRow(const ApprovalRequestPayload::Item &item, bool editable, QWidget *parent)
{
    const bool open = m_expanded == item.id;
    auto *panel = new RoundedPanel(open ? AppColor::soft() : QColor(Qt::transparent), 8, std::nullopt, parent);
    panel->setObjectName(QStringLiteral("approvalItem"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    QColor pendingGlyph = AppColor::muted();
    pendingGlyph.setAlphaF(0.6);
    const bool skipped = item.decision == Decision::skipped;
    const QString glyph = item.decision == Decision::approved ? QStringLiteral("checkmark.circle.fill")
        : skipped                                             ? QStringLiteral("minus.circle")
                                                              : QStringLiteral("circle");
    const QColor glyphColour = item.decision == Decision::approved ? CardHue::task()
        : skipped                                                  ? AppColor::muted()
                                                                   : pendingGlyph;
    QLabel *decision = textLabel(SymbolGlyphs::text(glyph), SymbolGlyphs::font(11), glyphColour,
                                 QStringLiteral("decisionGlyph"), panel);
    // The label's text is a symbol character, so the decision is given in words for a screen
    // reader.
    decision->setAccessibleName(rawValue(item.decision));
    header->addWidget(decision, 0, Qt::AlignTop);
    // What sits below the title starts where the title does.
    const int textIndent = decision->sizeHint().width() + header->spacing();

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    QFont titleFont = AppFont::geist(13);
    titleFont.setStrikeOut(skipped);
    titles->addWidget(MailCardParts::wrappedText(item.title, titleFont, skipped ? AppColor::muted() : AppColor::fg(),
                                                 QStringLiteral("itemTitle"), panel));
    if (item.subtitle && !item.subtitle->isEmpty()) {
        auto *subtitle = new LineLimitedText(panel);
        subtitle->setObjectName(QStringLiteral("itemSubtitle"));
        subtitle->setTextFont(AppFont::geist(11));
        subtitle->setColour(AppColor::muted());
        // Subtitle and preview are both held to one line, so closed rows of one shape differ in
        // height mainly by how their title wraps.
        subtitle->setMaximumLines(1);
        subtitle->setText(*item.subtitle);
        titles->addWidget(subtitle);
    }
    header->addLayout(titles, 1);
    header->addSpacing(6);

    if (editable) {
        const bool canAct = free();
        struct RowButton
        {
            QString which;
            QString symbol;
            QColor colour;
            QString help;
            std::function<void()> act;
        };
        // The click handlers capture this copy, so they don't depend on the reading that `item`
        // refers into.
        const QString id = item.id;
        const RowButton buttonDefs[] = {
            {QStringLiteral("open"), open ? QStringLiteral("chevron.up") : QStringLiteral("pencil"), AppColor::muted(),
             open ? QStringLiteral("Collapse") : QStringLiteral("Edit"), [this, id] { toggleExpand(id); }},
            {QStringLiteral("approve"), QStringLiteral("checkmark"),
             item.decision == Decision::approved ? CardHue::task() : AppColor::muted(),
             QStringLiteral("Approve this one"), [this, id] { decide(id, Decision::approved); }},
            {QStringLiteral("skip"), QStringLiteral("xmark"), skipped ? AppColor::fg() : AppColor::muted(),
             QStringLiteral("Skip this one"), [this, id] { decide(id, Decision::skipped); }},
        };
        auto *rowButtons = new QHBoxLayout;
        rowButtons->setSpacing(4);
        for (const RowButton &def : buttonDefs) {
            auto *button = new GlyphButton({def.symbol, 10, def.colour}, 20, panel);
            button->setFixedSize(20, 18);
            // Must be the same name that `rowButton` searches for.
            button->setObjectName(rowButtonName(item.id, def.which));
            button->setToolTip(def.help);
            // The title tells the rows' buttons apart, as in "Approve this one: Lunch".
            button->setAccessibleName(def.help + QStringLiteral(": ") + item.title);
            button->setEnabled(canAct);
            // Only this button opens and closes something, so it alone reports an expanded or
            // collapsed state.
            if (def.which == QStringLiteral("open"))
                RoleAccessible::readAsDisclosure(*button, open);
            // With the card as context the connection ends when the card does.
            connect(button, &QAbstractButton::clicked, this, def.act);
            rowButtons->addWidget(button);
        }
        header->addLayout(rowButtons);
    }
    column->addLayout(header);

    if (open) {
        auto *fields = new QWidget(panel);
        fields->setObjectName(QStringLiteral("itemFields"));
        auto *fieldColumn = new QVBoxLayout(fields);
        // Lines the fields up under the title, past the glyph and the gap beside it.
        fieldColumn->setContentsMargins(textIndent, 0, 0, 0);
        fieldColumn->setSpacing(8);
        for (const ApprovalRequestPayload::Field &field : item.fields)
            fieldColumn->addWidget(fieldView(item, field, editable, fields));
        column->addWidget(fields);
    } else if (const std::optional<ApprovalCardRules::Preview> preview
               = ApprovalCardRules::previewLine(m_edits, item)) {
        auto *holder = new QWidget(panel);
        holder->setObjectName(QStringLiteral("itemPreview"));
        auto *previewRow = new QHBoxLayout(holder);
        previewRow->setContentsMargins(0, 0, 0, 0);
        previewRow->setSpacing(6);
        previewRow->addWidget(textLabel(preview->label, AppFont::geistMono(10), AppColor::muted(),
                                        QStringLiteral("previewLabel"), holder),
                              0, Qt::AlignVCenter);
        auto *line = new LineLimitedText(holder);
        line->setObjectName(QStringLiteral("previewText"));
        line->setTextFont(AppFont::geist(11.5));
        line->setColour(AppColor::fgSoft());
        line->setMaximumLines(1);
        line->setText(preview->text);
        previewRow->addWidget(line, 1);
        auto *indented = new QHBoxLayout;
        indented->setContentsMargins(textIndent, 0, 0, 0);
        indented->addWidget(holder);
        column->addLayout(indented);
    }
    return panel;
}

QWidget *ApprovalRequestCard::fieldView(const ApprovalRequestPayload::Item &item,
                                        const ApprovalRequestPayload::Field &field, bool editable, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("approvalField"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(
        textLabel(field.label, AppFont::geistMono(10), AppColor::muted(), QStringLiteral("fieldLabel"), box));
    // Looks at `m_edits` as well as the field, so typed text is still there after the card is
    // redrawn.
    const QString shown = ApprovalCardRules::shownValue(m_edits, item.id, field);
    // Copies for the handlers below, which outlive this call. Edits are keyed by item id and
    // label, so the fields of one item need distinct labels to be kept apart.
    const QString itemId = item.id;
    const QString label = field.label;
    // Both are needed: the request is still pending, and the field itself allows editing.
    // Otherwise the value is shown as selectable text.
    if (editable && field.editable) {
        QWidget *editor = nullptr;
        if (field.multiline) {
            auto *text = new QPlainTextEdit(box);
            // Set before the connection is made, because `textChanged` also fires for text set by
            // code and would record the untouched value as an edit.
            text->setPlainText(shown);
            text->setMaximumHeight(120);
            // Tab moves on to the next control and does not type a tab character.
            text->setTabChangesFocus(true);
            // The first change creates the entries for item and label. Emptying the editor stores
            // an empty string; it does not remove the edit.
            connect(text, &QPlainTextEdit::textChanged, this,
                    [this, text, itemId, label] { m_edits[itemId][label] = text->toPlainText(); });
            editor = text;
        } else {
            auto *line = new QLineEdit(box);
            line->setText(shown);
            // `textEdited` fires for the user's typing only, so `setText` is not recorded,
            // whatever the order.
            connect(line, &QLineEdit::textEdited, this,
                    [this, itemId, label](const QString &typed) { m_edits[itemId][label] = typed; });
            editor = line;
        }
        // `fieldEditor` finds either type of editor by this name.
        editor->setObjectName(fieldEditorName(itemId, label));
        editor->setAccessibleName(field.label);
        editor->setFont(AppFont::geist(12));
        editor->setStyleSheet(QStringLiteral("background:%1; border:none; border-radius:6px; padding:6px;")
                                  .arg(AppColor::bgElev().name()));
        column->addWidget(editor);
    } else {
        QLabel *value = MailCardParts::selectableText(shown, AppFont::geist(12), AppColor::fgSoft(),
                                                      QStringLiteral("fieldValue"), box);
        column->addWidget(value);
    }
    return box;
}

} // namespace quillstead
