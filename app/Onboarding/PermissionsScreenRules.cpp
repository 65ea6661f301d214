/*
 * Turns one reading of the permissions service into what the permissions step displays and
 * decides, and defines the step's texts. PermissionFacts::of takes the reading, and the free
 * functions derive the rows, the button title, the callouts and the yes/no conditions from that
 * value alone. They keep no state and never go back to the service, so results computed from the
 * same facts agree with each other. Two notions run through the conditions: granted, which needs
 * the permission itself, and settled, which also accepts a permission this computer cannot
 * provide.
 */
#include "app/Onboarding/PermissionsScreenRules.h"

namespace quillstead {
namespace PermissionsScreenCopy {

const QString accessibilitySetting
    = QStringLiteral("Or turn on Assistive Technologies in your desktop's Accessibility settings.");
const QString accessibilityMissing
    = QStringLiteral("This device has no accessibility service, so it can't be turned on here.");
const QString notificationsSetting
    = QStringLiteral("Turn on notifications for Ondi in your desktop's Notifications settings.");
const QString notificationsMissing
    = QStringLiteral("This desktop has no notification service, so Ondi can't show notifications here.");
const QString relaunchBody
    = QStringLiteral("Screen readers and other assistive tools find Ondi's windows only after a restart once "
                     "Accessibility is switched on.");

const QString typingBody = QStringLiteral(
    "This session can't let Ondi type into other apps, and a relaunch won't change that. Log in to an X11 session "
    "to turn it on.");

const QString windowTitle = QStringLiteral("Permissions");
const QString title = QStringLiteral("Three permissions and you're in.");
const QString sub = QStringLiteral("Audio never leaves your device.");
const QString privacy = QStringLiteral("Transcription runs on-device. Nothing is stored.");
const QString continueTitle = QStringLiteral("Continue");
const QString relaunchTitle = QStringLiteral("Relaunch to continue");
const QString allow = QStringLiteral("Allow");
const QString allowed = QStringLiteral("Allowed");
const QString optionalTag = QStringLiteral("OPTIONAL");
const QString unavailable = QStringLiteral("Not here");
const QString microphoneWhy = QStringLiteral("So we can hear you while you hold the key.");
const QString accessibilityWhy = QStringLiteral("So the hotkey works in every app, not just this one.");
const QString accessibilityWhyWithoutKeys
    = QStringLiteral("So dictation finds the field you're typing in, in every app.");
const QString notificationsWhy = QStringLiteral("So you know the moment a task lands or needs you.");
const QString microphoneSetting = QStringLiteral("Allow microphone access in your desktop's Privacy settings.");
const QString microphoneMissing = QStringLiteral("This device has no audio input — connect a microphone.");
const QString relaunchTitleText = QStringLiteral("Ondi needs to relaunch to finish turning this on");
const QString typingTitle = QStringLiteral("Typing into other apps needs an X11 session");
const QString pickKeyNextStep = QStringLiteral("The next step lets you choose one under “Use a different key”.");
const QString pickKeyInSettings = QStringLiteral("Choose one in Settings → Hotkeys.");

} // namespace PermissionsScreenCopy
} // namespace quillstead

