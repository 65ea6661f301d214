/*
 * Drives a ThumbnailImage through loading, shown and failed with a loader whose answers are
 * released by hand, so a test decides which load finishes first. Each load records its path, pixel
 * size and a shared answer slot, and its coroutine polls that slot until it is filled. A test
 * therefore writes an answer and then lets the event loop run, through settle or qWait, before it
 * looks at the view again.
 */
#include "ui/ThumbnailImage.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace quillstead {
namespace {

// A loader whose answers the test releases by hand, per path.
struct ManualLoader
{
    struct Pending
    {
        QString path;
        int pixels = 0;
        // The outer optional tells whether the test has answered, the inner one whether there is a
        // picture. An answered load without a picture is an outer value holding an empty inner
        // one.
        std::shared_ptr<std::optional<std::optional<Thumbnail>>> answer;
    };
    std::vector<Pending> calls;

    // Loads still waiting end with nothing, so no coroutine outlives the test.
    ~ManualLoader()
    {
        for (Pending &call : calls) {
            if (!call.answer->has_value())
                *call.answer = std::optional<Thumbnail>();
        }
    }

    ThumbnailLoader loader()
    {
        // The lambda captures this, so the ManualLoader has to outlive the view that calls it; the
        // tests declare it first.
        return [this](QString path, int pixels) {
            auto answer = std::make_shared<std::optional<std::optional<Thumbnail>>>();
            calls.push_back({path, pixels, answer});
            return waitFor(answer);
        };
    }

    // The slot is taken by value: the coroutine frame then shares ownership and does not depend on
    // the calls vector while suspended.
    static QCoro::Task<std::optional<Thumbnail>> waitFor(
        std::shared_ptr<std::optional<std::optional<Thumbnail>>> answer)
    {
        while (!answer->has_value()) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(1);
            // Waiting on a timer hands control back to the event loop; a plain loop would block
            // the test that has to fill the slot.
            co_await tick;
        }
        // The first star goes through the shared pointer, the second through the outer optional.
        co_return **answer;
    }

    // The image is 8 by 8 whatever natural says, so the sizes expected by the tests can only come
    // from natural.
    static Thumbnail picture(QSizeF natural)
    {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return {image, natural};
    }
};

// Shared by the whole program, so a test that reads it sets it to zero first.
int fallbacksBuilt = 0;
QWidget *fallback()
{
    ++fallbacksBuilt;
    return new QLabel(QStringLiteral("no picture"));
}

QUrl file(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral("/pictures/") + QString::fromLatin1(name));
}

void settle(const std::function<bool()> &done)
{
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(QTest::qWaitFor(done, 2000));
}

TEST(ThumbnailImageTest, PlaceholderThenPictureAtItsDisplaySize)
{
    ManualLoader loads;
    ThumbnailImage view(file("a.png"), 620, &fallback, loads.loader());
    view.show();
    EXPECT_EQ(view.state(), ThumbnailImage::State::loading);
    // For a limit of 620 these are 0.62 and 0.42 of it.
    EXPECT_EQ(view.placeholderSize(), QSizeF(384.4, 260.4));
    ASSERT_EQ(loads.calls.size(), 1u);
    EXPECT_EQ(loads.calls[0].path, QStringLiteral("/pictures/a.png"));
    // The loader is asked for device pixels: at a ratio of 1.5 this would be 930.
    EXPECT_EQ(loads.calls[0].pixels, int(std::ceil(620 * view.devicePixelRatioF())));

    *loads.calls[0].answer = ManualLoader::picture(QSizeF(2000, 1000));
    settle([&view] { return view.state() == ThumbnailImage::State::shown; });
    // The longer side is brought down to the limit: 620 / 2000 = 0.31, and 1000 * 0.31 = 310.
    EXPECT_EQ(view.pictureSize(), QSizeF(620, 310));
    EXPECT_EQ(view.sizeHint(), QSize(620, 310));
}

TEST(ThumbnailImageTest, NoLoaderOrNothingDecodedShowsTheFallbackBuiltAnew)
{
    fallbacksBuilt = 0;
    ThumbnailImage unloaded(file("a.png"), 200, &fallback);
    unloaded.show();
    EXPECT_EQ(unloaded.state(), ThumbnailImage::State::failed);
    EXPECT_EQ(fallbacksBuilt, 1);

    ManualLoader loads;
    ThumbnailImage missing(file("missing.png"), 200, &fallback, loads.loader());
    missing.show();
    EXPECT_EQ(missing.state(), ThumbnailImage::State::loading);
    *loads.calls[0].answer = std::optional<Thumbnail>();
    settle([&missing] { return missing.state() == ThumbnailImage::State::failed; });
    EXPECT_EQ(fallbacksBuilt, 2);
    EXPECT_TRUE(missing.findChild<QLabel *>());
}

TEST(ThumbnailImageTest, AnotherFileClearsThePictureButAnotherSizeKeepsIt)
{
    ManualLoader loads;
    ThumbnailImage view(file("a.png"), 300, &fallback, loads.loader());
    view.show();
    *loads.calls[0].answer = ManualLoader::picture(QSizeF(100, 100));
    settle([&view] { return view.state() == ThumbnailImage::State::shown; });

    view.setMaxDim(200); // same file: the picture stays while the new size loads, and when it fails
    EXPECT_EQ(view.state(), ThumbnailImage::State::shown);
    ASSERT_EQ(loads.calls.size(), 2u);
    *loads.calls[1].answer = std::optional<Thumbnail>();
    // No state change can be waited for here, so a fixed pause gives the polling coroutine time to
    // deliver its answer.
    QTest::qWait(20);
    EXPECT_EQ(view.state(), ThumbnailImage::State::shown);

    view.setUrl(file("b.png"));
    EXPECT_EQ(view.state(), ThumbnailImage::State::loading);
}

TEST(ThumbnailImageTest, QuickSwitchesDrawOnlyTheLastFile)
{
    ManualLoader loads;
    ThumbnailImage view(file("a.png"), 300, &fallback, loads.loader());
    view.show();
    view.setUrl(file("b.png"));
    view.setUrl(file("c.png"));
    ASSERT_EQ(loads.calls.size(), 3u);
    *loads.calls[2].answer = ManualLoader::picture(QSizeF(30, 30));
    settle([&view] { return view.state() == ThumbnailImage::State::shown; });
    // The late answers for a and b change nothing.
    *loads.calls[0].answer = ManualLoader::picture(QSizeF(1000, 10));
    *loads.calls[1].answer = std::optional<Thumbnail>();
    QTest::qWait(20);
    // Had the late answer for a been taken, 1000 by 10 would have been scaled to 300 by 3. The 30
    // by 30 picture is under the limit and is not enlarged.
    EXPECT_EQ(view.pictureSize(), QSizeF(30, 30));
}

} // namespace
} // namespace quillstead
