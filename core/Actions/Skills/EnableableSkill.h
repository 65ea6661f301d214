#pragma once

#include <QString>

#include <optional>

namespace quillstead {

// A ready-made skill the user can switch on as one of their own.
class EnableableSkill
{
public:
    virtual ~EnableableSkill() = default;

    virtual QString id() const = 0;
    virtual QString title() const = 0;
    virtual QString description() const = 0;
    virtual QString instructions() const = 0;
    // A five-field cron schedule for a recurring skill.
    virtual std::optional<QString> defaultCron() const = 0;
    // The message sent on each scheduled run.
    virtual std::optional<QString> cronPrompt() const = 0;

    // The trigger that ties an enabled skill to the suggestion it came from.
    QString triggerMarker() const { return QStringLiteral("suggestion:") + id(); }
};

} // namespace quillstead
