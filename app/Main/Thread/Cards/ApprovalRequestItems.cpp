#include "app/Main/Thread/Cards/ApprovalRequestItems.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Coding/JsonOutline.h"

namespace quillstead {

namespace {

using JsonOutline::Container;
using JsonOutline::Member;

// The request object, its items array, the items and what each holds directly.
constexpr int itemMemberDepth = 3;

// The one member named `key`; none when there is none or more than one.
std::optional<Member> onlyMember(const QList<Member> &members, QByteArrayView key)
{
    std::optional<Member> found;
    for (const Member &member : members) {
        if (member.key != key)
            continue;
        if (found)
            return std::nullopt;
        found = member;
    }
    return found;
}

} // namespace

std::shared_ptr<const ApprovalRequestItems> ApprovalRequestItems::of(const QByteArray &payload)
{
    static QByteArray lastBytes;
    static std::shared_ptr<const ApprovalRequestItems> last;
    // The same bytes are usually the very same buffer, shared with the message: no comparison then.
    const bool same = !lastBytes.isNull() && lastBytes.size() == payload.size()
        && (lastBytes.constData() == payload.constData() || lastBytes == payload);
    if (!same) {
        std::optional<ApprovalRequestItems> read = ApprovalRequestItems::read(payload);
        last = read ? std::make_shared<const ApprovalRequestItems>(std::move(*read)) : nullptr;
        lastBytes = payload.isNull() ? QByteArray("") : payload;
    }
    return last;
}

std::optional<ApprovalRequestItems> ApprovalRequestItems::readWhole(const QByteArray &payload)
{
    std::optional<ApprovalRequestPayload> whole = ProposalPayloadKinds::decodeAs<ApprovalRequestPayload>(payload);
    if (!whole)
        return std::nullopt;
    ApprovalRequestItems read;
    read.m_payload = payload;
    read.m_items.assign(whole->items.cbegin(), whole->items.cend());
    read.m_spans.resize(read.m_items.size());
    read.m_counted = *whole;
    for (Item &item : read.m_counted.items)
        item = Item{{}, {}, std::nullopt, {}, item.decision};
    whole->items.clear();
    read.m_request = std::move(*whole);
    return read;
}

std::optional<ApprovalRequestItems> ApprovalRequestItems::read(const QByteArray &payload)
{
    const QByteArrayView text(payload);
    const std::optional<QList<Container>> outline = JsonOutline::containers(text, itemMemberDepth);
    if (!outline || !outline->first().object)
        return readWhole(payload);
    const std::optional<QList<Member>> top = JsonOutline::members(text, *outline, 0);
    const std::optional<Member> items = top ? onlyMember(*top, "items") : std::nullopt;
    if (!items || text[items->valueBegin] != '[')
        return readWhole(payload);
    qsizetype itemsArray = 1;
    while ((*outline)[itemsArray].begin != items->valueBegin)
        ++itemsArray;
    const std::optional<QList<JsonOutline::Element>> elements
        = JsonOutline::objectElements(text, *outline, itemsArray, {"id", "decision"});
    if (!elements)
        return std::nullopt;

    // The request's own fields, read by the decoder with the items left out.
    const QByteArray withoutItems
        = payload.left(items->valueBegin) + QByteArrayLiteral("[]") + payload.mid(items->valueEnd);
    std::optional<ApprovalRequestPayload> request
        = ProposalPayloadKinds::decodeAs<ApprovalRequestPayload>(withoutItems);
    if (!request)
        return std::nullopt;

    ApprovalRequestItems read;
    read.m_payload = payload;
    read.m_request = *request;
    read.m_counted = std::move(*request);
    read.m_counted.items.resize(elements->size());
    read.m_spans.reserve(std::size_t(elements->size()));
    read.m_items.resize(std::size_t(elements->size()));
    for (qsizetype index = 0; index < elements->size(); ++index) {
        const JsonOutline::Element &element = elements->at(index);
        const QByteArrayView id = element.plainStrings[0];
        const std::optional<Decision> decision = element.plainStrings[1].isNull()
            ? std::nullopt
            : fromRawValue<Decision>(QLatin1StringView(element.plainStrings[1]));
        read.m_spans.push_back({element.begin, element.end, decision ? id : QByteArrayView()});
        if (!id.isNull() && decision) {
            read.m_counted.items[index].decision = *decision;
            continue;
        }
        // Written in a way the outline does not follow, or not an item: the decoder says which.
        std::optional<Item> whole
            = ProposalPayloadKinds::decodeAs<Item>(payload.sliced(element.begin, element.end - element.begin));
        if (!whole)
            return std::nullopt;
        read.m_counted.items[index].decision = whole->decision;
        read.m_items[std::size_t(index)] = std::move(*whole);
    }
    return read;
}

QString ApprovalRequestItems::id(qsizetype index) const
{
    const Span &span = m_spans.at(std::size_t(index));
    return span.id.isNull() ? item(index).id : QString(QLatin1StringView(span.id));
}

qsizetype ApprovalRequestItems::indexOf(const QString &id) const
{
    for (qsizetype index = 0; index < count(); ++index)
        if (this->id(index) == id)
            return index;
    return -1;
}

const ApprovalRequestItems::Item &ApprovalRequestItems::item(qsizetype index) const
{
    std::optional<Item> &slot = m_items.at(std::size_t(index));
    if (!slot) {
        const Span span = m_spans.at(std::size_t(index));
        slot = ProposalPayloadKinds::decodeAs<Item>(m_payload.sliced(span.begin, span.end - span.begin));
        if (!slot) {
            m_refused = true;
            slot = Item{QString(QLatin1StringView(span.id)), {}, std::nullopt, {}, m_counted.items.at(index).decision};
        }
    }
    return *slot;
}

bool ApprovalRequestItems::readsWhole() const
{
    if (!m_whole) {
        for (qsizetype index = 0; index < count(); ++index)
            item(index);
        m_whole = !m_refused;
    }
    return *m_whole;
}

} // namespace quillstead
