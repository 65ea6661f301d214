#pragma once

#include "app/Main/Thread/MessageCard.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/CalendarEventsViewPayload.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace quillstead {

class CardSkin;

// The details of one event: the title (full form only), the time, place, attendees, the meeting
// link, the description (3 lines compact, 6 full) and the calendar link (full form only).
class EventDetailView : public QWidget
{
    Q_OBJECT
public:
    EventDetailView(const CalendarEventsViewPayload::CalendarEvent &event, bool compact, QWidget *parent = nullptr);
};

// One event of the list: time column, title, place, attendee count and chevron; a click toggles it.
class EventRow : public QAbstractButton
{
    Q_OBJECT
public:
    // timeWidth: the list's time column, as wide as its widest time ("Tomorrow · 3:00 PM").
    EventRow(const CalendarEventsViewPayload::CalendarEvent &event, bool expanded, int timeWidth,
             QWidget *parent = nullptr);
    static QString timeText(const CalendarEventsViewPayload::CalendarEvent &event);
    static int timeWidth(const QList<CalendarEventsViewPayload::CalendarEvent> &events);
    bool isExpanded() const { return m_expanded; }

protected:
    void paintEvent(QPaintEvent *) override { }

private:
    bool m_expanded;
};

// The calendar events the assistant looked up, read-only: none, one in full, or a list whose rows
// open one at a time. A long list shows its first rows and a button for more. The open row and the
// rows shown live with the card and survive a changed message.
class CalendarEventsCard : public MessageCard
{
    Q_OBJECT
public:
    explicit CalendarEventsCard(const ChatMessage &message, QWidget *parent = nullptr);
    void setMessage(const ChatMessage &message);
    void setMessage(const ChatMessage &message, const ChatSession &) override { setMessage(message); }
    const std::optional<QString> &expandedEventId() const { return m_expandedEventId; }
    // Opens the row of that id, or closes it when it is the open one.
    void toggle(const QString &eventId);

private:
    void rebuild();
    ChatMessage m_message;
    std::optional<QString> m_expandedEventId;
    int m_pagesAdded = 0;
    CardSkin *m_skin;
};

// The loading card under a reply still streaming its calendar events: 2 to 4 pulsing bars.
class CalendarEventsSkeletonCard : public QWidget
{
    Q_OBJECT
public:
    CalendarEventsSkeletonCard(const std::optional<QString> &rangeLabel,
                               const std::optional<qint64> &partialEventCountHint, QWidget *parent = nullptr);
    int rowCount() const { return m_rows; }
    qreal shimmerPhase() const { return m_phase; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_rows;
    qreal m_phase = 0;
    QVariantAnimation *m_shimmer;
};

} // namespace quillstead
