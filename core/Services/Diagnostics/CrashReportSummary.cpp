/*
 * Condenses a crash report made of two JSON texts, a header on the first line and a body after it,
 * into a few readable lines. The title comes first, then exception and termination if present, the
 * faulting thread with its top frames, and the images those frames refer to. Small typed readers
 * treat a member of the wrong type as missing, so optional details drop out or show a placeholder.
 * Without both objects, a thread list and frames for the faulting thread there is no summary, and
 * the caller must fall back to something else.
 */
#include "core/Services/Diagnostics/CrashReportSummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace quillstead::CrashReportSummary {

namespace {

// Limits the image lines at the end, independently of the frame limit.
constexpr int maxImageLines = 8;

std::optional<QJsonObject> parseObject(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A member of the wrong type counts as missing.
std::optional<QString> stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> integerMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Fractions are refused, and so are magnitudes above 9.0e15. That bound lies just below 2^53,
    // up to which a double holds every integer exactly, so the conversion loses nothing.
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

// An array whose every element is an object; nothing otherwise.
std::optional<QList<QJsonObject>> objectArray(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &item : value.toArray()) {
        // One element of another type discards the array, because skipping it would shift the
        // indexes that threads and images are looked up by.
        if (!item.isObject())
            return std::nullopt;
        objects.append(item.toObject());
    }
    return objects;
}

QString titleLine(const QJsonObject &header, const QJsonObject &body)
{
    // The body's process name wins over the header's application name; "?" appears when neither is
    // text.
    QString line = stringMember(body, QStringLiteral("procName"))
                       .value_or(stringMember(header, QStringLiteral("app_name")).value_or(QStringLiteral("?")));
    // An empty version is left out so that no double blank appears before "crashed".
    if (const auto version = stringMember(header, QStringLiteral("app_version")); version && !version->isEmpty())
        line += QLatin1Char(' ') + *version;
    line += QStringLiteral(" crashed");
    if (const auto timestamp = stringMember(header, QStringLiteral("timestamp")))
        line += QStringLiteral(" at ") + *timestamp;
    return line;
}

} // namespace

std::optional<QString> summarize(const QString &ipsContents, int maxFrames)
{
    // The split is at the first line feed only; the body may itself span many lines. A text
    // without a line feed has no body and gives no summary.
    const qsizetype lineBreak = ipsContents.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0)
        return std::nullopt;
    const auto header = parseObject(ipsContents.left(lineBreak));
    const auto body = parseObject(ipsContents.mid(lineBreak + 1));
    if (!header || !body)
        return std::nullopt;
    const auto threads = objectArray(*body, QStringLiteral("threads"));
    if (!threads)
        return std::nullopt;

    QStringList lines{titleLine(*header, *body)};

    // This section is optional: without an exception object the line is omitted, while an object
    // lacking both type and signal still gives "exception: ? (?)".
    if (const QJsonValue exception = body->value(QStringLiteral("exception")); exception.isObject()) {
        const QJsonObject fields = exception.toObject();
        QString line = QStringLiteral("exception: ")
            + stringMember(fields, QStringLiteral("type")).value_or(QStringLiteral("?")) + QStringLiteral(" (")
            + stringMember(fields, QStringLiteral("signal")).value_or(QStringLiteral("?")) + QLatin1Char(')');
        if (const auto subtype = stringMember(fields, QStringLiteral("subtype")))
            line += QLatin1Char(' ') + *subtype;
        lines.append(line);
    }
    if (const QJsonValue termination = body->value(QStringLiteral("termination")); termination.isObject()) {
        if (const auto indicator = stringMember(termination.toObject(), QStringLiteral("indicator")))
            lines.append(QStringLiteral("termination: ") + *indicator);
    }

    // An integer "faultingThread" decides. Otherwise the first thread marked "triggered" is taken,
    // and if there is none, thread 0.
    qint64 faulting = 0;
    if (const auto index = integerMember(*body, QStringLiteral("faultingThread"))) {
        faulting = *index;
    } else {
        for (qsizetype i = 0; i < threads->size(); ++i) {
            if (threads->at(i).value(QStringLiteral("triggered")).toBool(false)) {
                faulting = i;
                break;
            }
        }
    }
    // The index comes from the report and must be checked before the list access below. It also
    // catches an empty thread list, where 0 is already out of range.
    if (faulting < 0 || faulting >= threads->size())
        return std::nullopt;
    const QJsonObject &thread = threads->at(faulting);
    const auto frames = objectArray(thread, QStringLiteral("frames"));
    if (!frames || frames->isEmpty())
        return std::nullopt;

    QString threadLine = QStringLiteral("faulting thread ") + QString::number(faulting);
    if (const auto queue = stringMember(thread, QStringLiteral("queue")))
        threadLine += QStringLiteral(" (") + *queue + QLatin1Char(')');
    lines.append(threadLine + QLatin1Char(':'));

    // A missing or malformed image list becomes an empty one: frames are still listed, but under
    // names such as "image3".
    const QList<QJsonObject> images = objectArray(*body, QStringLiteral("usedImages")).value_or(QList<QJsonObject>());
    QList<qint64> referenced;
    // A negative limit counts as 0, which leaves just the line with the number of omitted frames.
    const qsizetype listed = qMin<qsizetype>(qMax(0, maxFrames), frames->size());
    for (qsizetype i = 0; i < listed; ++i) {
        const QJsonObject &frame = frames->at(i);
        const qint64 imageIndex = integerMember(frame, QStringLiteral("imageIndex")).value_or(-1);
        // Guards the list access below; a frame without a usable index carries -1 and so is never
        // known.
        const bool known = imageIndex >= 0 && imageIndex < images.size();
        QString imageName = QStringLiteral("image") + QString::number(imageIndex);
        if (known) {
            if (const auto name = stringMember(images[imageIndex], QStringLiteral("name")))
                imageName = *name;
            // Each image is noted once, in order of first use, so the image lines follow the stack
            // from the top.
            if (!referenced.contains(imageIndex))
                referenced.append(imageIndex);
        }
        // The offset is written in hexadecimal, so 4660 reads "+0x1234"; the symbol location
        // further down stays decimal.
        QString line = QString::number(i) + QLatin1Char(' ') + imageName + QStringLiteral(" +0x")
            + QString::number(integerMember(frame, QStringLiteral("imageOffset")).value_or(0), 16);
        if (const auto symbol = stringMember(frame, QStringLiteral("symbol"))) {
            line += QLatin1Char(' ') + *symbol;
            if (const auto location = integerMember(frame, QStringLiteral("symbolLocation")))
                line += QStringLiteral(" + ") + QString::number(*location);
        }
        lines.append(line);
    }
    // With 40 frames and a limit of 25 this adds "(+15 more frames)".
    if (frames->size() > listed)
        lines.append(QStringLiteral("(+") + QString::number(frames->size() - listed) + QStringLiteral(" more frames)"));

    // The limit counts images considered, not lines written: one without a uuid uses up a place
    // but adds no line.
    for (qsizetype i = 0; i < qMin<qsizetype>(maxImageLines, referenced.size()); ++i) {
        const QJsonObject &image = images[referenced[i]];
        if (const auto uuid = stringMember(image, QStringLiteral("uuid")))
            lines.append(QStringLiteral("image: ")
                         + stringMember(image, QStringLiteral("name")).value_or(QStringLiteral("?")) + QLatin1Char(' ')
                         + *uuid);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quillstead::CrashReportSummary
