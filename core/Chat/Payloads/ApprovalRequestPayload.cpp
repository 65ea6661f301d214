/*
 * Reads and writes an approval batch as JSON, and derives from it the button label and the items
 * in a given decision. The payload holds items and an item holds fields; each level handles its
 * own keys and leaves the nested lists to the reader and writer. The overall status and the items'
 * decisions are read independently, so nothing here makes them agree.
 */
#include "core/Chat/Payloads/ApprovalRequestPayload.h"

namespace quillstead {

using Field = ApprovalRequestPayload::Field;
using Item = ApprovalRequestPayload::Item;

Field Field::decode(const JsonReader &in)
{
    Field v;
    v.label = in.required<QString>(u"label");
    v.value = in.required<QString>(u"value");
    v.multiline = in.required<bool>(u"multiline");
    v.editable = in.required<bool>(u"editable");
    return v;
}

void Field::encode(JsonWriter &out) const
{
    out.put(u"label", label);
    out.put(u"value", value);
    out.put(u"multiline", multiline);
    out.put(u"editable", editable);
}

Item Item::decode(const JsonReader &in)
{
    Item v;
    v.id = in.required<QString>(u"id");
    v.title = in.required<QString>(u"title");
    v.subtitle = in.optional<QString>(u"subtitle");
    // The list keeps its labels unchecked: two fields with the same label would also share an
    // id(), since that returns the label.
    v.fields = in.required<QList<Field>>(u"fields");
    v.decision = in.required<Decision>(u"decision");
    return v;
}

void Item::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"title", title);
    // Paired with optional() in decode, whereas the keys written by put are the ones decode
    // requires; changing one side alone breaks the round trip.
    out.putIfPresent(u"subtitle", subtitle);
    out.put(u"fields", fields);
    out.put(u"decision", decision);
}

// Parameters and members share names: inside each std::move the name means the parameter, and so
// it would in the body, where the strings and lists have already been moved from.
ApprovalRequestPayload::ApprovalRequestPayload(QString title, std::optional<QString> summary,
                                               std::optional<QString> actionLabel, QList<Item> items,
                                               ProposalStatus status, std::optional<QString> errorMessage)
    : title(std::move(title))
    , summary(std::move(summary))
    , actionLabel(std::move(actionLabel))
    , items(std::move(items))
    , status(status)
    , errorMessage(std::move(errorMessage))
{
}

QString ApprovalRequestPayload::resolvedActionLabel() const
{
    // An absent label and one of blanks take the same path: "  " trims to nothing and gives
    // "Approve", while " Send all " gives "Send all".
    const QString trimmed = actionLabel.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Approve") : trimmed;
}

namespace {

// Returns copies in their original order, so editing the result leaves the payload untouched. With
// one pending, one approved and one skipped item, each caller below gets one item and the skipped
// one appears in neither.
QList<Item> itemsWithDecision(const QList<Item> &items, ApprovalRequestPayload::Decision decision)
{
    QList<Item> out;
    for (const Item &item : items)
        if (item.decision == decision)
            out.append(item);
    return out;
}

} // namespace

QList<Item> ApprovalRequestPayload::pendingItems() const
{
    return itemsWithDecision(items, Decision::pending);
}

QList<Item> ApprovalRequestPayload::approvedItems() const
{
    return itemsWithDecision(items, Decision::approved);
}

ApprovalRequestPayload ApprovalRequestPayload::decode(const JsonReader &in)
{
    ApprovalRequestPayload v;
    v.title = in.required<QString>(u"title");
    v.summary = in.optional<QString>(u"summary");
    v.actionLabel = in.optional<QString>(u"actionLabel");
    v.items = in.required<QList<Item>>(u"items");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    return v;
}

void ApprovalRequestPayload::encode(JsonWriter &out) const
{
    out.put(u"title", title);
    out.putIfPresent(u"summary", summary);
    out.putIfPresent(u"actionLabel", actionLabel);
    out.put(u"items", items);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
}

} // namespace quillstead
