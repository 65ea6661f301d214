#pragma once

// When a new dictation may rewrite the one just typed instead of adding text. Pure; any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillstead {

// The last insertion whose text came from a successful clean-up.
struct LastStyledInsert
{
    QString text;
    QDateTime at;
    std::optional<QString> appBundleId; // the front application's identity then (WM_CLASS on Linux)

    friend bool operator==(const LastStyledInsert &, const LastStyledInsert &) = default;
};

namespace DictationRevision {

inline constexpr qint64 windowMilliseconds = 60'000;

// Within 60 s (not stamped in the future) and in the same application, both known.
bool eligible(const std::optional<LastStyledInsert> &last, const QDateTime &now,
              const std::optional<QString> &frontmostBundleId);

} // namespace DictationRevision

} // namespace quillstead
