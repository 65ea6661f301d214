#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace quillstead {

// The waitlist screen's own texts.
namespace WaitlistCopy {

inline const QString titleWaiting = QStringLiteral("You're on the list");
inline const QString titleAdmitted = QStringLiteral("Your spot is ready");
inline const QString onTheHead = QStringLiteral("You're on the");
inline const QString onTheItalic = QStringLiteral("list.");
inline const QString inLineHead = QStringLiteral("You're in");
inline const QString inLineItalic = QStringLiteral("line.");
inline const QString admittedHead = QStringLiteral("Your spot");
inline const QString admittedItalic = QStringLiteral("opened up.");
inline const QString checking = QStringLiteral("Checking for an opening");
inline const QString middleDot = QStringLiteral("·");
inline const QString checkingNow = QStringLiteral("checking now");
inline const QString waitingForFirstCheck = QStringLiteral("waiting for first check");
inline const QString dictationTitle = QStringLiteral("Verbatim dictation works right now.");
inline const QString dictationBody = QStringLiteral("Hold the key and talk. On-device, nothing to set up.");
inline const QString useDictation = QStringLiteral("Use dictation while you wait");
inline const QString admittedParagraph
    = QStringLiteral("Setup takes a few minutes; you can keep using dictation while it runs.");
inline const QString claim = QStringLiteral("Claim my spot");

// The waiting paragraph naming the signed-in address, or "you" without one.
QString waitingParagraph(const std::optional<QString> &email);

} // namespace WaitlistCopy

// What the waitlist screen shows for a snapshot and a time. Pure.
namespace WaitlistRules {

inline constexpr std::chrono::seconds pollInterval{30};
inline constexpr std::chrono::seconds railInterval{1};
inline constexpr std::chrono::seconds pillInterval{60};

bool isAdmitted(const std::optional<CapacitySnapshot> &capacity);

struct Headline
{
    QString head;
    QString italic;
    bool operator==(const Headline &) const = default;
};
// Waiting: "list." when a position is present at all (0 included), else "line.".
Headline headline(const std::optional<CapacitySnapshot> &capacity);
// The position the card shows: present and above 0; otherwise the brand mark stands there.
std::optional<qint64> cardPosition(const std::optional<CapacitySnapshot> &capacity);
// The rail's freshness text before upper-casing.
QString updatedLabel(const std::optional<QDateTime> &lastChecked, bool checking, const QDateTime &now);

} // namespace WaitlistRules

} // namespace quillstead
