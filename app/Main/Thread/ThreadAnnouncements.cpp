#include "app/Main/Thread/ThreadAnnouncements.h"

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Thread/Cards/CardAccessibleContext.h"
#include "app/Main/Thread/MarkdownCache.h"
#include "app/Main/Thread/MessageCopyText.h"
#include "core/Chat/Markdown/MarkdownSpeech.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Async/Clock.h"
#include "ui/Announcer.h"

namespace quillstead {

namespace {

// How far from the end a turn's messages can stand: the reply, its cards, the person's own message.
constexpr qsizetype newestLooked = 24;

// A reply that becomes a card keeps its id: the card is news of its own.
QString heardKey(const ChatMessage &message)
{
    return message.id + QLatin1Char('/') + QString::number(int(message.kind.value_or(MessageKind::text)));
}

} // namespace

ThreadAnnouncements::ThreadAnnouncements(ChatViewModel &chat, Announcer &announcer, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_announcer(announcer)
{
    connect(&chat, &ChatViewModel::currentThreadIdChanged, this, &ThreadAnnouncements::openThread);
    connect(&chat, &ChatViewModel::threadMessagesChanged, this, [this](const QString &threadId) {
        if (threadId == m_thread)
            listen();
    });
    openThread();
}

QString ThreadAnnouncements::sentence(const ChatMessage &message)
{
    if (message.role != MessageRole::assistant)
        return {};
    const MessageKind kind = message.kind.value_or(MessageKind::text);
    // A card's body is its one-line summary ("Calendar event: Lunch with Sam"); what it is about and what
    // it waits for follow, so that the person knows what they would approve before they reach it.
    if (CardKindTable::isCard(kind))
        return QStringLiteral("Ondi added a card: %1").arg(CardAccessibleContext::arrivalOf(message, message.body));
    // Read as the bubble draws it, not as the clipboard holds it: no list dashes, table bars or fences.
    const QString shown = MessageCopyText::shownMarkdown(kind, message.role, message.status, message.body);
    const QString text = shown.isEmpty() ? QString() : MarkdownSpeech::spoken(MarkdownCache::blocks(shown));
    return text.isEmpty() ? QString() : QStringLiteral("Ondi: %1").arg(text);
}

void ThreadAnnouncements::openThread()
{
    m_thread = m_chat.currentThreadId();
    m_openedAt = Clock::shared().now();
    m_heard.clear();
    m_said.clear();
    for (const ChatMessage &message : m_chat.messages(m_thread))
        m_heard.insert(heardKey(message));
}

void ThreadAnnouncements::listen()
{
    // New messages come at the end, a turn's cards beside its reply; what "Load earlier" puts in front is old.
    const QList<ChatMessage> messages = m_chat.messages(m_thread);
    QStringList sentences;
    for (qsizetype i = messages.size() - 1; i >= 0 && i >= messages.size() - newestLooked; --i) {
        const ChatMessage &message = messages[i];
        if (m_heard.contains(heardKey(message)))
            continue;
        // A reply still streaming says nothing yet: it is read whole once it has finished. A card waiting
        // for the person is pending, and is news at once.
        const bool card = CardKindTable::isCard(message.kind.value_or(MessageKind::text));
        if (message.role == MessageRole::assistant && !card
            && (message.status == MessageStatus::sending || message.status == MessageStatus::pending))
            continue;
        m_heard.insert(heardKey(message));
        // History that arrives after the thread opened (from this computer's store or the server) is old.
        if (message.createdAt.isValid() && message.createdAt < m_openedAt)
            continue;
        const QString said = sentence(message);
        // A message the server has acknowledged under a new id is the one already read.
        if (!said.isEmpty() && !m_said.contains(said))
            sentences.prepend(said);
    }
    if (sentences.isEmpty())
        return;
    for (const QString &said : std::as_const(sentences))
        m_said.append(said);
    while (m_said.size() > 20)
        m_said.removeFirst();
    m_announcer.announce(sentences.join(QLatin1Char(' ')));
}

} // namespace quillstead
