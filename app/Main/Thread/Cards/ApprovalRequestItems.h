#pragma once

// A batch approval's payload read as its card shows it: the request's own fields and every item's id
// and decision at once, an item whole only when its row is built. A batch may hold thousands of items
// of many fields each, and reading all of them held the thread for most of a second. Decisions go
// back through the view model, which reads the stored payload whole, so items never read here go
// with the approval unchanged. GUI thread only.

#include "core/Chat/Payloads/ApprovalRequestPayload.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace quillstead {

class ApprovalRequestItems
{
public:
    using Item = ApprovalRequestPayload::Item;
    using Decision = ApprovalRequestPayload::Decision;

    // The reading of `payload`, shared by whoever asks for the same bytes next (the dispatch, the
    // row and the card ask in turn); null when it does not read as an approval request.
    static std::shared_ptr<const ApprovalRequestItems> of(const QByteArray &payload);

    // The request's own fields; its items stand in `counted()` and `item()`.
    const ApprovalRequestPayload &request() const { return m_request; }
    // The request with an item for each item holding only its decision, for the words that count them.
    const ApprovalRequestPayload &counted() const { return m_counted; }
    qsizetype count() const { return m_counted.items.size(); }
    QString id(qsizetype index) const;
    // -1 when no item has it.
    qsizetype indexOf(const QString &id) const;
    // Read when first asked. One that the outline passed and the decoder refuses stands as its id
    // and decision alone.
    const Item &item(qsizetype index) const;
    // Every item read (once): false when the decoder refuses one, which the view model's own reading
    // of the stored payload would refuse too, so that a decision on it would go nowhere.
    bool readsWhole() const;

private:
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        QByteArrayView id; // null when the item was read whole at once
    };

    ApprovalRequestItems() = default;
    static std::optional<ApprovalRequestItems> read(const QByteArray &payload);
    // The whole payload read by the decoder, for a text the outline does not follow.
    static std::optional<ApprovalRequestItems> readWhole(const QByteArray &payload);

    QByteArray m_payload;
    ApprovalRequestPayload m_request;
    ApprovalRequestPayload m_counted;
    std::vector<Span> m_spans; // empty when every item was read at once
    mutable std::vector<std::optional<Item>> m_items;
    mutable bool m_refused = false;
    mutable std::optional<bool> m_whole;
};

} // namespace quillstead
