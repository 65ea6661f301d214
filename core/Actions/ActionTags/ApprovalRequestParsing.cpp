/*
 * Turns the raw fields of an approval tag into a card payload, or into an italic failure line at
 * the first check that fails. The title is checked first, then the JSON text, which is decoded
 * into the raw structs; each decoded entry then goes through item, which fills in defaults or
 * drops the entry. An entry with nothing to show is dropped on its own, while JSON that doesn't
 * decode fails the whole tag.
 */
#include "core/Actions/ActionTags/ApprovalRequestParsing.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/TrimmedText.h"

namespace quillstead::ApprovalRequestParsing {

namespace {

struct RawField
{
    std::optional<QString> label;
    std::optional<QString> value;
    std::optional<bool> multiline;
    std::optional<bool> editable;

    static RawField decode(const JsonReader &in)
    {
        return {in.optional<QString>(u"label"), in.optional<QString>(u"value"), in.optional<bool>(u"multiline"),
                in.optional<bool>(u"editable")};
    }
    void encode(JsonWriter &out) const { out.putIfPresent(u"label", label); }
};

// The members are optional so that a left-out key arrives as none and gets its default in item,
// instead of failing the decode.
struct RawItem
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QList<RawField>> fields;

    static RawItem decode(const JsonReader &in)
    {
        return {in.optional<QString>(u"id"), in.optional<QString>(u"title"), in.optional<QString>(u"subtitle"),
                in.optional<QList<RawField>>(u"fields")};
    }
    void encode(JsonWriter &out) const { out.putIfPresent(u"id", id); }
};

// None when neither a title nor a labelled field is left. The position is the index in the raw
// array, so dropped entries still use up a number: if the first of two is dropped, an untitled
// second one is "Item 2" and, without an id of its own, "item-2".
std::optional<ApprovalRequestPayload::Item> item(const RawItem &raw, qsizetype position)
{
    const QString title = raw.title.value_or(QString()).trimmed();
    QList<ApprovalRequestPayload::Field> fields;
    for (const RawField &field : raw.fields.value_or(QList<RawField>())) {
        const QString label = field.label.value_or(QString()).trimmed();
        if (label.isEmpty())
            continue;
        // Not trimmed, unlike the label: the card shows the value as the tag gave it.
        const QString value = field.value.value_or(QString());
        // Just the default, since an explicit multiline wins. A one-line value of 120 graphemes
        // stays single-line; 121, or a line feed anywhere, makes it multiline.
        const bool long_ = Graphemes::count(value) > 120 || value.contains(u'\n');
        fields.append({label, value, field.multiline.value_or(long_), field.editable.value_or(true)});
    }
    if (title.isEmpty() && fields.isEmpty())
        return std::nullopt;
    const QString number = QString::number(position + 1);
    ApprovalRequestPayload::Item out;
    out.id = trimmedNonEmpty(raw.id).value_or(QStringLiteral("item-") + number);
    out.title = title.isEmpty() ? QStringLiteral("Item ") + number : title;
    out.subtitle = trimmedNonEmpty(raw.subtitle);
    out.fields = std::move(fields);
    return out;
}

} // namespace

PlanParseResult<ApprovalRequestPayload> parse(const TagFields &fields)
{
    using Result = PlanParseResult<ApprovalRequestPayload>;
    const QString title = fields.value(QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        return Result::error(QStringLiteral("_✗ approval tag needs a title_"));
    const QString itemsJson = fields.value(QStringLiteral("items_json")).trimmed();
    if (itemsJson.isEmpty())
        return Result::error(QStringLiteral("_✗ approval tag had no items_json_"));
    QList<RawItem> raw;
    try {
        raw = JsonDecoder::plain().decode<QList<RawItem>>(itemsJson.toUtf8());
    } catch (const DecodingError &) {
        return Result::error(QStringLiteral("_✗ approval tag had invalid items_json_"));
    }
    ApprovalRequestPayload payload;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (std::optional<ApprovalRequestPayload::Item> made = item(raw[i], i))
            payload.items.append(std::move(*made));
    }
    // Reached for an empty array as well as for one whose entries were all dropped.
    if (payload.items.isEmpty())
        return Result::error(QStringLiteral("_✗ approval tag had no usable items_"));
    payload.title = title;
    payload.summary = trimmedNonEmpty(fields.value(QStringLiteral("summary")));
    payload.actionLabel = trimmedNonEmpty(fields.value(QStringLiteral("action_label")));
    return Result::proposal(std::move(payload));
}

} // namespace quillstead::ApprovalRequestParsing
