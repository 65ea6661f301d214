#include "core/Chat/Catchup/CatchupSendPlan.h"

#include "core/Services/Coding/TrimmedText.h"

namespace quillstead {

namespace {

QString replySubject(const std::optional<QString> &subject, const QString &sender)
{
    const QString s = subject.value_or(QString()).trimmed();
    if (s.isEmpty())
        return QStringLiteral("Re: ") + sender;
    if (s.toLower().startsWith(QLatin1StringView("re:")))
        return s;
    return QStringLiteral("Re: ") + s;
}

} // namespace

CatchupSendPlan catchupSendPlan(ThreadChannel channel, const std::optional<CatchupReplyTarget> &reply,
                                const QString &sender)
{
    using namespace CatchupSendPlans;
    if (!reply || !reply->sendable)
        return NotSendable{};
    switch (channel) {
    case ThreadChannel::slack: {
        std::optional<QString> target = trimmedNonEmpty(reply->slackChannelId);
        if (!target)
            target = trimmedNonEmpty(reply->slackUserId);
        if (!target)
            return NotSendable{};
        return Slack{*target, trimmedNonEmpty(reply->slackThreadTs)};
    }
    case ThreadChannel::imessage:
    case ThreadChannel::sms: {
        const std::optional<QString> handle = trimmedNonEmpty(reply->imessageHandle);
        if (!handle)
            return NotSendable{};
        return IMessage{*handle};
    }
    case ThreadChannel::email: {
        const std::optional<QString> to = trimmedNonEmpty(reply->emailTo);
        if (!to)
            return NotSendable{};
        const QString subject = replySubject(reply->subject, sender);
        // Lowered but deliberately not trimmed: " outlook" is Gmail.
        const QString provider = reply->mailProvider.value_or(QStringLiteral("gmail")).toLower();
        if (provider == QLatin1StringView("outlook"))
            return OutlookEmail{*to, subject, trimmedNonEmpty(reply->outlookMessageId)};
        return Email{*to, subject, trimmedNonEmpty(reply->gmailThreadId), trimmedNonEmpty(reply->gmailMessageId)};
    }
    case ThreadChannel::linear: {
        const std::optional<QString> issue = trimmedNonEmpty(reply->linearIssueId);
        if (!issue)
            return NotSendable{};
        return Linear{*issue, trimmedNonEmpty(reply->linearParentCommentId)};
    }
    default:
        return NotSendable{};
    }
}

} // namespace quillstead
