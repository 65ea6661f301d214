/*
 * Chooses one of three channels for a contact and builds the tag fields for it. addressOf ties a
 * channel word to the contact's matching optional address, and both the reachability test and the
 * "to" field go through it, so the two agree on what a channel's address is. pickChannel tries its
 * sources in order and returns at the first hit. Nothing is kept between calls.
 */
#include "core/Actions/Plugins/MessageRoutePolicy.h"

#include "core/Services/Coding/Graphemes.h"

#include <QStringList>

namespace quillstead::MessageRoutePolicy {

namespace {

const QString imessage = QStringLiteral("imessage");
const QString slack = QStringLiteral("slack");
const QString gmail = QStringLiteral("gmail");

// There are two kinds of "no" here: null for a word that is none of the three channels, and a
// pointer to an empty optional when the contact lacks that address. The pointer leads into
// `contact` and must not outlive it.
const std::optional<QString> *addressOf(const QString &channel, const ResolvedContact &contact)
{
    if (channel == imessage)
        return &contact.imessageAddress;
    if (channel == slack)
        return &contact.slackUserId;
    if (channel == gmail)
        return &contact.gmailAddress;
    return nullptr;
}

// Tests the address before naming a channel, so pickChannel can return the result without asking
// reaches again. A personal contact with only a Slack id gives nothing here, and the choice moves
// on to the last used channel.
std::optional<QString> byCategory(const ResolvedContact &contact, std::optional<MessageCategory> category)
{
    if (!category)
        return std::nullopt;
    switch (*category) {
    case MessageCategory::work:
        if (contact.slackUserId)
            return slack;
        if (contact.gmailAddress)
            return gmail;
        return std::nullopt;
    case MessageCategory::personal:
    case MessageCategory::family:
        if (contact.imessageAddress)
            return imessage;
        return std::nullopt;
    case MessageCategory::unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

bool reaches(const QString &channel, const ResolvedContact &contact)
{
    const std::optional<QString> *address = addressOf(channel, contact);
    return address && address->has_value();
}

QString pickChannel(const ResolvedContact &contact, std::optional<MessageCategory> category,
                    const std::optional<QString> &preferred, const std::optional<QString> &lastUsed)
{
    // A stored word that is unknown, or whose address is gone, is passed over rather than
    // reported.
    if (preferred && reaches(*preferred, contact))
        return *preferred;
    if (const std::optional<QString> chosen = byCategory(contact, category))
        return *chosen;
    if (lastUsed && reaches(*lastUsed, contact))
        return *lastUsed;
    for (const QString &channel : {imessage, slack, gmail}) {
        if (reaches(channel, contact))
            return channel;
    }
    return none;
}

TagFields channelFields(const QString &channel, const ResolvedContact &contact, const QString &body,
                        std::optional<MessageCategory> category)
{
    TagFields fields{{QStringLiteral("body"), body}};
    if (category)
        fields.insert(QStringLiteral("context"), rawValue(*category));
    // For `none` the pointer is null and "to" is left out altogether.
    if (const std::optional<QString> *address = addressOf(channel, contact))
        fields.insert(QStringLiteral("to"), address->value_or(QString()));
    if (channel == gmail)
        fields.insert(QStringLiteral("subject"), deriveSubject(body));
    return fields;
}

QString deriveSubject(const QString &body)
{
    const QStringList lines = body.split(u'\n', Qt::SkipEmptyParts);
    const QString line = (lines.isEmpty() ? body : lines.first()).trimmed();
    if (line.isEmpty())
        return QStringLiteral("(no subject)");
    // Counted in graphemes so that the cut can't split a character built from several code points.
    // A line of 60 stays whole; one of 61 becomes 57 plus the ellipsis, 58 in all.
    const Graphemes characters(line);
    if (characters.count() > 60)
        return characters.left(57) + QChar(0x2026);
    return line;
}

} // namespace quillstead::MessageRoutePolicy
