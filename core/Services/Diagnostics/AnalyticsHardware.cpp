/*
 * Turns two hardware texts and the build architecture into analytics properties that are short,
 * single-line and present under their keys even when nothing could be read. A reader maps a name
 * to an optional text; the argument-free overload plugs in the one backed by /sys and /proc, while
 * the other takes any function in its place. Failures travel as an empty optional through the
 * readers and become "unknown" in the final cleaning step.
 */
#include "core/Services/Diagnostics/AnalyticsHardware.h"

#include "core/Services/Coding/Graphemes.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

namespace quillstead {
namespace AnalyticsHardware {

const QString unknown = QStringLiteral("unknown");
const QString modelName = QStringLiteral("hw.model");
const QString cpuBrandName = QStringLiteral("machdep.cpu.brand_string");

} // namespace AnalyticsHardware
} // namespace quillstead

namespace quillstead::AnalyticsHardware {

namespace {

constexpr qint64 minimumSize = 2;
constexpr qint64 maximumSize = 1024;
constexpr qsizetype maximumLength = 64;

std::optional<QString> boundedText(const QByteArray &bytes)
{
    // The size is checked in bytes, before decoding, and includes a trailing line feed if the file
    // has one.
    if (bytes.size() < minimumSize || bytes.size() > maximumSize)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<QByteArray> readFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Files under /proc and /sys report no size: read what is there, up to the limit.
    return file.read(limit);
}

} // namespace

std::optional<QString> cpuModelName(const QByteArray &cpuinfo)
{
    for (const QByteArray &line : cpuinfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Trimming the key drops the padding before the colon. Since the line is cut at its first
        // colon, later colons stay in the value.
        if (colon < 0 || line.left(colon).trimmed() != "model name")
            continue;
        // The first match decides: when its value is too short or too long, the result is empty
        // and later processors are not tried.
        return boundedText(line.mid(colon + 1).trimmed());
    }
    return std::nullopt;
}

std::optional<QString> systemString(const QString &name)
{
    if (name == modelName) {
        // One byte above the limit is requested so that an oversized file arrives as 1025 bytes
        // and is refused, not cut to 1024 and accepted.
        const auto bytes = readFile(QStringLiteral("/sys/class/dmi/id/product_name"), maximumSize + 1);
        return bytes ? boundedText(*bytes) : std::nullopt;
    }
    if (name == cpuBrandName) {
        // The first processor's block comes first; 64 KiB holds it on every machine.
        const auto bytes = readFile(QStringLiteral("/proc/cpuinfo"), 64 * 1024);
        return bytes ? cpuModelName(*bytes) : std::nullopt;
    }
    return std::nullopt;
}

QString sanitize(const std::optional<QString> &value)
{
    if (!value)
        return unknown;
    QStringList words;
    QString word;
    for (const QChar c : *value) {
        if (c.isSpace() || c.isNull()) {
            // Runs of blanks add no empty words: "  Intel   Core\n" becomes "Intel Core".
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
        } else {
            word.append(c);
        }
    }
    // Text that does not end in white space leaves its last word pending here.
    if (!word.isEmpty())
        words.append(word);
    // Cut by user-perceived characters, never inside one.
    const QString joined = Graphemes::left(words.join(QLatin1Char(' ')), maximumLength);
    return joined.isEmpty() ? unknown : joined;
}

QString currentArch()
{
    return QSysInfo::buildCpuArchitecture();
}

AnalyticsStringMap properties(const Reader &read, const QString &arch)
{
    return {
        {QStringLiteral("hardware_model"), sanitize(read(modelName))},
        {QStringLiteral("cpu_brand"), sanitize(read(cpuBrandName))},
        {QStringLiteral("cpu_arch"), sanitize(arch)},
    };
}

AnalyticsStringMap properties()
{
    return properties(systemString, currentArch());
}

} // namespace quillstead::AnalyticsHardware
