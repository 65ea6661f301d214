#pragma once

#include <QLoggingCategory>

namespace quillstead {

// Categories of the account services: "com.quillstead.<category>".
Q_DECLARE_LOGGING_CATEGORY(lcPerms)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcUserSettings)
Q_DECLARE_LOGGING_CATEGORY(lcSeedDefaults)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)

} // namespace quillstead
