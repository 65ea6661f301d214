#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace quillstead::portal {

// One element of the global shortcuts portal's a(sa{sv}) lists: an id and its properties
// ("description", "preferred_trigger", "trigger_description").
struct ShortcutEntry
{
    QString id;
    QVariantMap properties;
};

inline QDBusArgument &operator<<(QDBusArgument &argument, const ShortcutEntry &entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, ShortcutEntry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace quillstead::portal

Q_DECLARE_METATYPE(quillstead::portal::ShortcutEntry)
