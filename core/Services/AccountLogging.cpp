/*
 * Defines the account services' logging categories, one definition for each declaration in the
 * header, with names usable in Qt's filter rules.
 */
#include "core/Services/AccountLogging.h"

namespace quillstead {

Q_LOGGING_CATEGORY(lcUserSettings, "com.quillstead.user-settings")
Q_LOGGING_CATEGORY(lcSeedDefaults, "com.quillstead.seed-defaults")
Q_LOGGING_CATEGORY(lcUpdates, "com.quillstead.updates")
Q_LOGGING_CATEGORY(lcTeam, "com.quillstead.team")

} // namespace quillstead
