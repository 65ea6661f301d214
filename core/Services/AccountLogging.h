#pragma once

#include <QLoggingCategory>

namespace quillstead {

// Categories of the account services that the shared Log does not hold: "com.quillstead.<category>".
Q_DECLARE_LOGGING_CATEGORY(lcUserSettings)
Q_DECLARE_LOGGING_CATEGORY(lcSeedDefaults)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
Q_DECLARE_LOGGING_CATEGORY(lcTeam)

} // namespace quillstead
