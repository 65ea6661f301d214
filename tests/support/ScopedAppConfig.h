#pragma once

#include "core/Services/AppConfig.h"

#include <QHash>

namespace quillstead::test {

// A configuration with the given values (and nothing else), installed as the shared one for the
// scope.
class ScopedAppConfig
{
public:
    explicit ScopedAppConfig(QHash<QString, QString> values)
        : config(std::move(values), QString(), {})
    {
        AppConfig::setShared(&config);
    }
    ~ScopedAppConfig() { AppConfig::setShared(nullptr); }
    AppConfig config;
};

} // namespace quillstead::test
