#pragma once

#include "core/Services/AppConfig.h"
#include "core/Services/AppVersion.h"
#include "tools/devbackend/DevBackend.h"

#include <memory>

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
        AppVersion::setBundleInfoForTesting(
            QVariantMap{{AppVersion::shortVersionKey, QStringLiteral("1.4.2")}, {AppVersion::buildNumberKey, QStringLiteral("318")}});
    }
    ~ScopedContactsBackend()
    {
        AppConfig::setShared(nullptr);
        AppVersion::setBundleInfoForTesting(std::nullopt);
    }

    void useBase(const QString &base)
    {
        config = std::make_unique<AppConfig>(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, base}}, QString(),
                                             QHash<QString, QString>{});
        AppConfig::setShared(config.get());
    }

    devbackend::DevBackend backend;
    bool started = false;

private:
    std::unique_ptr<AppConfig> config;
};

} // namespace quillstead::test
