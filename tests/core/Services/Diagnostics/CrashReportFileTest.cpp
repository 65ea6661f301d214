/*
 * Checks that a crash report is read whole when it fits into headBytes plus tailBytes, and
 * otherwise as its head and tail around a line that gives the size of the gap. The cuts must leave
 * valid text, and paths that are not regular files must give nothing without blocking. The fixture
 * supplies a temporary folder for each test, and its write helper returns the path that is then
 * read.
 */
#include "core/Services/Diagnostics/CrashReportFile.h"

#include "tests/support/NonRegularFiles.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using CrashReportFile::headBytes;
using CrashReportFile::tailBytes;

class CrashReportFileTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and so cannot be
        // used in a function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    test::TempDir dir;
};

TEST_F(CrashReportFileTest, AReportThatFitsIsReadWholeAndOneByteMoreIsCut)
{
    const QByteArray exactly(headBytes + tailBytes, 'b');
    EXPECT_EQ(CrashReportFile::read(write("empty.txt", {})), QByteArray());
    EXPECT_EQ(CrashReportFile::read(write("small.txt", "Main thread hang detected\n")),
              QByteArray("Main thread hang detected\n"));
    EXPECT_EQ(CrashReportFile::read(write("exactly.txt", exactly)), exactly);
    // With one byte too many, the head keeps its place and the tail moves on by one: the byte left
    // out is the first one after the head, and the tail is tailBytes - 1 b's and the final c.
    const std::optional<QByteArray> over = CrashReportFile::read(write("over.txt", exactly + 'c'));
    ASSERT_TRUE(over);
    EXPECT_EQ(*over,
              QByteArray(headBytes, 'b') + "\n[\xE2\x80\xA6 1 bytes left out \xE2\x80\xA6]\n"
                  + QByteArray(tailBytes - 1, 'b') + 'c');
}

// A report of 200 MB whose bytes take no room on disk: only its head and tail are read.
TEST_F(CrashReportFileTest, AHugeReportIsReadAsItsHeadAndTailWithTheGapSaid)
{
    const QString path = dir.filePath("hang-2025-01-31T14-05-09.txt");
    const qint64 size = qint64(200) << 20;
    {
        // The inner scope closes the file, which flushes QFile's buffer before the report is read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Main thread hang detected\n");
        // Growing the file leaves a hole that reads as zero bytes, so the expected tail is zeros
        // up to the last four bytes, "end" and a line break. Zero bytes are valid UTF-8, so the
        // text check still passes.
        ASSERT_TRUE(file.resize(size - 4));
        ASSERT_TRUE(file.seek(size - 4));
        file.write("end\n");
    }
    const std::optional<QByteArray> read = CrashReportFile::read(path);
    ASSERT_TRUE(read);
    const QByteArray gap
        = "\n[\xE2\x80\xA6 " + QByteArray::number(size - headBytes - tailBytes) + " bytes left out \xE2\x80\xA6]\n";
    EXPECT_EQ(read->size(), headBytes + gap.size() + tailBytes) << "bytes read, not the file's";
    EXPECT_TRUE(read->startsWith("Main thread hang detected\n"));
    EXPECT_TRUE(read->endsWith(QByteArray(tailBytes - 4, '\0') + "end\n"));
    EXPECT_EQ(read->mid(headBytes, gap.size()), gap);
    EXPECT_TRUE(CrashReportFile::text(*read)) << "still valid text";
}

TEST_F(CrashReportFileTest, TheCutsFallBetweenCharacters)
{
    // A four-byte character across each cut: the head ends before it, the tail starts after it.
    QByteArray bytes(headBytes - 2, 'h');
    bytes += "\xF0\x9F\x98\x80";
    bytes += QByteArray(headBytes, 'm');
    bytes += QByteArray(2, 'm');
    bytes += "\xF0\x9F\x98\x80";
    bytes += QByteArray(tailBytes - 3, 't');
    // The head limit falls after two of the first character's four bytes. The tail limit falls
    // after one byte of the second, so its three remaining bytes are dropped and only the t's are
    // left.
    const std::optional<QByteArray> read = CrashReportFile::read(write("emoji.txt", bytes));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->startsWith(QByteArray(headBytes - 2, 'h') + "\n["))
        << "the character the head would split stays out";
    EXPECT_TRUE(read->endsWith("]\n" + QByteArray(tailBytes - 3, 't'))) << "the tail starts after the split one";
    EXPECT_TRUE(CrashReportFile::text(*read));
}

TEST_F(CrashReportFileTest, WhatIsNoRegularFileIsNotReadAndNeverWaitedOn)
{
    test::NonRegularFiles nonRegular(dir.path());
    ASSERT_TRUE(nonRegular.made);
    const QString link = dir.filePath("link-to-pipe.txt");
    ASSERT_TRUE(QFile::link(nonRegular.fifo, link));
    struct Row
    {
        const char *name;
        QString path;
    };
    // Opening a pipe for reading normally waits for a writer, and reading /dev/zero has no end, so
    // the kind of file has to be settled first. The link shows that the check applies to the
    // target.
    const Row rows[] = {
        {"a named pipe nobody writes", nonRegular.fifo},
        {"a link to it", link},
        {"a socket", nonRegular.socket},
        {"a device", nonRegular.device},
        {"an endless device", QStringLiteral("/dev/zero")},
        {"a folder", dir.path()},
        {"nothing there", dir.filePath("missing.txt")},
    };
    for (const Row &row : rows) {
        test::PipeRescue rescue(nonRegular.fifo, 10s);
        EXPECT_EQ(CrashReportFile::read(row.path), std::nullopt) << row.name;
        // Ends the guard before asking whether it had to step in; a rescue means the read was
        // stuck on the pipe.
        rescue.done();
        EXPECT_FALSE(rescue.rescued()) << row.name << ": the read waited for the pipe's writer";
    }
}

} // namespace
} // namespace quillstead
