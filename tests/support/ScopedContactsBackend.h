#pragma once

#include "core/Services/Diagnostics/AppVersion.h"
#include "tests/support/ScopedAppConfig.h"
#include "tools/devbackend/DevBackend.h"

#include <optional>

namespace quillstead::test {

// The stand-in backend running on loopback with "CONTACTS_API_BASE_URL" pointed at it, and the app
// version fixed at 1.4.2 (318), for the scope.
class ScopedContactsBackend
{
public:
    ScopedContactsBackend()
    {
        started = backend.start();
        useBase(backend.baseUrl());
        AppVersion::setBundleInfoForTesting(QVariantMap{{AppVersion::shortVersionKey, QStringLiteral("1.4.2")},
                                                        {AppVersion::buildNumberKey, QStringLiteral("318")}});
    }
    ~ScopedContactsBackend() { AppVersion::setBundleInfoForTesting(std::nullopt); }

    void useBase(const QString &base)
    {
        config.reset(); // the old scope restores the real configuration before the new one installs itself
        config.emplace(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, base}});
    }

    devbackend::DevBackend backend;
    bool started = false;

private:
    std::optional<ScopedAppConfig> config;
};

} // namespace quillstead::test
