#include "modules/calendar/LibicalWriter.h"

#include "modules/calendar/ICalendarTime.h"

#include <cstdlib>
#include <memory>

namespace quillstead::LibicalWriter {

namespace {

// libical folds long lines itself, but a line whose end falls on a fold point comes out as
// "\r\r\n \n", a bare line feed other readers stumble on. So its folds are undone and made again:
// at most 75 octets a line, never inside a UTF-8 sequence. Values hold no line breaks of their own
// (the writer escapes them), so every CRLF-blank is a fold.
QByteArray refolded(const char *icalText)
{
    QByteArray text(icalText);
    text.replace("\r\n ", "");
    QByteArray out;
    out.reserve(text.size() + text.size() / 64 * 3);
    for (QByteArray line : text.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        qsizetype at = 0;
        qsizetype room = 75;
        while (line.size() - at > room) {
            qsizetype cut = at + room;
            while (cut > at && (uchar(line[cut]) & 0xc0) == 0x80)
                --cut;
            out += line.mid(at, cut - at) + "\r\n ";
            at = cut;
            room = 74; // after the leading blank
        }
        if (at < line.size())
            out += line.mid(at) + "\r\n";
    }
    return out;
}

struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

Component item(icalcomponent_kind kind, const QString &uid, const QString &title, const std::optional<QString> &notes,
               const QDateTime &stamp)
{
    Component component(icalcomponent_new(kind));
    icalcomponent_add_property(component.get(), icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(component.get(), icalproperty_new_dtstamp(icalTime(stamp, true)));
    icalcomponent_add_property(component.get(), icalproperty_new_summary(textValue(title).constData()));
    if (notes && !notes->isEmpty())
        icalcomponent_add_property(component.get(), icalproperty_new_description(textValue(*notes).constData()));
    return component;
}

QByteArray document(Component item)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillstead//Quillstead//EN"));
    icalcomponent_add_component(calendar.get(), item.release()); // the calendar owns it now
    return serialize(calendar.get());
}

} // namespace

// TEXT values may hold tabs and line breaks (which the writer escapes) but no other control
// characters; a lone carriage return would end the line for some readers.
QByteArray textValue(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u'\r') {
            clean.append(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (ch == u'\t' || ch == u'\n' || (ch >= 0x20 && ch != 0x7f)) {
            clean.append(QChar(ch));
        }
    }
    return clean.toUtf8();
}

QByteArray serialize(icalcomponent *calendar)
{
    char *text = icalcomponent_as_ical_string_r(calendar);
    QByteArray bytes = refolded(text);
    std::free(text);
    return bytes;
}

QByteArray eventDocument(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp)
{
    Component component = item(ICAL_VEVENT_COMPONENT, uid, event.title, event.notes, stamp);
    // Stored in UTC: the instant is what the proposal fixed; its offset names no zone to keep.
    icalcomponent_add_property(component.get(), icalproperty_new_dtstart(icalTime(event.start, true)));
    icalcomponent_add_property(component.get(), icalproperty_new_dtend(icalTime(event.end, true)));
    if (event.location && !event.location->isEmpty())
        icalcomponent_add_property(component.get(), icalproperty_new_location(textValue(*event.location).constData()));
    return document(std::move(component));
}

QByteArray reminderDocument(const QString &uid, const NewReminder &reminder, const QDateTime &stamp)
{
    Component component = item(ICAL_VTODO_COMPONENT, uid, reminder.title, reminder.notes, stamp);
    if (const std::optional<DueComponents> due = reminder.due) {
        // Floating: no zone, the wall-clock fields as given.
        icalcomponent_add_property(component.get(), icalproperty_new_due(icalDue(*due)));
    }
    if (const std::optional<QDateTime> alarm = reminder.alarm) {
        icalcomponent *valarm = icalAbsoluteAlarm(*alarm, textValue(reminder.title).constData());
        icalcomponent_add_component(component.get(), valarm); // the item owns it now
    }
    return document(std::move(component));
}

} // namespace quillstead::LibicalWriter
