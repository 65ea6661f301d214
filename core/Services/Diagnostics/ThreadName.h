#pragma once

#include <QLoggingCategory>

namespace quillstead {

// Names the calling thread as debuggers, `top -H` and hang reports show it. Linux refuses a name of
// more than 15 bytes outright (the thread keeps its old name), so a refusal is logged under `log`
// and returned rather than passing unnoticed.
bool nameCurrentThread(const char *name, QMessageLogger::CategoryFunction log);

} // namespace quillstead
