#include "core/Chat/Catchup/CatchupDiscuss.h"

#include "core/Services/Coding/Graphemes.h"

#include <QStringList>

#include <array>
#include <utility>

namespace quillstead::CatchupDiscuss {

namespace {

constexpr qsizetype clipLength = 600;

QString clip(const QString &text)
{
    const QString trimmed = text.trimmed();
    const Graphemes characters(trimmed);
    if (characters.count() <= clipLength)
        return trimmed;
    return characters.left(clipLength) + QChar(0x2026);
}

QString capitalisedWords(const QString &text)
{
    QString out = text.toLower();
    bool atWordStart = true;
    for (QChar &ch : out) {
        if (ch.isSpace()) {
            atWordStart = true;
            continue;
        }
        if (atWordStart)
            ch = ch.toUpper();
        atWordStart = false;
    }
    return out;
}

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

std::optional<QString> threadLine(const std::optional<CatchupReplyTarget> &target)
{
    if (!target)
        return std::nullopt;
    QString base;
    QString tool;
    if (target->mailProvider == QStringLiteral("outlook") && present(target->outlookConversationId)) {
        base = QStringLiteral("Outlook conversation id: ") + *target->outlookConversationId;
        tool = QStringLiteral("outlook_get_thread");
    } else if (present(target->gmailThreadId)) {
        base = QStringLiteral("Gmail thread id: ") + *target->gmailThreadId;
        tool = QStringLiteral("gmail_get_thread");
    } else if (present(target->slackChannelId) && present(target->slackThreadTs)) {
        base = QStringLiteral("Slack channel ") + *target->slackChannelId + QStringLiteral(", thread ts ")
            + *target->slackThreadTs;
        tool = QStringLiteral("slack_get_thread");
    } else {
        return std::nullopt;
    }
    if (present(target->account))
        base += QStringLiteral(" (account: ") + *target->account + QLatin1Char(')');
    return base + QStringLiteral(" — read the full thread with ") + tool + QStringLiteral(" before advising.");
}

} // namespace

QString channelLabel(const QString &channel)
{
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 7> labels{{
        {QLatin1StringView("email"), QLatin1StringView("Email")},
        {QLatin1StringView("slack"), QLatin1StringView("Slack")},
        {QLatin1StringView("imessage"), QLatin1StringView("iMessage")},
        {QLatin1StringView("sms"), QLatin1StringView("SMS")},
        {QLatin1StringView("linear"), QLatin1StringView("Linear")},
        {QLatin1StringView("outlook"), QLatin1StringView("Outlook")},
        {QLatin1StringView("calendar"), QLatin1StringView("Calendar")},
    }};
    if (channel.isEmpty())
        return QStringLiteral("Message");
    for (const auto &[wire, label] : labels) {
        if (channel == wire)
            return label;
    }
    return capitalisedWords(channel);
}

QString seed(const CatchupDraftPayload &payload)
{
    QString from = QStringLiteral("From: ") + payload.sender;
    if (!payload.handle.isEmpty())
        from += QStringLiteral(" (") + payload.handle + QLatin1Char(')');
    from += QStringLiteral(" · ") + channelLabel(payload.channel);

    QStringList lines{
        QStringLiteral("I want to talk through a reply Catchup drafted for me before anything sends."),
        QString(),
        from,
        QStringLiteral("Their message: \"") + clip(payload.inbound) + QLatin1Char('"'),
        QStringLiteral("Catchup's draft reply: \"") + clip(payload.draft()) + QLatin1Char('"'),
    };
    if (const std::optional<QString> thread = threadLine(payload.replyTarget))
        lines.append(*thread);
    lines.append(QString());
    lines.append(QStringLiteral("Check whatever context matters — my calendar if this involves scheduling, recent "
                                "threads with anyone mentioned — then give me your take and propose the reply "
                                "you'd send (as a reply in the same thread when you can)."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace quillstead::CatchupDiscuss
