#pragma once

#include "core/Services/Diagnostics/Analytics.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillstead {

// The application's identity as the build states it: version, build number, product name and
// copyright, and the short texts made from them. Nothing is cached: each read goes to the bundle
// information again, so a test can swap it.
namespace AppVersion {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString shortVersionKey;
extern const QString buildNumberKey;
extern const QString productNameKey;
extern const QString copyrightKey;

// The bundle information of this build (version and build number from the build definitions).
QVariantMap bundleInfo();
// Replaces the bundle information (tests); nothing restores the build's own.
void setBundleInfoForTesting(std::optional<QVariantMap> info);

QString shortVersion(); // "?" when missing
QString buildNumber();  // "?" when missing
QString current();      // "1.4.2 (318)"
QString productName();  // "Ondi" when missing
QString displayLabel(); // "<product> <current>"
QString copyright();    // "—" when missing

// Each part trimmed, "?" when absent or blank: "<short> (<build>)".
QString format(const std::optional<QString> &shortVersion, const std::optional<QString> &build);
// The trimmed value when not blank, else the fallback as given.
QString display(const std::optional<QString> &value, const QString &fallback);

// "Debug" in a debug build, else "Dev" in the dev environment, else nothing.
std::optional<QString> environmentLabel(AnalyticsEnvironment environment, bool isDebug);
// The same with the environment resolved from "APP_ENV" (settings first, then the process environment).
std::optional<QString> environmentLabel(bool isDebug);
// "<product> (<label>)" when there is a label, else the product name alone.
QString productNameWithBuild(bool isDebug);

} // namespace AppVersion

} // namespace quillstead
