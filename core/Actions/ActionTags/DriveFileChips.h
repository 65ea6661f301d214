#pragma once

#include "core/Chat/Model/ChatMessage.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillstead::DriveFileChips {

struct Parsed
{
    QString text;              // without the chip tags
    QList<DriveFileRef> chips; // in text order
};

// Every self-closing <drive_file …/> (any letter case) is cut out; one with a non-empty id becomes a
// chip. Three line feeds in a row then become two, once, left to right; nothing is trimmed.
Parsed parse(const QString &text);

} // namespace quillstead::DriveFileChips
