#include "platform/Input/WaylandPasteboard.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

// wl-copy and wl-paste as small scripts on a PATH of their own: the clipboard is a file beside them.
class WaylandPasteboardWithFakePrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = qgetenv("PATH");
        qputenv("PATH", folder.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", m_path); }

    void install(const char *name, const QString &script)
    {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + script).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Programs that keep the clipboard (and PRIMARY) in files and note their arguments. The clipboard
    // is offered under the types listed in `types`: the first one's bytes are `clipboard`, another's
    // `also-<type>` (a slash written _), as a program offering one content in several forms does.
    void installWorking()
    {
        const QString dir = folder.path();
        install("wl-copy",
                QStringLiteral("echo \"$@\" >> '%1/arguments'\n"
                               "if [ \"$3\" = --primary ]; then /bin/cat > '%1/primary'; "
                               "else echo \"$2\" > '%1/types'; /bin/cat > '%1/clipboard'; fi\n")
                    .arg(dir));
        install(
            "wl-paste",
            QStringLiteral("[ -f '%1/clipboard' ] || exit 1\n"
                           "if [ \"$1\" = --list-types ]; then /bin/cat '%1/types'; exit 0; fi\n"
                           "/bin/grep -qxF \"$3\" '%1/types' || exit 1\n"
                           "if [ \"$3\" = \"$(/usr/bin/head -n1 '%1/types')\" ]; then "
                           "/bin/cat '%1/clipboard'; else /bin/cat \"%1/also-$(echo \"$3\" | /usr/bin/tr / _)\"; fi\n")
                .arg(dir));
    }
    QString file(const char *name) const
    {
        QFile read(folder.filePath(QString::fromLatin1(name)));
        return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QStringLiteral("<none>");
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile write(folder.filePath(name));
        ASSERT_TRUE(write.open(QIODevice::WriteOnly));
        write.write(bytes);
    }
    void setClipboard(const QString &text)
    {
        writeFile(QStringLiteral("clipboard"), text.toUtf8());
        writeFile(QStringLiteral("types"), WaylandPasteboard::textType.toUtf8() + '\n');
    }
    QByteArray bytesOf(const char *name) const
    {
        QFile read(folder.filePath(QString::fromLatin1(name)));
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("<none>");
    }
    bool clipboardBecomes(const QString &text)
    {
        return test::processEventsUntil([&] { return file("clipboard") == text; });
    }

    test::TempDir folder;

private:
    QByteArray m_path;
};

TEST_F(WaylandPasteboardWithFakePrograms, APasteGetsTheTextOnStandardInputAndTheUsersTextBackAfterwards)
{
    installWorking();
    setClipboard(QStringLiteral("the user's"));
    WaylandPasteboard pasteboard;
    ASSERT_TRUE(pasteboard.canSet());
    const QString words = QStringLiteral("Café -n \"$HOME\" 👋");
    EXPECT_TRUE(test::waitForTask(pasteboard.placeForPaste(words)));
    EXPECT_EQ(file("clipboard"), words); // set when placeForPaste answers
    EXPECT_EQ(pasteboard.text(), words);
    EXPECT_EQ(file("arguments"), QStringLiteral("--type text/plain;charset=utf-8\n"));
    pasteboard.restoreAfterPaste();
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("the user's")));
}

