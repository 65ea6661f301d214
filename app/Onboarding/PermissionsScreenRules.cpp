#include "app/Onboarding/PermissionsScreenRules.h"

namespace quillstead {

PermissionFacts PermissionFacts::of(const PermissionsService &service)
{
    return {service.microphone(),          service.accessibility(),
            service.notifications(),       service.needsRelaunchForAccessibility(),
            service.microphoneAvailable(), service.accessibilityAvailable(),
            service.typingAvailable(),     service.globalHotkeysAvailable()};
}

namespace PermissionsScreenRules {

namespace {

using Status = PermissionsService::Status;
namespace Copy = PermissionsScreenCopy;

Row row(RowKind kind, const char *icon, const char *name, const QString &why, bool optional, bool granted,
        bool available, const QString &setting, const QString &missing)
{
    Row made{kind, QString::fromLatin1(icon), QString::fromLatin1(name), why, optional};
    if (granted) {
        made.standing = Standing::done;
    } else if (!available) {
        made.standing = Standing::unavailable;
        made.note = missing;
    } else {
        made.standing = Standing::needed;
        made.note = setting;
    }
    return made;
}

bool settled(Status status, bool available)
{
    return status == Status::granted || !available;
}

} // namespace

QList<Row> rows(const PermissionFacts &facts)
{
    return {row(RowKind::microphone, "mic.fill", "Microphone", Copy::microphoneWhy, false,
                facts.microphone == Status::granted, facts.microphoneAvailable, Copy::microphoneSetting,
                Copy::microphoneMissing),
            row(RowKind::accessibility, "lock.fill", "Accessibility", Copy::accessibilityWhy, false,
                facts.accessibility == Status::granted, facts.accessibilityAvailable, Copy::accessibilitySetting,
                Copy::accessibilityMissing),
            // A notification service that does not answer is one the desktop can switch on.
            row(RowKind::notifications, "bell.fill", "Notifications", Copy::notificationsWhy, true,
                facts.notifications == Status::granted, true, Copy::notificationsSetting, QString())};
}

bool requiredGranted(const PermissionFacts &facts)
{
    return facts.microphone == Status::granted && facts.accessibility == Status::granted;
}

bool requiredSettled(const PermissionFacts &facts)
{
    return settled(facts.microphone, facts.microphoneAvailable)
        && settled(facts.accessibility, facts.accessibilityAvailable);
}

bool relaunchOffered(const PermissionFacts &facts)
{
    return requiredGranted(facts) && facts.needsRelaunchForAccessibility;
}

bool passesAtOnce(const PermissionFacts &facts)
{
    return requiredGranted(facts) && facts.notifications == Status::granted && !facts.needsRelaunchForAccessibility;
}

QString primaryTitle(const PermissionFacts &facts)
{
    return relaunchOffered(facts) ? Copy::relaunchTitle : Copy::continueTitle;
}

std::optional<Callout> callout(const PermissionFacts &facts)
{
    if (facts.accessibility == Status::granted && facts.needsRelaunchForAccessibility)
        return Callout{Copy::relaunchTitleText, Copy::relaunchBody};
    if (!facts.typingAvailable)
        return Callout{Copy::typingTitle, facts.globalHotkeysAvailable ? Copy::typingBody : Copy::typingAndHotkeysBody};
    if (!facts.globalHotkeysAvailable)
        return Callout{Copy::hotkeysTitle, Copy::hotkeysBody};
    return std::nullopt;
}

} // namespace PermissionsScreenRules

} // namespace quillstead
