#pragma once

// Opening a privacy pane of the system settings by its address. Linux has no such panes: the
// default implementation logs the address it would have opened and opens nothing.

#include <QString>

#include <memory>

namespace quillstead {

class SystemSettingsOpener
{
public:
    virtual ~SystemSettingsOpener() = default;
    virtual void open(const QString &address) = 0;
    static std::unique_ptr<SystemSettingsOpener> create();
};

class LoggingSystemSettingsOpener final : public SystemSettingsOpener
{
public:
    void open(const QString &address) override;
};

} // namespace quillstead
