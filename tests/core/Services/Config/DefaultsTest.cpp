#include "core/Services/Config/Defaults.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(Defaults, TypedValuesSurviveAReopenWithExactKeys)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
    {
        Defaults defaults(path);
        defaults.set(QStringLiteral("Quillstead.account.skipAssistantSetup"), true);
        defaults.set(QStringLiteral("quillstead.reminders.state.v1"), QStringLiteral("{\"a\":1}"));
        defaults.set(QStringLiteral("quillstead.count"), 42);
        defaults.set(QStringLiteral("quillstead.ratio"), 0.25);
        defaults.set(QStringLiteral("quillstead/slash\\key"), QStringLiteral("flat"));
        defaults.setData(QStringLiteral("quillstead.blob"), QByteArray("\x00\x01\xff", 3));
        defaults.set(QStringLiteral("quillstead.list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        defaults.sync();
    }
    Defaults reopened(path);
    EXPECT_EQ(reopened.boolean(QStringLiteral("Quillstead.account.skipAssistantSetup")), true);
    EXPECT_EQ(reopened.string(QStringLiteral("quillstead.reminders.state.v1")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(reopened.integer(QStringLiteral("quillstead.count")), 42);
    EXPECT_EQ(reopened.real(QStringLiteral("quillstead.ratio")), 0.25);
    EXPECT_EQ(reopened.string(QStringLiteral("quillstead/slash\\key")), QStringLiteral("flat"));
    EXPECT_EQ(reopened.data(QStringLiteral("quillstead.blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reopened.stringList(QStringLiteral("quillstead.list")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(reopened.keys().contains(QStringLiteral("quillstead/slash\\key")));
    EXPECT_FALSE(reopened.string(QStringLiteral("quillstead.missing")).has_value());
    EXPECT_FALSE(reopened.integer(QStringLiteral("quillstead.reminders.state.v1")).has_value());
}

TEST(Defaults, ChangeSignalNamesTheKeyAndRemoveIfClearsMatchingKeys)
{
    test::ScopedTempDefaults temp;
    Defaults &defaults = Defaults::shared();
    ASSERT_EQ(&defaults, &temp.store());
    QSignalSpy spy(&defaults, &Defaults::changed);

    defaults.set(QStringLiteral("quillstead.a.v1"), 1);
    defaults.set(QStringLiteral("Quillstead.device"), 2);
    defaults.remove(QStringLiteral("quillstead.absent")); // no change, no signal
    defaults.removeIf([](const QString &key) { return key.startsWith(QLatin1String("quillstead.")); });

    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("quillstead.a.v1"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("quillstead.a.v1"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("quillstead.a.v1")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("Quillstead.device")));
}

// Many writes in a row rewrite the file once, after the interval; the process sees each at once.
TEST(Defaults, WritesInARowReachTheFileOnceTheIntervalPasses)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
    const auto onDisk = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    Defaults defaults(path);
    auto *diskSync = defaults.findChild<QTimer *>(QStringLiteral("diskSync"));
    ASSERT_NE(diskSync, nullptr);

    for (int i = 0; i < 100; ++i) {
        defaults.set(QStringLiteral("quillstead.mark"), i);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(onDisk().contains("mark")) << "no rewrite before the interval";
    EXPECT_EQ(Defaults(path).integer(QStringLiteral("quillstead.mark")), 99) << "another store on the file sees it";
    EXPECT_TRUE(diskSync->isActive());

    diskSync->setInterval(0);
    diskSync->start();
    EXPECT_TRUE(test::processEventsUntil([&] { return onDisk().contains("quillstead.mark=99"); }, 1000));

    // The next write asks again.
    defaults.set(QStringLiteral("quillstead.mark"), 100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::processEventsUntil([&] { return onDisk().contains("quillstead.mark=100"); }, 1000));
    EXPECT_FALSE(diskSync->isActive());
}
