#include "core/Services/LinkPreview/LinkMetadata.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/LinkPreview/LinkMetadataCache.h"
#include "core/Services/LinkPreview/LinkMetadataFetcher.h"
#include "core/Services/LinkPreview/LinkPreviewStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/LinkImageRoutes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace quillstead;
namespace db = quillstead::devbackend;

namespace {

// Addresses in the markup resolve against this page: "img/x.png" lands under /a/, "/i.png" at the
// root of the host, and "//cdn.test/t.png" takes over just the https scheme.
const QUrl page(QStringLiteral("https://site.test/a/page.html"));

// An empty string expects an empty title or an empty address. Image and icon are given in resolved
// form, not as the markup spells them.
struct ParseCase
{
    const char *name;
    const char *html;
    const char *title;
    const char *image;
    const char *icon;
};

TEST(LinkMetadataParsing, ReadsTitleImageAndIconOfTheHead)
{
    // Runs of white space shrink to one space and the ends are trimmed, so "  A  page\n" becomes
    // "A page". An og:title replaces a title that came before it, and named, decimal and
    // hexadecimal entities are decoded. An image address with a script scheme is dropped, leaving
    // the field empty.
    const ParseCase cases[] = {
        {"nothing", "<html><body>hi</body></html>", "", "", ""},
        {"title", "<title>  A  page\n</title>", "A page", "", ""},
        {"og title wins", "<title>Plain</title><meta property=\"og:title\" content=\"Open graph\">", "Open graph", "",
         ""},
        {"entities", "<title>Q&amp;A &#8212; &lt;b&gt; &#x27;x&#x27;</title>", "Q&A \u2014 <b> 'x'", "", ""},
        {"upper-case tags and single quotes", "<HEAD><TITLE>T</TITLE><META PROPERTY='og:image' CONTENT='/i.png'>", "T",
         "https://site.test/i.png", ""},
        {"relative image and icon",
         "<meta property=og:image content=img/x.png><link rel=\"shortcut icon\" href=\"fav.ico\">", "",
         "https://site.test/a/img/x.png", "https://site.test/a/fav.ico"},
        {"apple touch icon", "<link href=\"//cdn.test/t.png\" rel=\"apple-touch-icon\">", "", "",
         "https://cdn.test/t.png"},
        {"stylesheet is no icon", "<link rel=\"stylesheet\" href=\"s.css\">", "", "", ""},
        {"script address dropped", "<meta property=\"og:image\" content=\"javascript:alert(1)\">", "", "", ""},
        {"nothing after the head", "<head><title>In</title></head><meta property=\"og:title\" content=\"Out\">", "In",
         "", ""},
        {"comment hides a tag", "<!-- <title>Hidden</title> --><title>Shown</title>", "Shown", "", ""},
        {"unterminated tag ends the read", "<title>Kept</title><meta content=\"x", "Kept", "", ""},
        {"name attribute for og", "<meta name=\"og:title\" content=\"By name\">", "By name", "", ""},
    };
    for (const ParseCase &c : cases) {
        const LinkMetadata metadata = LinkMetadataParsing::parse(QByteArray(c.html), page);
        // The address comes back as passed in, even when the page offers nothing else.
        EXPECT_EQ(metadata.url, page) << c.name;
        EXPECT_EQ(metadata.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(metadata.imageUrl, QUrl(QString::fromUtf8(c.image))) << c.name;
        EXPECT_EQ(metadata.iconUrl, QUrl(QString::fromUtf8(c.icon))) << c.name;
    }
}

class LinkMetadataFetcherTest : public ::testing::Test
{
protected:
    db::DevBackend backend;
    // Has to stay below the backend: members are initialised in declaration order, and this
    // initialiser calls it. A fixture member cannot stop a test, so the result is kept for the
    // tests to assert.
    bool started = backend.start();

    QUrl pageUrl(const char *name) const
    {
        return QUrl(backend.baseUrl() + QStringLiteral("/dev/pages/") + QLatin1String(name));
    }
    // Compares the full path, so "image.png" is not counted as a request for some longer or
    // shorter name.
    int requestsFor(const char *name) const
    {
        int count = 0;
        for (const db::SeenRequest &seen : backend.requests())
            count += seen.path == std::string("/dev/pages/") + name ? 1 : 0;
        return count;
    }
};

TEST_F(LinkMetadataFetcherTest, ReadsTheStandInArticle)
{
    ASSERT_TRUE(started);
    const std::optional<LinkMetadata> metadata = test::waitForTask(LinkMetadataFetcher::fetch(pageUrl("article")));
    ASSERT_TRUE(metadata.has_value());
    EXPECT_EQ(metadata->title, QStringLiteral("Quarterly plan, explained"));
    EXPECT_EQ(metadata->imageUrl, pageUrl("image.png"));
    EXPECT_EQ(metadata->iconUrl, pageUrl("icon.png"));
    const db::SeenRequest seen = backend.requests().back();
    EXPECT_EQ(seen.method, "GET");
    // Fetching a preview must not send cookies along to the linked site.
    EXPECT_FALSE(seen.headers.count("Cookie"));
}

TEST_F(LinkMetadataFetcherTest, OnlyAnsweredWebPagesYieldMetadata)
{
    ASSERT_TRUE(started);
    struct Case
    {
        const char *name;
        const char *url;   // a page name of the stand-in, or a whole address
        const char *title; // nullptr for none
    };
    // A page beyond the size cap still gives its title, because the part that was read is parsed.
    // The other failures, whether from the scheme, the status or the connection, all come out as
    // an empty optional rather than as empty metadata.
    const Case cases[] = {
        {"redirect between http pages", "redirect", "Quarterly plan, explained"},
        {"redirect to ftp", "redirect-ftp", nullptr},
        {"404", "missing", nullptr},
        {"past the size cap unread", "huge", "Huge page"},
        {"file scheme", "file:///etc/passwd", nullptr},
        {"ftp scheme", "ftp://127.0.0.1/x", nullptr},
        {"javascript", "javascript:alert(1)", nullptr},
        {"nobody listening", "http://127.0.0.1:1/x", nullptr},
    };
    for (const Case &c : cases) {
        const QString address = QString::fromUtf8(c.url);
        const QUrl url = address.contains(u':') ? QUrl(address) : pageUrl(c.url);
        const std::optional<LinkMetadata> metadata = test::waitForTask(LinkMetadataFetcher::fetch(url));
        // Stops the test on a mismatch, so the title comparison below never runs for a row without
        // an expected title.
        ASSERT_EQ(metadata.has_value(), c.title != nullptr) << c.name;
        if (metadata) {
            EXPECT_EQ(metadata->title, QString::fromUtf8(c.title)) << c.name;
        }
    }
    // No row asks for the article directly, so the single request comes from following the
    // redirect.
    EXPECT_EQ(requestsFor("article"), 1) << "the redirect was followed to the article, the ftp one was not";
}

TEST_F(LinkMetadataFetcherTest, APicturesBytesComeWholeOrNotAtAll)
{
    ASSERT_TRUE(started);
    struct Case
    {
        const char *name;
        const char *url; // a page name of the stand-in, or a whole address
        bool bytes;
    };
    // Pictures are treated more strictly than pages: the beginning of a page is useful, the
    // beginning of a picture is not, so one byte too many gives nothing at all.
    const Case cases[] = {
        {"the article's picture", "image.png", true},
        {"its icon", "icon.png", true},
        {"404", "missing", false},
        {"one byte past the cap: a cut picture would not decode", "oversized.png", false},
        {"file scheme", "file:///etc/hostname", false},
        {"data address", "data:image/png;base64,iVBORw0KGgo=", false},
    };
    for (const Case &c : cases) {
        const QString address = QString::fromUtf8(c.url);
        const QUrl url = address.contains(u':') ? QUrl(address) : pageUrl(c.url);
        const std::optional<QByteArray> bytes = test::waitForTask(LinkMetadataFetcher::fetchImage(url));
        ASSERT_EQ(bytes.has_value(), c.bytes) << c.name;
        if (bytes) {
            // The hex escape ends at "P" because that is no hex digit; a letter from A to F in its
            // place would be swallowed by the escape.
            EXPECT_TRUE(bytes->startsWith("\x89PNG")) << c.name;
        }
    }
    // The oversized picture was really requested, so it was refused for its size and not for its
    // address.
    EXPECT_EQ(requestsFor("oversized.png"), 1);
    static_assert(db::oversizedPictureBytes == LinkMetadataFetcher::maxImageBytes + 1);
}

// A preview shown once keeps its title, picture and icon in the next run, when the page can no
// longer be reached; the folder stays within its size and a stored file that does not read is refetched.
TEST_F(LinkMetadataFetcherTest, APreviewShownOnceKeepsItsPictureInTheNextRun)
{
    ASSERT_TRUE(started);
    QTemporaryDir folder;
    const QString previews = folder.filePath(QStringLiteral("link-previews"));
    const QUrl article = pageUrl("article");
    {
        // The inner block ends the first run, and its memory goes with it. What the next cache
        // knows can then come from the folder alone.
        LinkMetadataCache firstRun({}, LinkPreviewStore(previews));
        const std::optional<LinkMetadata> metadata = test::waitForTask(firstRun.metadata(article));
        ASSERT_TRUE(metadata.has_value());
        ASSERT_TRUE(test::waitForTask(firstRun.picture(metadata->imageUrl)).has_value());
        ASSERT_TRUE(test::waitForTask(firstRun.picture(metadata->iconUrl)).has_value());
    }
    // From here on a fetch cannot succeed, so a preview that still appears was read from disk. The
    // tests below keep building page addresses, which relies on the backend keeping its base
    // address after it stops.
    backend.stop();

    LinkMetadataCache nextRun({}, LinkPreviewStore(previews));
    const std::optional<LinkMetadata> kept = test::waitForTask(nextRun.metadata(article));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->title, QStringLiteral("Quarterly plan, explained"));
    EXPECT_EQ(kept->imageUrl, pageUrl("image.png"));
    const std::optional<QByteArray> image = test::waitForTask(nextRun.picture(kept->imageUrl));
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->startsWith("\x89PNG"));
    EXPECT_TRUE(test::waitForTask(nextRun.picture(kept->iconUrl)).has_value());
    // The counter-check: a picture that was never stored is not available, which confirms that the
    // server no longer answers.
    EXPECT_FALSE(test::waitForTask(nextRun.picture(pageUrl("never-shown.png"))).has_value());

