#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace quillstead {

// The waitlist screen's own texts.
namespace WaitlistCopy {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString titleWaiting;
extern const QString titleAdmitted;
extern const QString onTheHead;
extern const QString onTheItalic;
extern const QString inLineHead;
extern const QString inLineItalic;
extern const QString admittedHead;
extern const QString admittedItalic;
extern const QString checking;
extern const QString middleDot;
extern const QString checkingNow;
extern const QString waitingForFirstCheck;
extern const QString dictationTitle;
extern const QString dictationBody;
extern const QString useDictation;
extern const QString admittedParagraph;
extern const QString claim;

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
