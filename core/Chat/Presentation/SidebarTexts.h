#pragma once

// The sidebar's rules over the chat: a project row's time stamp and preview line, the catch-up
// drafts still waiting for the user, and whether the user has given the assistant a first task.

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <utility>

namespace quillstead::SidebarTexts {

// Today "9:05a" / "12:40p" (the locale's "h:mmAP" with AM → a, PM → p), yesterday "Yest", else the
// locale's "MMM d" without a year; days are those of the zone.
QString relativeTime(const QDateTime &date, const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                     const QLocale &locale = QLocale::system());

// The last message's body as a reader sees it (no markdown markup), on one line (line breaks a
// space), or "No messages yet" when there is none or nothing of it shows.
QString previewLine(const QList<ChatMessage> &messagesOldestFirst);

// The preview line of each of the threads, from one pass over every message (a message mirrored into
// a thread counts for it): the same texts as previewLine of each thread's own list.
QHash<QString, QString> previewLines(const QList<ChatMessage> &messages, const QSet<QString> &threadIds);

// The position in `messages` of each thread's latest message (by creation time; of equal times the
// later in the list); threads without one are absent.
QHash<QString, qsizetype> latestMessages(const QList<ChatMessage> &messages, const QSet<QString> &threadIds);

// Whether the thread (its own and mirrored messages) holds a message from the user.
bool threadHasUserMessage(const QList<ChatMessage> &messages, const QString &threadId);
// Whether it holds any message.
bool threadHasMessages(const QList<ChatMessage> &messages, const QString &threadId);

// Drafts whose user state is exactly "pending".
int pendingDrafts(const QList<std::pair<ChatMessage, CatchupDraftPayload>> &drafts);

// A message from the user among them; stops at the first.
bool hasUserMessage(const QList<ChatMessage> &messages);

} // namespace quillstead::SidebarTexts