    // Named by digest, never by the address itself.
    for (const QString &name : QDir(previews).entryList(QDir::Files)) {
        EXPECT_FALSE(name.contains(QStringLiteral("127.0.0.1"))) << name.toStdString();
        QFile stored(QDir(previews).filePath(name));
        // Truncating leaves the files in place under their names but empty, so the store finds an
        // entry that it cannot read.
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate)); // spoiled on disk
    }
    // Needs another new cache, as the previous one may answer from memory. The spoiled entries
    // count as misses, and the refetch fails because the server is stopped.
    LinkMetadataCache spoiled({}, LinkPreviewStore(previews));
    EXPECT_FALSE(test::waitForTask(spoiled.metadata(article)).has_value());
    EXPECT_FALSE(test::waitForTask(spoiled.picture(kept->imageUrl)).has_value());
}

TEST(LinkPreviewStore, StaysWithinItsSizeDroppingTheOldestFirst)
{
    QTemporaryDir folder;
    // The limit is 3000 bytes and five pictures of 1000 bytes follow, so at least two of them have
    // to go.
    LinkPreviewStore store(folder.path(), 3000);
    const QByteArray kilobyte(1000, 'x');
    // Files written within one tick of the file system's clock share a time: each kept file is dated a
    // second apart, so the order the store reads is the order they were written in.
    QSet<QString> dated;
    // Starts a minute back, so the assigned times run from 60 to 56 seconds ago. A file just
    // written carries the present time and is therefore newer than those already dated when the
    // store picks what to drop.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (int i = 0; i < 5; ++i) {
        store.keepImage(QUrl(QStringLiteral("https://site.test/%1.png").arg(i)), kilobyte);
        for (const QFileInfo &file : QDir(folder.path()).entryInfoList(QDir::Files)) {
            // Skips files dated in an earlier round; without this, every round would give them the
            // same newest time and the order would be lost.
            if (dated.contains(file.fileName()))
                continue;
            dated.insert(file.fileName());
            QFile written(file.filePath());
            // ReadWrite opens without truncating, whereas WriteOnly alone would empty the file and
            // spoil the size count. The file has to be open for its time to be set.
            ASSERT_TRUE(written.open(QIODevice::ReadWrite));
            ASSERT_TRUE(written.setFileTime(start.addSecs(i), QFileDevice::FileModificationTime));
        }
    }
    qint64 total = 0;
    for (const QFileInfo &file : QDir(folder.path()).entryInfoList(QDir::Files))
        total += file.size();
    // An upper bound rather than an exact sum, so the store may keep extra bytes of its own per
    // file. The newest and the oldest picture then show which end was dropped.
    EXPECT_LE(total, 3000);
    EXPECT_TRUE(store.image(QUrl(QStringLiteral("https://site.test/4.png"))).has_value());
    EXPECT_FALSE(store.image(QUrl(QStringLiteral("https://site.test/0.png"))).has_value());
}

