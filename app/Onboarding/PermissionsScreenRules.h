#pragma once

// What the permissions step shows and allows, from one reading of the permissions service. Linux
// prompts for nothing: a row is done, still to be switched on in a desktop setting, or something
// this computer cannot provide; the step moves on once every required row is done or unavailable.

#include "app/Services/Account/PermissionsService.h"

#include <QList>
#include <QString>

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
    bool notificationsAvailable = true;
    GlobalKeysState globalKeys;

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

// The relaunch callout carries the relaunch mark; one about what this session cannot do reads as a
// notice, since nothing on the page reloads it.
enum class CalloutMark { relaunch, notice };

struct Callout
{
    CalloutMark mark;
    QString title;
    QString body;
    bool operator==(const Callout &) const = default;
};

// Where a hot key this desktop never delivers can be changed from here: the practice step that follows,
// or, with no such step to come, the Hotkeys settings.
enum class KeyPicker { nextStep, settings };

// Below the rows, in order: the relaunch notice alone when it is due; else a callout for each thing this
// session cannot do (typing into other apps, hot keys in every app as the key source answers). Empty
// when none applies.
QList<Callout> callouts(const PermissionFacts &facts, KeyPicker picker);

} // namespace PermissionsScreenRules

namespace PermissionsScreenCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString windowTitle;
extern const QString title;
extern const QString sub;
extern const QString privacy;
extern const QString continueTitle;
extern const QString relaunchTitle;
extern const QString allow;
extern const QString allowed;
extern const QString optionalTag;
extern const QString unavailable;
extern const QString microphoneWhy;
extern const QString accessibilityWhy;
extern const QString accessibilityWhyWithoutKeys; // while the hotkeys don't reach Ondi
extern const QString notificationsWhy;
extern const QString microphoneSetting;
extern const QString microphoneMissing;
extern const QString accessibilitySetting;
extern const QString accessibilityMissing;
extern const QString notificationsSetting;
extern const QString notificationsMissing;
extern const QString relaunchTitleText;
extern const QString relaunchBody;
extern const QString typingTitle;
extern const QString typingBody;
extern const QString pickKeyNextStep;
extern const QString pickKeyInSettings;
} // namespace PermissionsScreenCopy

} // namespace quillstead
