#pragma once

// What the permissions step shows and allows, from one reading of the permissions service. Linux
// prompts for nothing: a row is done, still to be switched on in a desktop setting, or something
// this computer cannot provide; the step moves on once every required row is done or unavailable.

#include "app/Services/Account/PermissionsService.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

struct PermissionFacts
{
    using Status = PermissionsService::Status;
    Status microphone = Status::unknown;
    Status accessibility = Status::unknown;
    Status notifications = Status::unknown;
    bool needsRelaunchForAccessibility = false;
    bool microphoneAvailable = true;
    bool accessibilityAvailable = true;
    bool typingAvailable = true;
    bool globalHotkeysAvailable = true;

    static PermissionFacts of(const PermissionsService &service);
    bool operator==(const PermissionFacts &) const = default;
};

namespace PermissionsScreenRules {

enum class RowKind { microphone, accessibility, notifications };
enum class Standing { done, needed, unavailable };

struct Row
{
    RowKind kind;
    QString icon; // symbol name
    QString name;
    QString why;
    bool optional = false;
    Standing standing = Standing::needed;
    // One line under `why` while not done: the desktop setting, or why this computer cannot.
    QString note;
};

// The three rows in display order.
QList<Row> rows(const PermissionFacts &facts);
// Microphone and accessibility granted; notifications never count.
bool requiredGranted(const PermissionFacts &facts);
// Each required row granted or unavailable on this computer: the primary button's condition.
bool requiredSettled(const PermissionFacts &facts);
bool relaunchOffered(const PermissionFacts &facts);
// Everything granted, notifications included, and no relaunch due: the step passes at once.
bool passesAtOnce(const PermissionFacts &facts);
QString primaryTitle(const PermissionFacts &facts);

struct Callout
{
    QString title;
    QString body;
    bool operator==(const Callout &) const = default;
};
// Below the rows: the relaunch notice, or what this session cannot do (typing into other apps,
// hot keys in every app); nothing when neither applies.
std::optional<Callout> callout(const PermissionFacts &facts);

} // namespace PermissionsScreenRules

namespace PermissionsScreenCopy {
inline const QString windowTitle = QStringLiteral("Permissions");
inline const QString title = QStringLiteral("Three permissions and you're in.");
inline const QString sub = QStringLiteral("Audio never leaves your device.");
inline const QString privacy = QStringLiteral("Transcription runs on-device. Nothing is stored.");
inline const QString continueTitle = QStringLiteral("Continue");
inline const QString relaunchTitle = QStringLiteral("Relaunch to continue");
inline const QString allow = QStringLiteral("Allow");
inline const QString allowed = QStringLiteral("Allowed");
inline const QString optionalTag = QStringLiteral("OPTIONAL");
inline const QString unavailable = QStringLiteral("Not here");
inline const QString microphoneWhy = QStringLiteral("So we can hear you while you hold the key.");
inline const QString accessibilityWhy = QStringLiteral("So the hotkey works in every app, not just this one.");
inline const QString notificationsWhy = QStringLiteral("So you know the moment a task lands or needs you.");
inline const QString microphoneSetting = QStringLiteral("Allow microphone access in your desktop's Privacy settings.");
inline const QString microphoneMissing = QStringLiteral("This computer has no audio input — connect a microphone.");
inline const QString accessibilitySetting
    = QStringLiteral("Or turn on Assistive Technologies in your desktop's Accessibility settings.");
inline const QString accessibilityMissing
    = QStringLiteral("This computer has no accessibility bus (AT-SPI), so it can't be turned on here.");
inline const QString notificationsSetting
    = QStringLiteral("Turn on notifications for Ondi in your desktop's Notifications settings.");
inline const QString relaunchTitleText = QStringLiteral("Ondi needs to relaunch to finish turning this on");
inline const QString relaunchBody
    = QStringLiteral("This computer only lets Ondi type into other apps after a restart once Accessibility is "
                     "switched on.");
inline const QString typingTitle = QStringLiteral("Typing into other apps needs an X11 session");
inline const QString typingBody = QStringLiteral(
    "This session can't let Ondi type into other apps, and a relaunch won't change that. Log in to an X11 session "
    "to turn it on.");
inline const QString typingAndHotkeysBody = QStringLiteral(
    "This session can't let Ondi type into other apps or hear the hot key in every app, and a relaunch won't "
    "change that. Log in to an X11 session to turn them on.");
inline const QString hotkeysTitle = QStringLiteral("The hot key in every app needs an X11 session");
inline const QString hotkeysBody = QStringLiteral(
    "This session can't pass Ondi's hot key to it from every app, and a relaunch won't change that. Log in to an "
    "X11 session to use it everywhere.");
} // namespace PermissionsScreenCopy

} // namespace quillstead
