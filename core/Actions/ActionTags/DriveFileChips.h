#pragma once

#include "core/Chat/Model/ChatMessage.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace quillstead::DriveFileChips {

struct Parsed
{
    QString text;              // without the chip tags
    QList<DriveFileRef> chips; // in text order
};

// A self-closing <drive_file …/> in any letter case; group 1 is its attribute text.
QRegularExpression pattern();
// The chip an attribute text describes; none without a non-empty id.
std::optional<DriveFileRef> chipOf(const QString &attributes);
// Three line feeds in a row become two, once, left to right: where the chips stood.
void closeGaps(QString &text);

// Every self-closing <drive_file …/> (any letter case) is cut out; one with a non-empty id becomes a
// chip. Three line feeds in a row then become two, once, left to right; nothing is trimmed.
Parsed parse(const QString &text);

} // namespace quillstead::DriveFileChips