// The application's store follows the cache folder wherever it is when asked.
TEST(LinkPreviewStore, TheApplicationsStoreIsInTheCacheFolder)
{
    // Redirects the application's paths for the length of the test and has to come before the
    // store is made, or the picture would go to another cache folder.
    test::ScopedAppPaths paths;
    LinkPreviewStore store = LinkPreviewStore::inCacheFolder();
    const QUrl picture(QStringLiteral("https://site.test/og.png"));
    store.keepImage(picture, "\x89PNG");
    EXPECT_EQ(QDir(AppPaths::cache()).entryList({QStringLiteral("link-previews")}, QDir::Dirs).size(), 1);
    EXPECT_EQ(store.image(picture), QByteArray("\x89PNG"));
}

TEST_F(LinkMetadataFetcherTest, APageThatNeverAnswersEndsAtTheTimeLimit)
{
    ASSERT_TRUE(started);
    // Put in place before the fetch starts, so that its time limit is measured on this clock and
    // passes when the test says so.
    test::ScopedManualClock time;
    bool done = false;
    // Starts out holding a value, so an empty result at the end proves that the fetch wrote it.
    std::optional<LinkMetadata> result = LinkMetadata{};
    // Captures nothing on purpose: a coroutine does not keep its lambda alive, while parameters
    // live in its frame. The address is copied for that reason, and the two references point to
    // locals of the test.
    auto fetching = [](QUrl url, std::optional<LinkMetadata> &out, bool &finished) -> QCoro::Task<void> {
        out = co_await LinkMetadataFetcher::fetch(url);
        finished = true;
    };
    QCoro::Task<void> task = fetching(pageUrl("silent"), result, done);
    // Measures real time, since the manual clock stands still by itself. It limits the waiting
    // loops to 5 seconds in total, so a lost request fails the test instead of hanging it.
    QElapsedTimer waited;
    waited.start();
    // The clock may move only once the server has seen the request; otherwise the test would not
    // show a page that was asked and stayed silent.
    while (requestsFor("silent") == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(requestsFor("silent"), 1);
    // One millisecond short of the limit the fetch must still be waiting, and the next millisecond
    // ends it. Events are processed in between so that a limit set too short would show.
    time.clock.advance(LinkMetadataFetcher::timeLimit - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    time.clock.advance(std::chrono::milliseconds(1));
    while (!done && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(done);
    EXPECT_FALSE(result.has_value());
}

// A fetch the test completes by hand, counting calls per link.
struct ScriptedFetches
{
    // Holds the open fetches per link with the oldest first, so a link fetched more than once is
    // answered in the order of the calls.
    std::map<QString, std::vector<Completion<std::optional<LinkMetadata>>>> pending;
    std::map<QString, int> calls;

    LinkMetadataCache::Fetch fetch()
    {
        // Passes the object as a parameter to a static coroutine, which then does not depend on
        // the lambda living on. The object itself must stay in place and outlive its fetches. The
        // cancellation token is ignored, so a fetch ends only through answer().
        return [this](QUrl url, CancellationToken) { return wait(this, url); };
    }
    static QCoro::Task<std::optional<LinkMetadata>> wait(ScriptedFetches *self, QUrl url)
    {
        Completion<std::optional<LinkMetadata>> done;
        // The list gets a copy while the coroutine waits on the original. Copies of a Completion
        // have to share their state, or answer() would never wake this fetch.
        self->pending[url.toString()].push_back(done);
        ++self->calls[url.toString()];
        co_return co_await done.wait();
    }
    void answer(const QString &url, bool success)
    {
        auto &list = pending[url];
        // Looking up a link that was never fetched creates an empty list, and front() on that
        // would be undefined. The assertion turns such a mistake in a test into a readable
        // failure.
        ASSERT_FALSE(list.empty()) << url.toStdString();
        // A successful answer uses the link itself as the title, which lets the tests recognise
        // whose result they received.
        list.front().complete(success ? std::optional(LinkMetadata{QUrl(url), url, {}, {}}) : std::nullopt);
        list.erase(list.begin());
    }
};

// The address is taken by value because callers pass temporaries; the cache and the outputs are
// references and must outlive the task. The flag is set last, so once it is true the result has
// been written.
QCoro::Task<void> ask(LinkMetadataCache &cache, QUrl url, std::optional<LinkMetadata> &out, bool &done)
{
    out = co_await cache.metadata(url);
    done = true;
}

// Makes several passes because resuming one coroutine can queue events for another. It does not
// wait for time to pass, so it suits scripted fetches but not real network traffic.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(LinkMetadataCache, ConcurrentRequestsShareOneFetchAndFailuresAreNotKept)
{
    ScriptedFetches fetches;
    LinkMetadataCache cache(fetches.fetch());
    const QString link = QStringLiteral("https://a.test/x");
    std::optional<LinkMetadata> first, second;
    bool firstDone = false, secondDone = false;
    // Both requests are made before the fetch is answered, so the second has to join the first.
    // The one failing answer must then release both waiters with nothing.
    QCoro::Task<void> a = ask(cache, QUrl(link), first, firstDone);
    QCoro::Task<void> b = ask(cache, QUrl(link), second, secondDone);
    settle();
    EXPECT_EQ(fetches.calls[link], 1);
    fetches.answer(link, false);
    settle();
    ASSERT_TRUE(firstDone && secondDone);
    EXPECT_FALSE(first || second);
    EXPECT_FALSE(cache.cached(QUrl(link)));

    bool againDone = false;
    QCoro::Task<void> c = ask(cache, QUrl(link), first, againDone);
    settle();
    EXPECT_EQ(fetches.calls[link], 2) << "a failure is fetched again";
    fetches.answer(link, true);
    settle();
    ASSERT_TRUE(againDone);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, link);

    bool hitDone = false;
    // No answer is prepared for this request. That it finishes at all shows it was served from
    // memory.
    QCoro::Task<void> d = ask(cache, QUrl(link), second, hitDone);
    settle();
    EXPECT_TRUE(hitDone);
    EXPECT_EQ(fetches.calls[link], 2) << "a success is kept";
}

TEST(LinkMetadataCache, KeepsTheHundredMostRecentlyUsedLinks)
{
    ScriptedFetches fetches;
    LinkMetadataCache cache(fetches.fetch());
    const auto link = [](int i) { return QStringLiteral("https://a.test/%1").arg(i); };
    std::optional<LinkMetadata> out;
    std::vector<QCoro::Task<void>> tasks;
    bool done = false;
    // Links are completed one at a time, so their order of use equals their number and the cache
    // is exactly full afterwards.
    for (int i = 0; i < 100; ++i) {
        tasks.push_back(ask(cache, QUrl(link(i)), out, done));
        settle();
        fetches.answer(link(i), true);
        settle();
    }
    // A hit moves link 0 to the front, so the 101st link evicts link 1.
    tasks.push_back(ask(cache, QUrl(link(0)), out, done));
    settle();
    tasks.push_back(ask(cache, QUrl(link(100)), out, done));
    settle();
    fetches.answer(link(100), true);
    settle();
    // The order is now 100, 0, 99 and so on down to 2, which makes 100 entries. Without the hit on
    // link 0, that link would have been the one to go.
    EXPECT_EQ(cache.recency().size(), LinkMetadataCache::capacity);
    EXPECT_EQ(cache.recency().first(), link(100));
    EXPECT_TRUE(cache.cached(QUrl(link(0))));
    EXPECT_FALSE(cache.cached(QUrl(link(1))));

    tasks.push_back(ask(cache, QUrl(link(1)), out, done));
    settle();
    EXPECT_EQ(fetches.calls[link(1)], 2) << "an evicted link fetches again";
    // Still one call: the hit on link 0 renewed its place without fetching again.
    EXPECT_EQ(fetches.calls[link(0)], 1);
    // Completes the fetch that is still open, so no task is left waiting when the locals are
    // destroyed.
    fetches.answer(link(1), true);
    settle();
}

TEST(LinkMetadataCache, SpellingsOfOneAddressAreSeparateKeys)
{
    ScriptedFetches fetches;
    LinkMetadataCache cache(fetches.fetch());
    std::optional<LinkMetadata> out;
    bool done = false;
    std::vector<QCoro::Task<void>> tasks;
    // The two differ by a trailing slash alone. They may lead to different pages, so the cache
    // does not merge them and two fetches start.
    for (const char *spelling : {"https://a.test/p", "https://a.test/p/"}) {
        tasks.push_back(ask(cache, QUrl(QLatin1String(spelling)), out, done));
        settle();
    }
    EXPECT_EQ(fetches.calls.size(), 2u);
    fetches.answer(QStringLiteral("https://a.test/p"), true);
    fetches.answer(QStringLiteral("https://a.test/p/"), true);
    settle();
}

TEST(LinkMetadataCache, WaitersOfACacheThatGoesGetNothing)
{
    ScriptedFetches fetches;
    // Begins with a value, so that finding it empty later shows the waiter was really given
    // nothing.
    std::optional<LinkMetadata> out = LinkMetadata{};
    bool done = false;
    // Declared outside the block so that the waiting task outlives the cache it asked. The
    // scripted fetches are declared further out still, because the open fetch refers to them.
    std::optional<QCoro::Task<void>> task;
    {
        LinkMetadataCache cache(fetches.fetch());
        task.emplace(ask(cache, QUrl(QStringLiteral("https://a.test/gone")), out, done));
        settle();
    }
    // The fetch succeeds after its cache is gone. The late result must not reach into the
    // destroyed cache, and the waiter has to finish empty-handed instead of hanging or receiving
    // this answer.
    fetches.answer(QStringLiteral("https://a.test/gone"), true);
    settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(out.has_value());
}

} // namespace
