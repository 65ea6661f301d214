#pragma once

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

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
    }
    AppConfig config;
    SharedInstance<const AppConfig>::ScopedOverride installed{&config};
};

} // namespace quillstead::test
