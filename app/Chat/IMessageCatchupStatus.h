#pragma once

namespace quillstead {

// The outcome of the last Messages catch-up scan, as the catch-up screen's banner shows it.
enum class IMessageCatchupStatus {
    ran,
    consentOff,
    notConnected,
    notConfigured,
    noFullDiskAccess,
    readFailed,
    setupIncomplete
};

} // namespace quillstead
