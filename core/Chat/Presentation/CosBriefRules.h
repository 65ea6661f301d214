#pragma once

// The wording of the assistant's brief: greeting, verdict, narration and the time window it covers,
// chosen from the hour, the first name, counts and the time since the brief was last shown.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

class Defaults;

namespace CosBrief {

struct Verdict
{
    QString flourish; // ends the greeting's large line
    QString line;     // ends the narration
    bool operator==(const Verdict &) const = default;
};

struct Window
{
    QString eyebrow;
    QString cardTitle;
    bool away = false;
    bool operator==(const Window &) const = default;
};

QString greeting(int hour);
// The salutation, ", " and the name trimmed of spaces and tabs when one is left, then ".".
QString greetingLine(int hour, const std::optional<QString> &name);
QString idleFlourish(int hour);
Verdict verdict(int needs);
QString narration(int handledCount, const QString &statusLine, bool away);
// "1m", "59m", "1h", "2d": whole units, truncated; never below one minute.
QString humanGap(double seconds);
// Hours and days are read in `zone`.
Window window(const std::optional<QDateTime> &lastSeen, const QDateTime &now,
              const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace CosBrief

namespace CosLastSeen {

inline const QString key = QStringLiteral("cos.brief.lastSeenAt");

// The date stored before (a value of another type counts as absent), then stores `now`.
std::optional<QDateTime> previousAndTouch(const QDateTime &now, Defaults &defaults);

} // namespace CosLastSeen

} // namespace quillstead
