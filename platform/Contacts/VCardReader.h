#pragma once

#include "platform/Contacts/AddressBook.h"

#include "core/Services/Coding/UnreadableFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillstead::VCardReader {

// Limits against a hostile or broken file: larger files are not read, and reading stops at the
// card limit.
inline constexpr qsizetype maximumFileBytes = 16 * 1024 * 1024;
inline constexpr qsizetype maximumCardsPerFile = 50'000;

// The cards of one file's text. A card without UID gets an identifier hashed from `fileName` and its
// position in the file, so it stays the same from one import to the next. A damaged file (too large,
// NUL bytes, text that is not UTF-8, a card cut short, more cards than are read, no card at all) is
// named in `unreadable` under `fileName`, with the first fault found; every card read whole is kept.
ReadResult<AddressBookCard> parse(const QByteArray &bytes, const QString &fileName);

// The English word for a relation's type or label ("mother", "partner"...), or, when it is none of
// them, the label as written (a built-in "_$!<…>!$_" one unwrapped).
QString relationLabel(const QString &typeOrLabel);

} // namespace quillstead::VCardReader
