#pragma once

// Reads the reminder text and time out of the fields of the assistant's reminder tag, which may use
// any of several names for each.

#include <QHash>
#include <QString>
#include <QStringList>

namespace quillstead::ReminderFields {

// Highest priority first.
const QStringList &messageKeys();
const QStringList &whenKeys();

// The first value among keys (exact, case-sensitive names, in list order) that is not blank after
// trimming, trimmed; the empty string when none is. A blank value gives way to the next key.
QString first(const QHash<QString, QString> &fields, const QStringList &keys);

QString message(const QHash<QString, QString> &fields);
// Not parsed or checked: the caller decides whether the text is a usable time.
QString when(const QHash<QString, QString> &fields);

} // namespace quillstead::ReminderFields