TEST_F(WaylandPasteboardWithFakePrograms, WhatIsRestored)
{
    struct Row
    {
        const char *what;
        std::function<void(WaylandPasteboard &)> between; // after the first paste's text is placed
        bool clipboardEmpty;
        QString after; // the clipboard once restored
    };
    const Row rows[] = {
        {"a second paste before the restore: still the user's text",
         [](WaylandPasteboard &p) { test::waitForTask(p.placeForPaste(QStringLiteral("second"))); }, false,
         QStringLiteral("the user's")},
        {"text left for the user to paste by hand is not taken back",
         [](WaylandPasteboard &p) { p.setText(QStringLiteral("copied")); }, false, QStringLiteral("copied")},
        {"nothing was on the clipboard: the dictation stays", [](WaylandPasteboard &) {}, true,
         QStringLiteral("first")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        installWorking();
        QFile::remove(folder.filePath(QStringLiteral("clipboard")));
        if (!row.clipboardEmpty)
            setClipboard(QStringLiteral("the user's"));
        WaylandPasteboard pasteboard;
        EXPECT_TRUE(test::waitForTask(pasteboard.placeForPaste(QStringLiteral("first"))));
        row.between(pasteboard);
        pasteboard.restoreAfterPaste();
        EXPECT_TRUE(clipboardBecomes(row.after)) << file("clipboard").toStdString();
    }
}

TEST_F(WaylandPasteboardWithFakePrograms, WhateverTheClipboardHeldComesBackUnderTheTypeThatKeepsIt)
{
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Row
    {
        const char *what;
        QStringList offered; // in the order the owner lists them
        QList<QByteArray> bytes;
        QString restoredType;
        QByteArray restored;
    };
    const Row rows[] = {
        {"an image alone", {QStringLiteral("image/png")}, {png}, QStringLiteral("image/png"), png},
        {"an image beside its web page markup",
         {QStringLiteral("text/html"), QStringLiteral("image/png")},
         {"<img src=x>", png},
         QStringLiteral("image/png"),
         png},
        {"rich text beside plain text: the plain text",
         {QStringLiteral("text/html"), WaylandPasteboard::textType},
         {"<b>bold</b>", "bold"},
         WaylandPasteboard::textType,
         "bold"},
        {"text under a type of the copying program's own",
         {QStringLiteral("application/x-notes-clip")},
         {"a note"},
         QStringLiteral("application/x-notes-clip"),
         "a note"},
        {"text under the X11 alias only",
         {QStringLiteral("UTF8_STRING"), QStringLiteral("STRING")},
         {"Grüße", "Gr?e"},
         WaylandPasteboard::textType,
         "Grüße"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        installWorking();
        writeFile(QStringLiteral("types"), row.offered.join(u'\n').toUtf8() + '\n');
        writeFile(QStringLiteral("clipboard"), row.bytes.first());
        for (qsizetype i = 1; i < row.offered.size(); ++i)
            writeFile(QStringLiteral("also-") + QString(row.offered.at(i)).replace(u'/', u'_'), row.bytes.at(i));
        WaylandPasteboard pasteboard;
        EXPECT_TRUE(test::waitForTask(pasteboard.placeForPaste(QStringLiteral("dictated é"))));
        EXPECT_EQ(file("clipboard"), QStringLiteral("dictated é"));
        pasteboard.restoreAfterPaste();
        EXPECT_TRUE(test::processEventsUntil([&] { return bytesOf("clipboard") == row.restored; }))
            << bytesOf("clipboard").toStdString();
        EXPECT_EQ(file("types").trimmed(), row.restoredType);
    }
}

// The clipboard is read while the person speaks, once: on a compositor whose wl-paste never lists
// an empty clipboard, the paste no longer waits for it after the words are ready.
TEST_F(WaylandPasteboardWithFakePrograms, TheClipboardIsReadAsTheDictationBeginsAndOnlyThen)
{
    struct Row
    {
        const char *what;
        bool clipboardEmpty;
        QString after; // the clipboard once restored
    };
    const Row rows[] = {
        {"the user's text is kept from the early read", false, QStringLiteral("the user's")},
        {"an empty clipboard whose listing never answers: nothing to keep", true, QStringLiteral("first")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        installWorking();
        QFile::remove(folder.filePath(QStringLiteral("clipboard")));
        QFile::remove(folder.filePath(QStringLiteral("listings")));
        if (!row.clipboardEmpty)
            setClipboard(QStringLiteral("the user's"));
        const QString dir = folder.path();
        // Before the working one: notes each listing, and hangs on one of an empty clipboard.
        QFile::rename(folder.filePath(QStringLiteral("wl-paste")), folder.filePath(QStringLiteral("real-paste")));
        install("wl-paste",
                QStringLiteral("if [ \"$1\" = --list-types ]; then echo listed >> '%1/listings'; "
                               "[ -f '%1/clipboard' ] || exec /bin/sleep 30; fi\n"
                               "exec '%1/real-paste' \"$@\"\n")
                    .arg(dir));
        WaylandPasteboard pasteboard;
        pasteboard.prepareForPaste();
        ASSERT_TRUE(test::processEventsUntil([&] { return file("listings") == QStringLiteral("listed\n"); }));
        EXPECT_TRUE(test::waitForTask(pasteboard.placeForPaste(QStringLiteral("first"))));
        EXPECT_EQ(file("listings"), QStringLiteral("listed\n")); // not again before the paste
        pasteboard.restoreAfterPaste();
        EXPECT_TRUE(clipboardBecomes(row.after)) << file("clipboard").toStdString();
    }
}

TEST_F(WaylandPasteboardWithFakePrograms, PrimaryGoesThroughTheSameProgram)
{
    installWorking();
    WaylandPasteboard pasteboard;
    pasteboard.setPrimaryText(QStringLiteral("selected"));
    EXPECT_TRUE(test::processEventsUntil([&] { return file("primary") == QStringLiteral("selected"); }));
}

TEST_F(WaylandPasteboardWithFakePrograms, WithoutAWorkingWlCopyNothingCanBeSet)
{
    struct Row
    {
        const char *what;
        const char *copyScript; // nothing: no wl-copy at all
        bool canSet;
    };
    const Row rows[] = {
        {"no wl-copy on PATH", nullptr, false},
        {"wl-copy fails (no compositor)", "/bin/cat > /dev/null\nexit 1\n", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(folder.filePath(QStringLiteral("wl-copy")));
        if (row.copyScript)
            install("wl-copy", QString::fromLatin1(row.copyScript));
        WaylandPasteboard pasteboard;
        EXPECT_EQ(pasteboard.canSet(), row.canSet);
        EXPECT_FALSE(test::waitForTask(pasteboard.placeForPaste(QStringLiteral("words"))));
        pasteboard.setText(QStringLiteral("words")); // logged, never a crash
        pasteboard.restoreAfterPaste();
        EXPECT_EQ(pasteboard.reads(), 0);
    }
}

} // namespace
} // namespace quillstead
