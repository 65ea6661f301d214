/*
 * Checks the Tesseract wrapper from finding its language data to reading text from images painted
 * here. The first two tests need no installed data; the last one skips itself where the English
 * data is missing.
 */
#include "platform/ScreenText/TesseractEngine.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// drawText takes y as the baseline, hence the start two text heights down. At 32 pixels the
// baselines are 64 and 160, which leaves a clear gap between lines and fits the 260-pixel image
// used below.
QImage renderedLines(const QStringList &lines, QSize size, int pixelSize)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = pixelSize * 2;
    for (const QString &line : lines) {
        painter.drawText(pixelSize, y, line);
        y += pixelSize * 3;
    }
    return image;
}

TEST(TesseractEngineTest, TheLanguageDataIsTheFirstFolderHoldingIt)
{
    test::TempDir dir;
    const QString empty = dir.path() + QStringLiteral("/empty");
    const QString holding = dir.path() + QStringLiteral("/tessdata");
    QDir().mkpath(empty);
    QDir().mkpath(holding);
    QFile file(holding + QStringLiteral("/eng.traineddata"));
    // Creating the file is enough: the folder is chosen by the file's presence, and its content is
    // not read at this point.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(TesseractEngine::languageDataFolder({empty, QString(), holding}), holding);
    EXPECT_EQ(TesseractEngine::languageDataFolder({empty, dir.path() + QStringLiteral("/missing")}), std::nullopt);
}

TEST(TesseractEngineTest, AnEngineWithoutItsModelReadsNothing)
{
    TesseractEngine engine;
    EXPECT_FALSE(engine.isOpen());
    // nullopt means that nothing could be read at all. It differs from an empty list, which a
    // working engine returns for a blank image.
    EXPECT_EQ(engine.recognize(renderedLines({QStringLiteral("Hello")}, QSize(200, 80), 24)), std::nullopt);
}

TEST(TesseractEngineTest, ReadsTheLinesOfARenderedImageWithTheirBoxes)
{
    const std::optional<QString> folder
        = TesseractEngine::languageDataFolder(TesseractEngine::defaultLanguageDataFolders());
    if (!folder)
        GTEST_SKIP() << "no English recognition data (tesseract-ocr-eng)";
    TesseractEngine engine;
    ASSERT_TRUE(engine.open(*folder));
    const QStringList written{QStringLiteral("Meeting moved to Thursday"),
                              QStringLiteral("Bring the quarterly report")};
    const auto lines = engine.recognize(renderedLines(written, QSize(900, 260), 32));
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ(lines->at(0).text, written[0]);
    EXPECT_EQ(lines->at(1).text, written[1]);
    // The boxes are in image coordinates with y growing downwards, so the first line has the
    // smaller top.
    EXPECT_LT(lines->at(0).box.top(), lines->at(1).box.top());
    EXPECT_GT(lines->at(0).box.width(), 200);

    // A blank image is read as no lines, not as a failure.
    const auto blank = engine.recognize(renderedLines({}, QSize(300, 100), 32));
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->empty());
}

} // namespace
