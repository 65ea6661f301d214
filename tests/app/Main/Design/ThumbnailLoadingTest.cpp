/*
 * Writes a real picture to a temporary folder and lets a ThumbnailImage load it through a
 * ThumbnailStore, then checks the laid out size and that the store kept one picture.
 */
#include "app/Main/Design/ThumbnailLoading.h"

#include "platform/Images/ThumbnailStore.h"
#include "tests/support/TempFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(ThumbnailLoadingTest, AThumbnailViewDecodesThroughTheStore)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    QImage photo(800, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(path));
    ThumbnailStore store(1 << 20);

    ThumbnailImage view(
        QUrl::fromLocalFile(path), 200, [] { return nullptr; }, thumbnailLoader(store));
    view.show();
    // Loading finishes while events run, so they are pumped until the state changes; leaving the
    // loading state does not yet mean success, hence the separate check for shown.
    ASSERT_TRUE(test::processEventsUntil([&] { return view.state() != ThumbnailImage::State::loading; }));

    EXPECT_EQ(view.state(), ThumbnailImage::State::shown);
    // 800 by 400 at a width of 200 is a quarter on both sides, hence 100 high.
    EXPECT_EQ(view.pictureSize(), QSizeF(200, 100)) << "laid out from the file's natural size";
    EXPECT_EQ(store.cachedCount(), 1);
}

} // namespace
} // namespace quillstead
