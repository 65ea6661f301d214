#pragma once

#include <QString>

#include <optional>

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

namespace IMessageCatchupStatusCopy {

// Both none for ran; the banner shows whichever is present.
std::optional<QString> headline(IMessageCatchupStatus status);
std::optional<QString> detail(IMessageCatchupStatus status);
// The case name, for log lines ("consentOff").
QString caseName(IMessageCatchupStatus status);

} // namespace IMessageCatchupStatusCopy

} // namespace quillstead
