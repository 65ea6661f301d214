#pragma once

#include <QString>

class QThreadPool;

namespace quillstead {

// The earlier-messages loader of Messages threads, installed in the catch-up context registry at
// start-up: pages of the Messages database before a "<chat>:<row>" cursor, read off the GUI
// thread.
namespace MessagesCatchupContextLoaders {

// Empty path: the configured Messages database. Null pool: the global one.
void registerLoader(const QString &databasePath = {}, QThreadPool *pool = nullptr);

} // namespace MessagesCatchupContextLoaders

} // namespace quillstead
