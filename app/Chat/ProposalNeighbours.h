#pragma once

// What the chat's proposal handling asks of screens and services that live elsewhere, each a
// registration (SharedInstance find()): nothing registered means the step is skipped and logged.

#include <QCoro/QCoroTask>
#include <QString>

namespace quillstead {

// Reloads the reminders the reminders screen shows.
class RemindersRefresh
{
public:
    virtual ~RemindersRefresh() = default;
    virtual QCoro::Task<void> refresh() = 0;
};

// Ends a remote browser hand-off session, handing the browser back to the assistant. Throws when
// the instance refuses or cannot be reached.
class BrowserHandoffEnding
{
public:
    virtual ~BrowserHandoffEnding() = default;
    virtual QCoro::Task<void> end(QString handoffId) = 0;
};

} // namespace quillstead
