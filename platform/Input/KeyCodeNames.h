#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace quillstead::KeyCodeNames {

// The XKB key name ("RALT", "FK05", "AC01") of a stored key code: the same physical key on a
// PC keyboard. Command is the Super ("Windows") key and Option is Alt. None for Fn (63), which a
// PC keyboard does not report, and for codes no PC key matches.
std::optional<QByteArray> xkbName(quint16 keyCode);
// The reverse: the stored key code of an XKB key name.
std::optional<quint16> keyCode(const QByteArray &xkbName);

} // namespace quillstead::KeyCodeNames
