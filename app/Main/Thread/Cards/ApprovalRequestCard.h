#pragma once

// The batch approval card: a title, a summary, items the user approves or skips one by one (or all
// at once) and may open to edit, then a confirm that hands the approved items back to the assistant,
// or Discard. Decisions go through the card actions; the card keeps only what was typed and not yet
// handed over, which item is open, and a guard against a second confirm. Item rows are built as they
// come into view (a batch may hold thousands), each item read from the payload as its row is built;
// the heights of rows once measured stand in for them after a redraw, so the card keeps its height.

#include "app/Main/Thread/Cards/ApprovalRequestItems.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Presentation/ApprovalCardRules.h"

#include <QHash>

#include <vector>

class QAbstractButton;

namespace quillstead {

class LazyColumn;

class ApprovalRequestCard final : public RedrawnCard
{
    Q_OBJECT

public:
    ApprovalRequestCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    const ApprovalCardRules::Edits &edits() const { return m_edits; }
    const std::optional<QString> &expandedItemId() const { return m_expanded; }
    // The buttons as now drawn; null when not shown.
    CardButton *confirmButton() const { return m_confirm; }
    CardButton *approveAllButton() const { return m_approveAll; }
    CardButton *discardButton() const { return m_discard; }
    // An item's row buttons ("open", "approve", "skip"); null when not shown. Builds the item's row.
    QAbstractButton *rowButton(const QString &itemId, const QString &which) const;
    // The editor of an open item's editable field (a QLineEdit or a QPlainTextEdit); null when not
    // shown. Builds the item's row.
    QWidget *fieldEditor(const QString &itemId, const QString &label) const;

    void confirm();
    void toggleExpand(const QString &itemId);
    void decide(const QString &itemId, ApprovalRequestPayload::Decision decision);
    void approveAll();

protected:
    void fill(QVBoxLayout *body) override;

private:
    struct KnownHeight
    {
        int width = -1;
        int shape = 0;
        int height = 0;
    };
    // A row of this drawing: what its height depends on besides the lengths of its texts, worked
    // out when first asked for a row measured before (an estimate is asked for every row at every
    // width the layout tries, and an item is read only for a row that was built), and the height it
    // was last measured at.
    struct DrawnRow
    {
        bool checked = false; // whether it was measured before was asked
        int shape = -1;
        KnownHeight known;
    };

    std::shared_ptr<const ApprovalRequestItems> reading() const;
    // No confirm runs and the view model runs nothing for this message.
    bool free() const;
    // Reads every item before a press counts; when one cannot be read, the card says so instead.
    bool readsWhole(const ApprovalRequestItems &items);
    void buildRowOf(const QString &itemId) const;
    QWidget *itemRow(const ApprovalRequestPayload::Item &item, bool editable, QWidget *parent);
    // The row's shape worked out from its item (read here) when `read`, or when it was measured before.
    DrawnRow &drawnRow(const ApprovalRequestItems &items, qsizetype index, bool editable, bool read);
    int estimatedRowHeight(const ApprovalRequestItems &items, qsizetype index, bool editable, int width);
    void rememberRowHeight(const ApprovalRequestItems &items, qsizetype index, bool editable, int width, int height);
    QWidget *fieldView(const ApprovalRequestPayload::Item &item, const ApprovalRequestPayload::Field &field,
                       bool editable, QWidget *parent);

    ApprovalCardRules::Edits m_edits;
    std::optional<QString> m_expanded;
    QPointer<CardButton> m_confirm;
    QPointer<CardButton> m_approveAll;
    QPointer<CardButton> m_discard;
    QPointer<LazyColumn> m_rows;
    QHash<qsizetype, KnownHeight> m_rowHeights; // by item, the last measured
    QHash<quint64, int> m_shapeHeights;         // by width and shape, the last measured
    KnownHeight m_anyShapeHeight;               // the last measured at the width last asked, any shape
    std::vector<DrawnRow> m_drawn;
    mutable QByteArray m_readFrom;
    mutable std::shared_ptr<const ApprovalRequestItems> m_reading;
    bool m_unreadable = false;
};

} // namespace quillstead