namespace quillstead {

PermissionFacts PermissionFacts::of(const PermissionsService &service)
{
    // The values fill the struct by position, so this list must keep the order in which
    // PermissionFacts declares its fields. Five of them are adjacent bools: swapping two here, or
    // reordering the struct alone, still compiles and only mixes up their meanings.
    return {service.microphone(),          service.accessibility(),
            service.notifications(),       service.needsRelaunchForAccessibility(),
            service.microphoneAvailable(), service.accessibilityAvailable(),
            service.typingAvailable(),     service.notificationsAvailable(),
            service.globalKeys()};
}

namespace PermissionsScreenRules {

namespace {

using Status = PermissionsService::Status;
namespace Copy = PermissionsScreenCopy;

// Granted is tested before available, so a granted permission is done even when its service is
// reported as unavailable, and its note stays empty. Otherwise the note explains the standing:
// `missing` when nothing can be done here, `setting` when the user can still switch it on. A
// status that is still unknown arrives as not granted and so reads as needed.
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

// An unavailable permission counts as settled because no action by the user could grant it, and
// waiting for it would block the step for good.
bool settled(Status status, bool available)
{
    return status == Status::granted || !available;
}

} // namespace

// The notifications row is the one marked optional, in line with requiredGranted and
// requiredSettled, which leave notifications out. Changing which rows are required means changing
// the flag here and both of those conditions.
QList<Row> rows(const PermissionFacts &facts)
{
    return {row(RowKind::microphone, "mic.fill", "Microphone", Copy::microphoneWhy, false,
                facts.microphone == Status::granted, facts.microphoneAvailable, Copy::microphoneSetting,
                Copy::microphoneMissing),
            // Beside a notice that the hotkeys don't reach Ondi, the row never says that they work.
            row(RowKind::accessibility, "lock.fill", "Accessibility",
                GlobalKeysRules::notice(facts.globalKeys) ? Copy::accessibilityWhyWithoutKeys : Copy::accessibilityWhy,
                false, facts.accessibility == Status::granted, facts.accessibilityAvailable, Copy::accessibilitySetting,
                Copy::accessibilityMissing),
            row(RowKind::notifications, "bell.fill", "Notifications", Copy::notificationsWhy, true,
                facts.notifications == Status::granted, facts.notificationsAvailable, Copy::notificationsSetting,
                Copy::notificationsMissing)};
}

bool requiredGranted(const PermissionFacts &facts)
{
    return facts.microphone == Status::granted && facts.accessibility == Status::granted;
}

// Weaker than requiredGranted: with accessibility granted and no audio input present, this is true
// while requiredGranted is false. With an input present but not yet allowed, both are false.
bool requiredSettled(const PermissionFacts &facts)
{
    return settled(facts.microphone, facts.microphoneAvailable)
        && settled(facts.accessibility, facts.accessibilityAvailable);
}

// Builds on requiredGranted rather than requiredSettled, so on a computer without a microphone the
// button keeps the Continue title even if accessibility is waiting for a relaunch.
bool relaunchOffered(const PermissionFacts &facts)
{
    return requiredGranted(facts) && facts.needsRelaunchForAccessibility;
}

// Asks for real grants, not settled ones: when notifications are unavailable and not granted, the
// page stays up so that the reader sees the row saying so. A pending relaunch also holds the step,
// since the new grant is not in full effect before it.
bool passesAtOnce(const PermissionFacts &facts)
{
    return requiredGranted(facts) && facts.notifications == Status::granted && !facts.needsRelaunchForAccessibility;
}

QString primaryTitle(const PermissionFacts &facts)
{
    return relaunchOffered(facts) ? Copy::relaunchTitle : Copy::continueTitle;
}

// The relaunch callout looks at accessibility alone, so it can appear while the microphone is
// still to be allowed and the button still says Continue. Returning early keeps the other callouts
// off the page until the relaunch is no longer due. After that, typing comes before hot keys, and
// both can show together.
QList<Callout> callouts(const PermissionFacts &facts, KeyPicker picker)
{
    if (facts.accessibility == Status::granted && facts.needsRelaunchForAccessibility)
        return {{CalloutMark::relaunch, Copy::relaunchTitleText, Copy::relaunchBody}};
    QList<Callout> made;
    if (!facts.typingAvailable)
        made.append({CalloutMark::notice, Copy::typingTitle, Copy::typingBody});
    if (const std::optional<GlobalKeysRules::Notice> keys = GlobalKeysRules::notice(facts.globalKeys)) {
        // Works on a copy of the notice text, because the pointer to where a key can be changed
        // depends on `picker`, which GlobalKeysRules::notice is not given. The match is on the end
        // of the body, so the added sentence follows directly on the request to pick another key;
        // a notice ending in anything else is shown unchanged.
        QString body = keys->body;
        // Asked to pick another key, the reader is told where: this page has no key of its own to change.
        if (body.endsWith(GlobalKeysCopy::pickAnother))
            body
                += QLatin1Char(' ') + (picker == KeyPicker::nextStep ? Copy::pickKeyNextStep : Copy::pickKeyInSettings);
        made.append({CalloutMark::notice, keys->title, body});
    }
    return made;
}

} // namespace PermissionsScreenRules

} // namespace quillstead
