/*
 * Builds a synthetic crash report as text, for code that reads such reports. The sample assembles
 * header, threads and images as JSON objects and passes them to the function that joins header and
 * body. Its parts refer to each other by array position, so reordering images or threads changes
 * what the frames and the faulting thread point to.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace quillstead::test {

// Crash reports in the ".ips" form: one JSON header line, then the JSON body.
inline QString ipsReport(const QJsonObject &header, const QJsonObject &body)
{
    // The header has to be compact: its first newline is what separates it from the body, which
    // may span many lines.
    return QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + QLatin1Char('\n')
        + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented));
}

// A segmentation fault on the main thread, 30 frames deep, in three images.
inline QString sampleCrashReport()
{
    // QJsonObject keeps its keys sorted, so the text starts with app_name, app_version and
    // bug_type, whatever the order here.
    const QJsonObject header{{"app_name", "Quillstead"}, {"timestamp", "2025-01-31 14:05:09.00 +0100"},
                             {"app_version", "1.4.2"},   {"build_version", "318"},
                             {"bug_type", "309"},        {"incident_id", "5D6B0E4A-1C39-4C55-9E0B-2F1F3F7A9C11"}};
    QJsonArray frames;
    // Innermost frame first: strlen in image 1, libc, called from render() in image 0, the
    // application.
    frames.append(
        QJsonObject{{"imageIndex", 1}, {"imageOffset", 0x1a2b}, {"symbol", "strlen"}, {"symbolLocation", 12}});
    frames.append(QJsonObject{{"imageIndex", 0},
                              {"imageOffset", 0x4f10},
                              {"symbol", "quillstead::ChatView::render()"},
                              {"symbolLocation", 96}});
    // Starts at 2 because two frames are already present, giving 30 in all. These have no symbol,
    // only offsets from 0x200 to 0x1d00 in image 2.
    for (int i = 2; i < 30; ++i)
        frames.append(QJsonObject{{"imageIndex", 2}, {"imageOffset", 0x100 * i}});
    const QJsonObject mainThread{{"id", 1234}, {"triggered", true}, {"queue", "main-thread"}, {"frames", frames}};
    const QJsonObject worker{{"id", 1240}, {"frames", QJsonArray{QJsonObject{{"imageIndex", 1}, {"imageOffset", 16}}}}};
    // The position in this array is what imageIndex means. Only the application has a base,
    // 0x100000000, which is too large for a 32-bit int but exact as a double; with it, frame 1
    // lies at 0x100004f10.
    const QJsonArray images{
        QJsonObject{{"name", "Quillstead"}, {"uuid", "0F3C2D3B-7E38-3A5A-9B0E-5D7E0C1A9A10"}, {"base", 4294967296.0}},
        QJsonObject{{"name", "libc.so.6"}, {"uuid", "9C3D1E55-0A44-3F0B-8E5B-6F1D2A3B4C5D"}},
        QJsonObject{{"name", "libQt6Core.so.6"}, {"uuid", "1B2C3D4E-5F60-4718-92A3-B4C5D6E7F809"}},
    };
    // The faultingThread value 0 is an index into threads, not the id 1234, so mainThread must
    // stay first.
    const QJsonObject body{
        {"procName", "Quillstead"},
        {"exception",
         QJsonObject{{"type", "EXC_BAD_ACCESS"},
                     {"signal", "SIGSEGV"},
                     {"subtype", "KERN_INVALID_ADDRESS at 0x0000000000000010"}}},
        {"termination", QJsonObject{{"indicator", "Segmentation fault: 11"}, {"namespace", "SIGNAL"}}},
        {"faultingThread", 0},
        {"threads", QJsonArray{mainThread, worker}},
        {"usedImages", images}};
    return ipsReport(header, body);
}

} // namespace quillstead::test
