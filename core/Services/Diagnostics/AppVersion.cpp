#include "core/Services/Diagnostics/AppVersion.h"

#include "core/Services/Config/AppConfig.h"

#include <QProcessEnvironment>

namespace quillstead {
namespace AppVersion {

const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString buildNumberKey = QStringLiteral("CFBundleVersion");
const QString productNameKey = QStringLiteral("CFBundleName");
const QString copyrightKey = QStringLiteral("NSHumanReadableCopyright");

} // namespace AppVersion
} // namespace quillstead

namespace quillstead::AppVersion {

namespace {

const QString kCopyright = QStringLiteral("Copyright © 2026 Quillstead. All rights reserved.");

std::optional<QVariantMap> &bundleOverride()
{
    // A function-local static is constructed at first use, so it does not depend on the
    // initialisation order of other source files.
    static std::optional<QVariantMap> info;
    return info;
}

// Only text entries count; any other type reads as missing.
std::optional<QString> string(const QString &key)
{
    // The map is returned by value; this local copy keeps the iterator below valid.
    const QVariantMap info = bundleInfo();
    const auto it = info.constFind(key);
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace

QVariantMap bundleInfo()
{
    if (bundleOverride())
        return *bundleOverride();
    // Both build definitions must expand to string literals, because QStringLiteral needs one at
    // compile time.
    return {
        {shortVersionKey, QStringLiteral(QUILLSTEAD_VERSION)},
        {buildNumberKey, QStringLiteral(QUILLSTEAD_BUILD_NUMBER)},
        // The name the person knows the application by; the package and desktop id stay quillstead.
        {productNameKey, QStringLiteral("Ondi")},
        {copyrightKey, kCopyright},
    };
}

void setBundleInfoForTesting(std::optional<QVariantMap> info)
{
    bundleOverride() = std::move(info);
}

QString display(const std::optional<QString> &value, const QString &fallback)
{
    if (value) {
        // The trimmed text is what gets returned: " 1.4.2 " gives "1.4.2", and "   " gives the
        // fallback.
        const QString trimmed = value->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

// Each part falls back on its own: "1.4.2" without a build number gives "1.4.2 (?)".
QString format(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    const QString unknown = QStringLiteral("?");
    return display(shortVersion, unknown) + QStringLiteral(" (") + display(build, unknown) + QLatin1Char(')');
}

QString shortVersion()
{
    return display(string(shortVersionKey), QStringLiteral("?"));
}

QString buildNumber()
{
    return display(string(buildNumberKey), QStringLiteral("?"));
}

QString current()
{
    // The raw optional entries are passed on, since the formatting supplies "?" itself.
    return format(string(shortVersionKey), string(buildNumberKey));
}

QString productName()
{
    return display(string(productNameKey), QStringLiteral("Ondi"));
}

QString displayLabel()
{
    return productName() + QLatin1Char(' ') + current();
}

QString copyright()
{
    return display(string(copyrightKey), QStringLiteral("—"));
}

std::optional<QString> environmentLabel(AnalyticsEnvironment environment, bool isDebug)
{
    // Debug is tested first, so a debug build in the dev environment is labelled "Debug".
    if (isDebug)
        return QStringLiteral("Debug");
    if (environment == AnalyticsEnvironment::dev)
        return QStringLiteral("Dev");
    return std::nullopt;
}

std::optional<QString> environmentLabel(bool isDebug)
{
    // The settings stand in for the bundle's information entries here.
    QVariantMap info = bundleInfo();
    // Inserting replaces an entry of the same key, so a configured value wins over one in the
    // bundle map. Without a setting the map stays as it was.
    if (const auto appEnv = AppConfig::shared().raw(AppConfig::AppEnv))
        info.insert(AppConfig::AppEnv, *appEnv);
    AnalyticsEnvironmentVariables environment;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    for (const QString &key : process.keys())
        environment.insert(key, process.value(key));
    return environmentLabel(AnalyticsEnvironmentRules::resolve(info, environment), isDebug);
}

QString productNameWithBuild(bool isDebug)
{
    const auto label = environmentLabel(isDebug);
    // With the label "Dev" and the default name this gives "Ondi (Dev)".
    return label ? productName() + QStringLiteral(" (") + *label + QLatin1Char(')') : productName();
}

} // namespace quillstead::AppVersion
