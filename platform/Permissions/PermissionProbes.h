#pragma once

#include <QCoro/QCoroTask>

namespace quillstead {

// What the desktop answers about the permissions the application needs. Linux has no
// permission prompts: each answer is whether the capability is there, and "not determined"
// where nothing can be known.
class PermissionProbes
{
public:
    enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };
    enum class NotificationAuthorization { notDetermined, denied, authorized, provisional, ephemeral };

    virtual ~PermissionProbes() = default;

    virtual MicrophoneAuthorization microphoneAuthorization() = 0;
    // Asks for capture access; true when capture may go ahead.
    virtual QCoro::Task<bool> requestMicrophoneAccess() = 0;
    // Whether assistive technologies can read and drive other applications.
    virtual bool isAccessibilityEnabled() = 0;
    // Whether synthetic input events can be posted now.
    virtual bool canPostEvents() = 0;
    // Asks once for event-posting access; true when posting is allowed afterwards.
    virtual bool requestPostEventAccess() = 0;
    // Whether desktop notifications can be shown; answered asynchronously.
    virtual QCoro::Task<NotificationAuthorization> notificationAuthorization() = 0;

    // What this computer can provide at all, whatever is switched on.
    virtual bool hasAudioInput() = 0;
    virtual bool hasAccessibilityBus() = 0;
    // Whether a notification service is there to ask at all (false: nothing on the session bus can show one).
    virtual QCoro::Task<bool> hasNotificationService() = 0;
    // Whether restarting the process could make posting possible after a fresh accessibility grant.
    virtual bool relaunchCanEnablePosting() = 0;
    // Switches assistive technologies on (the desktop's own switch); true when the switch took it.
    virtual bool enableAccessibility() = 0;
    // Whether assistive technologies can read this process's own windows now.
    virtual bool ownWindowsReadable() = 0;
};

// The Linux answers: an audio input listed by Qt Multimedia, the AT-SPI bus's
// org.a11y.Status.IsEnabled, the X11 XTest extension, and a freedesktop Notifications
// service that answers on the session bus. The XTest extension is there or not for the whole
// display connection, so a relaunch never adds it.
class LinuxPermissionProbes final : public PermissionProbes
{
public:
    MicrophoneAuthorization microphoneAuthorization() override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    bool isAccessibilityEnabled() override;
    bool canPostEvents() override;
    bool requestPostEventAccess() override;
    QCoro::Task<NotificationAuthorization> notificationAuthorization() override;
    bool hasAudioInput() override;
    bool hasAccessibilityBus() override;
    QCoro::Task<bool> hasNotificationService() override;
    bool relaunchCanEnablePosting() override { return false; }
    bool enableAccessibility() override;
    // Qt's bridge joins the accessibility bus when the process starts with accessibility on; it does not
    // follow the switch turned on later, so the windows stay out of the tree until a restart.
    bool ownWindowsReadable() override;

private:
    enum class NotificationServer { answered, missing, silent };
    static QCoro::Task<NotificationServer> askNotificationServer();
};

// Answers set by hand; the defaults report every capability unavailable.
class InMemoryPermissionProbes final : public PermissionProbes
{
public:
    MicrophoneAuthorization microphone = MicrophoneAuthorization::notDetermined;
    bool microphoneRequestAnswer = false;
    bool accessibilityEnabled = false;
    bool postEvents = false;
    bool postEventRequestAnswer = false;
    NotificationAuthorization notifications = NotificationAuthorization::notDetermined;

    bool audioInput = true;
    bool accessibilityBus = true;
    bool notificationService = true;
    // A platform where a restart picks up a fresh grant; the Linux probes say no.
    bool relaunchEnablesPosting = true;
    // What the accessibility switch does when asked: turn accessibility on, or refuse.
    bool accessibilitySwitchWorks = true;
    // Whether this process's windows are in the accessibility tree.
    bool ownWindowsRead = true;

    int microphoneRequests = 0;
    int postEventRequests = 0;
    int postEventPreflights = 0;
    int accessibilitySwitches = 0;
    int microphoneReads = 0; // authorization and availability: each lists the microphones on Linux

    MicrophoneAuthorization microphoneAuthorization() override
    {
        ++microphoneReads;
        return microphone;
    }
    QCoro::Task<bool> requestMicrophoneAccess() override;
    bool isAccessibilityEnabled() override { return accessibilityEnabled; }
    bool canPostEvents() override
    {
        ++postEventPreflights;
        return postEvents;
    }
    bool requestPostEventAccess() override
    {
        ++postEventRequests;
        return postEventRequestAnswer;
    }
    QCoro::Task<NotificationAuthorization> notificationAuthorization() override;
    bool hasAudioInput() override
    {
        ++microphoneReads;
        return audioInput;
    }
    bool hasAccessibilityBus() override { return accessibilityBus; }
    QCoro::Task<bool> hasNotificationService() override;
    bool relaunchCanEnablePosting() override { return relaunchEnablesPosting; }
    bool enableAccessibility() override;
    bool ownWindowsReadable() override { return ownWindowsRead; }
};

} // namespace quillstead
