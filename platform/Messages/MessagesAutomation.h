#pragma once

// Scripting the Messages application (asking whether this app may, running the small script that
// makes the system ask, launching it hidden). No such application exists on Linux: the default
// implementation reports every step unavailable and logs it; it never reports a grant.

#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

class MessagesAutomation
{
public:
    struct ScriptError
    {
        int number = 0;
        QString message;
    };

    virtual ~MessagesAutomation() = default;
    // Asks without prompting; blocking, so callers run it off the GUI thread.
    virtual bool probeSilently() = 0;
    // None: the script ran and permission is granted.
    virtual std::optional<ScriptError> runPermissionScript() = 0;
    virtual bool isMessagesRunning() = 0;
    // Starts Messages without activating it.
    virtual void launchHidden() = 0;

    static std::unique_ptr<MessagesAutomation> create();
};

class UnavailableMessagesAutomation final : public MessagesAutomation
{
public:
    bool probeSilently() override;
    std::optional<ScriptError> runPermissionScript() override;
    bool isMessagesRunning() override { return false; }
    void launchHidden() override;

    static inline const QString unavailableText
        = QStringLiteral("Messages automation is not available on this computer");
};

} // namespace quillstead
