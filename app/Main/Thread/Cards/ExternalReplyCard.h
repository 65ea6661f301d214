#pragma once

// A reply that came in from an outside channel: who answered, on which channel and when, the text,
// and a link back to the source when the reply has a web address for it. No actions beyond the link.

#include "app/Main/Thread/MessageCard.h"

#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quillstead {

class ExternalReplyCard final : public MessageCard
{
    Q_OBJECT

public:
    ExternalReplyCard(const ChatMessage &message, const ChatSession &thread, QWidget *parent = nullptr);

    // "JANE · SLACK REPLY · 3:42 PM": the payload's sender and channel, else the thread's, else
    // "Reply" and the assistant's channel.
    static QString stampLabel(const ChatMessage &message, const ChatSession &thread, const QLocale &locale,
                              const QTimeZone &zone);
    // The source link: only an http or https address of a readable payload.
    static std::optional<QUrl> sourceLink(const ChatMessage &message);

    QAbstractButton *linkButton() const { return m_link; }
    void setMessage(const ChatMessage &message, const ChatSession &thread) override;

private:
    void rebuild();

    ChatMessage m_message;
    ChatSession m_thread;
    QWidget *m_panel;
    QVBoxLayout *m_content;
    QAbstractButton *m_link = nullptr;
};

} // namespace quillstead
