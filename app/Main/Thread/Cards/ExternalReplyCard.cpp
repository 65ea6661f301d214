/*
 * Draws an incoming reply as a panel with three possible parts: a stamp line, a notice when the
 * payload cannot be read, and the reply text. The constructor builds the fixed frame once. After
 * that, rebuild() empties the content layout and fills it again from the stored message and
 * thread, and setMessage() takes the same path. The payload is decoded afresh by each helper that
 * needs it, so no decoded copy can fall out of step with the message.
 */
#include "app/Main/Thread/Cards/ExternalReplyCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/ChannelMark.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

constexpr int maxWidth = 540;

// Empty in two cases: the message carries no payload, or it carries one that does not decode. A
// caller that must tell them apart also looks at message.payload, as rebuild() does.
std::optional<ExternalReplyPayload> payloadOf(const ChatMessage &message)
{
    if (!message.payload)
        return std::nullopt;
    return ProposalPayloadKinds::decodeAs<ExternalReplyPayload>(*message.payload);
}

// A readable payload decides the channel even when the thread names another one; the thread counts
// only without such a payload, and the assistant channel comes last.
ThreadChannel channelOf(const std::optional<ExternalReplyPayload> &payload, const ChatSession &thread)
{
    return payload ? payload->channel : thread.channel.value_or(ThreadChannel::assistant);
}

} // namespace

ExternalReplyCard::ExternalReplyCard(const ChatMessage &message, const ChatSession &thread, QWidget *parent)
    : MessageCard(MessageKind::externalReply, parent)
    , m_message(message)
    , m_thread(thread)
{
    setObjectName(QStringLiteral("externalReplyCard"));
    setMaximumWidth(maxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new RoundedPanel(AppColor::soft(), 12, AppColor::hairline(), this);
    outer->addWidget(m_panel);
    m_content = new QVBoxLayout(m_panel);
    m_content->setContentsMargins(14, 14, 14, 14);
    m_content->setSpacing(6);
    // Needs m_panel and m_content, so it comes last.
    rebuild();
}

QString ExternalReplyCard::stampLabel(const ChatMessage &message, const ChatSession &thread, const QLocale &locale,
                                      const QTimeZone &zone)
{
    const std::optional<ExternalReplyPayload> payload = payloadOf(message);
    // The thread's name stands in for a missing payload, not for an empty name inside a readable
    // one: a payload with an empty senderName gives "Reply" even if the thread has a recipient
    // name.
    QString sender = payload ? payload->senderName : thread.recipientName.value_or(QString());
    if (sender.isEmpty())
        sender = QStringLiteral("Reply");
    return sender + QStringLiteral(" · ") + ChannelColor::name(channelOf(payload, thread)) + QStringLiteral(" reply · ")
        + MailCardRules::clockTime(message.createdAt, locale, zone);
}

std::optional<QUrl> ExternalReplyCard::sourceLink(const ChatMessage &message)
{
    const std::optional<ExternalReplyPayload> payload = payloadOf(message);
    if (!payload || !payload->sourceLink || payload->sourceLink->isEmpty())
        return std::nullopt;
    const QUrl url(*payload->sourceLink, QUrl::StrictMode);
    if (!url.isValid() || !ExternalOpener::isWebLink(url) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void ExternalReplyCard::setMessage(const ChatMessage &message, const ChatSession &thread)
{
    // Both are replaced before the rebuild, because the stamp may mix the message's time with the
    // thread's name and channel.
    m_message = message;
    m_thread = thread;
    rebuild();
}

void ExternalReplyCard::rebuild()
{
    // Deleting a layout item does not delete the widget it holds, so the widget goes first and the
    // item after it. The header takes its mark, label and link button along as children.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<ExternalReplyPayload> payload = payloadOf(m_message);
    const ThreadChannel channel = channelOf(payload, m_thread);

    auto *header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("sourceStamp"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new ChannelMark(channel, 14, header));
    // Capitals are applied only here; stampLabel() itself returns mixed case, such as "Jane ·
    // Slack reply · 3:42 PM".
    line->addWidget(textLabel(stampLabel(m_message, m_thread, QLocale(), QTimeZone::systemTimeZone()).toUpper(),
                              trackedMono(10, 0.4), AppColor::muted2(), QStringLiteral("stampLabel"), header));
    line->addStretch();
    // The old button was deleted with its header, so the pointer is cleared before the link is
    // tested; a reply without a usable link then leaves linkButton() null.
    m_link = nullptr;
    if (const std::optional<QUrl> link = sourceLink(m_message)) {
        auto *button = new PlainTextButton(QStringLiteral("VIEW IN ") + ChannelColor::name(channel).toUpper()
                                               + QStringLiteral(" ↗"),
                                           {trackedMono(10, 0.4),
                                            AppColor::muted2(),
                                            std::nullopt,
                                            std::nullopt,
                                            {},
                                            std::nullopt,
                                            true,
                                            QString(),
                                            12},
                                           header);
        button->setObjectName(QStringLiteral("sourceLink"));
        // The click handler keeps its own copy, since link ends with this block while the button
        // lives on.
        const QUrl url = *link;
        connect(button, &QAbstractButton::clicked, this, [url] { ExternalOpener::openWebLink(url); });
        m_link = button;
        line->addWidget(button);
    }
    m_content->addWidget(header);
    // Only a payload that is present but undecodable earns the notice. A message with no payload
    // gets none, and the body below is shown either way.
    if (m_message.payload && !payload) {
        QLabel *note = textLabel(UnreadableCardCopy::replySource, AppFont::geist(12), AppColor::warnFg(),
                                 QStringLiteral("unreadableSentence"), m_panel);
        note->setWordWrap(true);
        m_content->addWidget(note);
    }
    m_content->addWidget(MailCardParts::selectableText(m_message.body, AppFont::geist(14), AppColor::fgSoft(),
                                                       QStringLiteral("replyBody"), m_panel));
}

} // namespace quillstead
