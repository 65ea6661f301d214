/*
 * Builds the table of card kinds from the CardKinds variant and answers lookups by tag or by kind
 * from it. Compile-time checks tie each kind to the payload it carries, so a mismatch stops the
 * build. The table is made on first use and does not change afterwards, and the tag list is
 * derived from it in the same order. The remaining functions choose status words, either from a
 * payload's contents or from a status and a set of words.
 */
#include "core/Chat/Payloads/CardKinds.h"

#include <utility>

namespace quillstead {

namespace {

// MessageKind runs one ahead of the ChatPayload index because text has no alternative there: a
// kind of value 3 must find its payload at index 2. Reordering just one of the two can therefore
// break the build.
template <typename Payload>
constexpr bool kindMatchesPayload()
{
    constexpr MessageKind kind = CardKind<Payload>::kind;
    return kind != MessageKind::text
        && std::is_same_v<std::variant_alternative_t<std::size_t(kind) - 1, ChatPayload>, Payload>;
}

// Needs pass and writesTo as well as the kind, tag and name, so a specialisation lacking one, as
// the draft's lacks writesTo, cannot join CardKinds.
template <typename Payload>
CardKindTable::Entry entryOf()
{
    static_assert(kindMatchesPayload<Payload>(), "a card kind names the message kind that carries its payload");
    return {CardKind<Payload>::kind, CardKind<Payload>::tag(), CardKind<Payload>::name(), CardKind<Payload>::pass,
            CardKind<Payload>::writesTo};
}

template <std::size_t... I>
QList<CardKindTable::Entry> makeEntries(std::index_sequence<I...>)
{
    // The pack expands in index order, which gives the table, and through it proposalTags(), the
    // order of CardKinds.
    return {entryOf<std::variant_alternative_t<I, CardKinds>>()...};
}

} // namespace

CardKind<DriveProposalPayload>::Vocabulary CardKind<DriveProposalPayload>::vocabulary(
    DriveProposalPayload::Action action)
{
    using Action = DriveProposalPayload::Action;
    switch (action) {
    case Action::save:
        return {QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), QStringLiteral("saving\u2026"),
                QStringLiteral("saved"), QStringLiteral("Saved to Drive")};
    case Action::update:
        return {QStringLiteral("Replace"), QStringLiteral("arrow.triangle.2.circlepath"),
                QStringLiteral("replacing\u2026"), QStringLiteral("updated"), QStringLiteral("File contents updated")};
    case Action::rename:
        return {QStringLiteral("Rename"), QStringLiteral("pencil"), QStringLiteral("renaming\u2026"),
                QStringLiteral("renamed"), QStringLiteral("Renamed")};
    case Action::move:
        return {QStringLiteral("Move"), QStringLiteral("folder.fill.badge.gearshape"), QStringLiteral("moving\u2026"),
                QStringLiteral("moved"), QStringLiteral("Moved")};
    case Action::delete_:
        return {QStringLiteral("Trash"), QStringLiteral("trash"), QStringLiteral("trashing\u2026"),
                QStringLiteral("trashed"), QStringLiteral("Moved to Drive trash (recoverable for 30 days)")};
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case Action::createFolder:
        break;
    }
    return {QStringLiteral("New folder"), QStringLiteral("folder.badge.plus"), QStringLiteral("creating\u2026"),
            QStringLiteral("folder created"), QStringLiteral("Folder created")};
}

CardStatusWords CardKind<DriveProposalPayload>::words(const DriveProposalPayload &payload)
{
    const Vocabulary words = vocabulary(payload.action);
    // For a rename this gives "review before renaming", "renaming…" and "renamed"; failed and
    // discarded keep their defaults.
    return CardStatusWords::proposal(words.working, words.done);
}

// Skipped items count in the total but not as approved: four items with two approved, one skipped
// and one pending read "2/4 approved".
CardStatusWords CardKind<ApprovalRequestPayload>::words(const ApprovalRequestPayload &payload)
{
    // No items is nothing to count: "0/0 approved" would read as a tally over items that are not there.
    const QString review = payload.items.isEmpty() ? QStringLiteral("no items")
        : payload.items.size() == 1
        ? QStringLiteral("review")
        : QStringLiteral("%1/%2 approved").arg(payload.approvedItems().size()).arg(payload.items.size());
    return {review, QStringLiteral("handing off"), QStringLiteral("handed off")};
}

CardStatusWords CardKind<SaveSkillProposalPayload>::words(const SaveSkillProposalPayload &payload)
{
    CardStatusWords words = CardStatusWords::proposal(QStringLiteral("saving\u2026"), QStringLiteral("saved"));
    // Replaces only the review word, "review before saving" once the suggestion is loaded; the
    // other states read the same either way.
    if (!payload.suggestionLoaded)
        words.review = QStringLiteral("preparing\u2026");
    words.discarded = QStringLiteral("dismissed");
    return words;
}

namespace CardKindTable {

const QList<Entry> &entries()
{
    // A const function-local static, so references to it and the pointers find() returns stay
    // valid while the program runs normally.
    static const QList<Entry> table = makeEntries(std::make_index_sequence<std::variant_size_v<CardKinds>>());
    return table;
}

const QStringList &proposalTags()
{
    static const QStringList tags = [] {
        QStringList out;
        for (const Entry &entry : entries())
            if (entry.pass == CardTagPass::proposal)
                out.append(entry.tag);
        return out;
    }();
    return tags;
}

// Compares exactly, case included, and takes the first match, so tags must be unique. "delegation"
// gives nullopt because drafts stand outside CardKinds.
std::optional<MessageKind> kindOfTag(const QString &tag)
{
    for (const Entry &entry : entries())
        if (entry.tag == tag)
            return entry.kind;
    return std::nullopt;
}

// Null for kinds outside the table, such as text and draft; check before dereferencing.
const Entry *find(MessageKind kind)
{
    for (const Entry &entry : entries())
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

bool isCard(MessageKind kind)
{
    return find(kind) != nullptr;
}

QString statusWord(ProposalStatus status, const CardStatusWords &words)
{
    switch (status) {
    case ProposalStatus::pending:
        return words.review;
    case ProposalStatus::executing:
        return words.working;
    case ProposalStatus::applied:
        return words.done;
    case ProposalStatus::failed:
        return words.failed;
    case ProposalStatus::rejected:
        break;
    }
    // Serves rejected, and would also serve a value outside the enumerators.
    return words.discarded;
}

QString statusWord(MessageStatus status, const CardStatusWords &words)
{
    switch (status) {
    case MessageStatus::pending:
        break;
    case MessageStatus::sending:
        return words.working;
    case MessageStatus::sent:
        return words.done;
    case MessageStatus::failed:
        return words.failed;
    }
    // Pending ends here: a draft's words give "review before sending". No message status leads to
    // the discarded word.
    return words.review;
}

} // namespace CardKindTable

} // namespace quillstead
