/*
 * Checks the plain-text summary made from a crash report that has a JSON header on its first line
 * and a JSON body after it. Small builders put together threads, frames and images, ipsReport
 * joins them into a report, and summaryLines splits the result so that tests can address it by
 * line. The order is fixed: title, optional exception and termination lines, the faulting thread,
 * its frames, a count of frames left out, then the images. Since optional lines vanish when their
 * data is missing, the index of a given line differs between tests.
 */
#include "core/Services/Diagnostics/CrashReportSummary.h"

#include "tests/support/CrashReportFixtures.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::ipsReport;

QJsonObject thread(const QJsonArray &frames)
{
    return QJsonObject{{"frames", frames}};
}

// The index points into the body's "usedImages" array. The offset is a plain number here and
// appears in hexadecimal in the summary, so the default shows as "+0x10".
QJsonObject frame(int imageIndex, int offset = 0x10)
{
    return QJsonObject{{"imageIndex", imageIndex}, {"imageOffset", offset}};
}

// Names and UUIDs carry the position in the list, so image 7 is "lib7.so" with "UUID-7".
QJsonArray images(int count, bool withUuid = true)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonObject image{{"name", QStringLiteral("lib%1.so").arg(i)}};
        if (withUuid)
            image.insert("uuid", QStringLiteral("UUID-%1").arg(i));
        list.append(image);
    }
    return list;
}

QStringList summaryLines(const QString &report, int maxFrames = 25)
{
    const auto summary = CrashReportSummary::summarize(report, maxFrames);
    // A missing summary becomes one marker line, so looking at the first line is still valid and
    // the failure message shows what happened.
    return summary ? summary->split(QLatin1Char('\n')) : QStringList{QStringLiteral("<nothing>")};
}

TEST(CrashReportSummary, SummarisesTheSampleReport)
{
    const QStringList lines = summaryLines(test::sampleCrashReport());
    // Title, exception, termination, thread heading, 25 frames, the line for frames left out, and
    // 3 images: 33 lines.
    ASSERT_EQ(lines.size(), 1 + 1 + 1 + 1 + 25 + 1 + 3);
    EXPECT_EQ(lines[0], "Quillstead 1.4.2 crashed at 2025-01-31 14:05:09.00 +0100");
    EXPECT_EQ(lines[1], "exception: EXC_BAD_ACCESS (SIGSEGV) KERN_INVALID_ADDRESS at 0x0000000000000010");
    EXPECT_EQ(lines[2], "termination: Segmentation fault: 11");
    EXPECT_EQ(lines[3], "faulting thread 0 (main-thread):");
    EXPECT_EQ(lines[4], "0 libc.so.6 +0x1a2b strlen + 12");
    EXPECT_EQ(lines[5], "1 Quillstead +0x4f10 quillstead::ChatView::render() + 96");
    EXPECT_EQ(lines[6], "2 libQt6Core.so.6 +0x200");
    EXPECT_EQ(lines[28], "24 libQt6Core.so.6 +0x1800");
    EXPECT_EQ(lines[29], "(+5 more frames)");
    // Each image is listed once, however many frames point to it.
    EXPECT_EQ(lines[30], "image: libc.so.6 9C3D1E55-0A44-3F0B-8E5B-6F1D2A3B4C5D");
    EXPECT_EQ(lines[31], "image: Quillstead 0F3C2D3B-7E38-3A5A-9B0E-5D7E0C1A9A10");
    EXPECT_EQ(lines[32], "image: libQt6Core.so.6 1B2C3D4E-5F60-4718-92A3-B4C5D6E7F809");
}

TEST(CrashReportSummary, UnusableReportsGiveNothing)
{
    const QJsonObject header{{"app_name", "Quillstead"}};
    // Three threads allow the indexes 0 to 2. An index of 7 gives no summary at all, even though
    // the threads have frames that could be shown.
    const QJsonObject threeThreads{{"faultingThread", 7},
                                   {"threads", QJsonArray{thread({frame(0)}), thread({frame(0)}), thread({frame(0)})}}};
    // Each row breaks one precondition: two parts divided by a line break, an object in each, a
    // list of thread objects, a valid faulting index and at least one frame in that thread.
    const std::vector<std::pair<const char *, QString>> rows = {
        {"no line break", QStringLiteral(R"({"app_name":"Quillstead"})")},
        {"header not an object", QStringLiteral("[1,2]\n{\"threads\":[]}")},
        {"body not JSON", QStringLiteral("{}\nnot json")},
        {"no threads", ipsReport(header, QJsonObject{{"procName", "Quillstead"}})},
        {"threads not objects", ipsReport(header, QJsonObject{{"threads", QJsonArray{1, 2}}})},
        {"faulting thread out of range", ipsReport(header, threeThreads)},
        {"negative faulting thread",
         ipsReport(header, QJsonObject{{"faultingThread", -1}, {"threads", QJsonArray{thread({frame(0)})}}})},
        {"faulting thread without frames", ipsReport(header, QJsonObject{{"threads", QJsonArray{thread({})}}})},
        {"no threads at all", ipsReport(header, QJsonObject{{"threads", QJsonArray{}}})},
    };
    for (const auto &[row, report] : rows)
        EXPECT_FALSE(CrashReportSummary::summarize(report, 25)) << row;
}

