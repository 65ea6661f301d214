#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quillstead {

// What becomes of assistant replies that an earlier run left streaming (the application quit or
// crashed mid-reply). Pure.
namespace InterruptedTurn {

inline const QString interruptedNotice
    = QStringLiteral("This reply was interrupted before it finished. Ask again to pick it back up.");

struct Row
{
    QString id;
    bool isAssistant = false;
    MessageStatus status = MessageStatus::pending;
    QString body;
    bool operator==(const Row &) const = default;
};

struct Settlement
{
    QString id;
    MessageStatus status = MessageStatus::pending;
    QString body;
    bool operator==(const Settlement &) const = default;
};

// An assistant row still sending that is not a live placeholder becomes sent with its text, or
// failed with the notice when its text is blank. Other rows produce nothing; order is kept.
QList<Settlement> settlements(const QList<Row> &rows, const QSet<QString> &liveIds);

} // namespace InterruptedTurn

} // namespace quillstead
