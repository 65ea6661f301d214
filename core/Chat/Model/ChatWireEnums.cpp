/*
 * Reads channel names, including an old spelling, and finds the message that an incoming reply
 * answers.
 */
#include "core/Chat/Model/ChatWireEnums.h"

namespace quillstead {

std::optional<ThreadChannel> WireEnumTraits<ThreadChannel>::decodeAlias(QStringView text)
{
    if (text == u"log")
        return ThreadChannel::project;
    return std::nullopt;
}

QString WireEnumTraits<ThreadChannel>::unknownValueDescription(QStringView text)
{
    return QStringLiteral("unknown channel ") + text.toString();
}

template <>
std::optional<ThreadChannel> fromWire<ThreadChannel>(const std::optional<QString> &wire)
{
    if (!wire)
        return std::nullopt;
    // Current names go first, then the alias: "log" gives project, while "fax" matches neither and
    // gives nullopt.
    if (auto known = fromRawValue<ThreadChannel>(*wire))
        return known;
    return WireEnumTraits<ThreadChannel>::decodeAlias(*wire);
}

namespace ClosureEdge {

std::optional<QString> originatingDelegationId(const QList<const DelegationCandidate *> &candidates)
{
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
        const MessageKind kind = (*it)->resolvedKind();
        if (kind == MessageKind::draft || kind == MessageKind::emailProposal || kind == MessageKind::slackProposal)
            return (*it)->candidateId();
    }
    // Reached only when no draft or proposal exists at all. For a draft d1 followed by a sent s1
    // the loop above has already returned d1, although s1 is newer.
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
        if ((*it)->resolvedKind() == MessageKind::sent)
            return (*it)->candidateId();
    }
    return std::nullopt;
}

} // namespace ClosureEdge

} // namespace quillstead