TEST(CrashReportSummary, TitleFallsBackPieceByPiece)
{
    // Without "faultingThread" and without a triggered thread, thread 0 is used. Many tests below
    // depend on this.
    const QJsonObject body{{"threads", QJsonArray{thread({frame(0)})}}};
    EXPECT_EQ(summaryLines(ipsReport({}, body)).front(), "? crashed");
    EXPECT_EQ(summaryLines(ipsReport({{"app_name", "Quillstead"}, {"app_version", ""}}, body)).front(),
              "Quillstead crashed");
    // A version that is a number and not a string is left out, just like the empty one above.
    EXPECT_EQ(summaryLines(ipsReport({{"app_name", "Other"}, {"app_version", 3}}, body)).front(), "Other crashed");
    QJsonObject named = body;
    // The process name in the body wins over the app name in the header.
    named.insert("procName", "quillstead-bin");
    named.insert("exception", QJsonObject{{"type", "EXC_CRASH"}});
    named.insert("termination", QJsonObject{{"code", 6}});
    const QStringList lines = summaryLines(ipsReport({{"app_name", "Quillstead"}}, named));
    EXPECT_EQ(lines[0], "quillstead-bin crashed");
    EXPECT_EQ(lines[1], "exception: EXC_CRASH (?)");
    EXPECT_EQ(lines[2], "faulting thread 0:");
}

TEST(CrashReportSummary, TriggeredThreadStandsInForAMissingIndex)
{
    // The second thread is the marked one, so a fallback to thread 0 would show "+0x10" instead of
    // "+0xabc".
    const QJsonObject second{{"triggered", true}, {"frames", QJsonArray{frame(0, 0xabc)}}};
    const QJsonObject body{{"threads", QJsonArray{thread({frame(0)}), second}}, {"usedImages", images(1)}};
    const QStringList lines = summaryLines(ipsReport({}, body));
    EXPECT_EQ(lines[1], "faulting thread 1:");
    EXPECT_EQ(lines[2], "0 lib0.so +0xabc");
}

TEST(CrashReportSummary, FramesNameTheirImagesOrTheirIndex)
{
    // A frame without an index is treated as having index -1, which gives "image-1". Its offset of
    // 32 is written as 0x20.
    QJsonObject noIndex{{"imageOffset", 32}, {"symbol", "main"}};
    // Index 12 lies beyond the ten images, so the number takes the place of the name.
    QJsonObject outOfRange = frame(12, 0x40);
    QJsonObject unnamedImage = frame(1, 0x50);
    const QJsonArray frames{noIndex, outOfRange, unnamedImage, frame(0)};
    QJsonArray used = images(10);
    used[1] = QJsonObject{{"uuid", "NO-NAME"}};
    const QJsonObject body{{"threads", QJsonArray{thread(frames)}}, {"usedImages", used}};
    const QStringList lines = summaryLines(ipsReport({}, body));
    EXPECT_EQ(lines[2], "0 image-1 +0x20 main");
    EXPECT_EQ(lines[3], "1 image12 +0x40");
    EXPECT_EQ(lines[4], "2 image1 +0x50");
    EXPECT_EQ(lines[5], "3 lib0.so +0x10");
    // Images come in the order in which the frames first use them: image 1 from frame 2, then
    // image 0 from frame 3. The two frames without a usable image add no line.
    EXPECT_EQ(lines.mid(6), (QStringList{"image: ? NO-NAME", "image: lib0.so UUID-0"}));
}

TEST(CrashReportSummary, MoreFramesLineOnlyBeyondTheLimit)
{
    // The count on both sides of the limit: 25 frames give 27 lines, and 26 give 28 with one frame
    // left out. There are no images in the body, so the count line is the last one.
    for (const int count : {25, 26}) {
        QJsonArray frames;
        for (int i = 0; i < count; ++i)
            frames.append(frame(0));
        const QStringList lines = summaryLines(ipsReport({}, QJsonObject{{"threads", QJsonArray{thread(frames)}}}));
        const bool hasMore = lines.back() == "(+1 more frames)";
        EXPECT_EQ(hasMore, count == 26) << count;
        EXPECT_EQ(lines.size(), 2 + 25 + (hasMore ? 1 : 0)) << count;
    }
}

TEST(CrashReportSummary, ListsAtMostEightImagesAndOnlyThoseWithUuids)
{
    QJsonArray frames;
    for (int i = 0; i < 12; ++i)
        frames.append(frame(i));
    // Twelve frames use twelve different images; the list stops after the first eight, lib0 to
    // lib7.
    const QStringList withUuids
        = summaryLines(ipsReport({}, QJsonObject{{"threads", QJsonArray{thread(frames)}}, {"usedImages", images(12)}}));
    EXPECT_EQ(withUuids.filter(QRegularExpression("^image: ")).size(), 8);
    EXPECT_EQ(withUuids.back(), "image: lib7.so UUID-7");

    // Without a UUID an image gets no line, even though its frames are still shown.
    const QStringList without = summaryLines(
        ipsReport({}, QJsonObject{{"threads", QJsonArray{thread(frames)}}, {"usedImages", images(12, false)}}));
    EXPECT_TRUE(without.filter(QRegularExpression("^image: ")).isEmpty());
}

} // namespace
} // namespace quillstead
