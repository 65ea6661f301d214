/*
 * Covers finding web addresses in message text and what is built on it: an ordered list of URLs, a
 * cache of such lists, and anchors set on a QTextDocument. The detection table cuts each reported
 * range out of the text, so one comparison checks start, length and normalised URL together. The
 * decoration tests change a document in place and then read its character formats back, either
 * fragment by fragment or character by character.
 */
#include "app/Chat/LinkExtraction.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace quillstead;
using LinkExtraction::DetectedLink;

namespace {

struct Found
{
    QString text;
    QString url;

    bool operator==(const Found &) const = default;
};

void PrintTo(const Found &found, std::ostream *os)
{
    *os << '{' << found.text.toStdString() << " -> " << found.url.toStdString() << '}';
}

struct DetectCase
{
    const char *name;
    QString text;
    QList<Found> links;
};

// GoogleTest finds this by argument type and prints just the name for the parameter. Some inputs
// run to 100,000 characters and more, which would bury a failure message.
void PrintTo(const DetectCase &c, std::ostream *os)
{
    *os << c.name;
}

class LinkDetection : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P(LinkDetection, FindsWebAddressesWithTheirRanges)
{
    const DetectCase &c = GetParam();
    QList<Found> found;
    for (const DetectedLink &link : LinkExtraction::detect(c.text))
        found.append({c.text.mid(link.start, link.length), link.url.toString()});
    EXPECT_EQ(found, c.links);
}

const QString emoji = QStringLiteral("\U0001F600");
const QString thumbs = QStringLiteral("\U0001F44D");

// Each repeat is 16 UTF-16 units, so 80,000 units containing non-ASCII letters come before the
// last sentence, and the link starts at 80,008.
QString longMessage()
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("wörter und mehr ");
    return text + QStringLiteral("am Ende https://example.com/last");
}

// Punctuation at the end is dropped, and a closing parenthesis stays only while it has a partner
// inside the address. For the input ending in Foo_(bar)). the full stop goes, then the outer
// parenthesis, and the one after bar stays. Scheme and host become lower case in the URL while the
// covered text keeps its letters. A malformed authority gives no link at all, not a shortened one:
// port 80a does not fall back to the address without its port.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkDetection,
    ::testing::Values(
        DetectCase{"https address in a sentence",
                   "See https://example.com for more",
                   {{"https://example.com", "https://example.com"}}},
        DetectCase{"full stop after a link",
                   "Go to https://example.com/docs.",
                   {{"https://example.com/docs", "https://example.com/docs"}}},
        DetectCase{"question mark and comma after a link",
                   "Is it http://example.com/a?, or not",
                   {{"http://example.com/a", "http://example.com/a"}}},
        DetectCase{
            "colon, semicolon and quote after a link",
            "at https://example.com/x:; 'https://example.com/y'",
            {{"https://example.com/x", "https://example.com/x"}, {"https://example.com/y", "https://example.com/y"}}},
        DetectCase{"query and fragment kept",
                   "https://example.com/search?q=a+b&lang=en#top",
                   {{"https://example.com/search?q=a+b&lang=en#top", "https://example.com/search?q=a+b&lang=en#top"}}},
        DetectCase{"www form becomes http", "visit www.example.org!", {{"www.example.org", "http://www.example.org"}}},
        DetectCase{"letter case of scheme and host",
                   "HTTPS://Example.COM/Path",
                   {{"HTTPS://Example.COM/Path", "https://example.com/Path"}}},
        DetectCase{
            "inside parentheses", "(see https://example.com/a)", {{"https://example.com/a", "https://example.com/a"}}},
        DetectCase{"parentheses of the path kept",
                   "https://en.wikipedia.org/wiki/Foo_(bar) is it",
                   {{"https://en.wikipedia.org/wiki/Foo_(bar)", "https://en.wikipedia.org/wiki/Foo_(bar)"}}},
        DetectCase{"path parentheses inside prose parentheses",
                   "(https://en.wikipedia.org/wiki/Foo_(bar)).",
                   {{"https://en.wikipedia.org/wiki/Foo_(bar)", "https://en.wikipedia.org/wiki/Foo_(bar)"}}},
        DetectCase{"markdown link target",
                   "[docs](https://example.com/docs)",
                   {{"https://example.com/docs", "https://example.com/docs"}}},
        DetectCase{"non-ASCII text before a link",
                   "Caf\u00e9 " + emoji + " \u2192 https://example.com",
                   {{"https://example.com", "https://example.com"}}},
        DetectCase{"glued to CJK text and closed by its full stop",
                   "\u8a73\u3057\u304f\u306fhttps://example.jp\u3002",
                   {{"https://example.jp", "https://example.jp"}}},
        DetectCase{
            "an emoji ends a link", "https://example.com" + thumbs, {{"https://example.com", "https://example.com"}}},
        DetectCase{"quotes and angle brackets",
                   "\"https://a.example\" <https://b.example>",
                   {{"https://a.example", "https://a.example"}, {"https://b.example", "https://b.example"}}},
        DetectCase{
            "bold markdown around a link", "**https://example.com**", {{"https://example.com", "https://example.com"}}},
        DetectCase{"table cell bars", "|https://example.com|", {{"https://example.com", "https://example.com"}}},
        DetectCase{"two links",
                   "a https://a.com b www.b.com c",
                   {{"https://a.com", "https://a.com"}, {"www.b.com", "http://www.b.com"}}},
        DetectCase{
            "port and path", "http://localhost:8080/x", {{"http://localhost:8080/x", "http://localhost:8080/x"}}},
        DetectCase{"user before the host",
                   "https://ann@example.com/p",
                   {{"https://ann@example.com/p", "https://ann@example.com/p"}}},
        DetectCase{"host in another script",
                   "https://b\u00fccher.de/stra\u00dfe",
                   {{"https://b\u00fccher.de/stra\u00dfe", "https://b\u00fccher.de/stra\u00dfe"}}},
        DetectCase{"e-mail address", "Write to ann@example.com or ann@www.example.com", {}},
        DetectCase{"mailto address", "mailto:ann@example.com", {}},
        DetectCase{"glued to a word", "xhttps://example.com and wwww.example.com", {}},
        DetectCase{"bare domain", "example.com", {}}, DetectCase{"www without a top-level name", "www.example", {}},
        DetectCase{"scheme without a host", "http:// nothing https://.", {}},
        DetectCase{"port that is no number", "https://example.com:80a", {}},
        DetectCase{"run boundary ends a link",
                   QStringLiteral("https://a.com\u001ehttps://b.com"),
                   {{"https://a.com", "https://a.com"}, {"https://b.com", "https://b.com"}}},
        // Each start is read once: these take quadratic time when a failed start is read again.
        DetectCase{"many failed starts", QString("https://:/").repeated(20000), {}},
        DetectCase{"one long failed authority", QString("\u00e9www.").repeated(20000) + ":x", {}},
        DetectCase{"a long run of closing parentheses",
                   "(https://a.com/" + QString(100000, u')'),
                   {{"https://a.com/", "https://a.com/"}}},
        DetectCase{"long text", longMessage(), {{"https://example.com/last", "https://example.com/last"}}}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names.
        // "e-mail address" becomes e_mail_address, so two cases must not differ in punctuation
        // alone.
        std::string name = info.param.name;
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(LinkExtraction, RangesAreUtf16Offsets)
{
    const QString text = emoji + QStringLiteral(" \u00e9 www.example.com");
    const QList<DetectedLink> links = LinkExtraction::detect(text);
    ASSERT_EQ(links.size(), 1);
    // The emoji counts two, then space, é and space one each, so the address starts at 5. Counting
    // code points would give 4, and counting UTF-8 bytes 8.
    EXPECT_EQ(links[0].start, 5);
    EXPECT_EQ(links[0].length, 15);
}

QStringList strings(const QList<QUrl> &urls)
{
    QStringList out;
    for (const QUrl &url : urls)
        out.append(url.toString());
    return out;
}

TEST(LinkExtraction, ExtractPutsMarkdownTargetsFirstAndEachAddressOnce)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList urls;
    };
    // Markdown targets come first even when a bare link stands earlier, and an address found both
    // ways is listed once. A markdown target stops at the first closing parenthesis while
    // detection balances them, so the same spot in the a(b)c case yields two different addresses,
    // ending in a(b and a(b)c, and both are kept.
    const std::vector<Case> cases = {
        {"markdown target also detected",
         "[site](https://example.com/a) and https://example.com/a",
         {"https://example.com/a"}},
        {"empty label is no markdown link", "[](https://example.com/x)", {"https://example.com/x"}},
        {"target ends at its first closing parenthesis",
         "[l](https://example.com/a(b)c)",
         {"https://example.com/a(b", "https://example.com/a(b)c"}},
        {"markdown targets before earlier bare links",
         "www.first.com then [l](https://second.com)",
         {"https://second.com", "http://www.first.com"}},
        {"markdown target without a host", "[l](https://)", {}},
        {"no links", "Nothing here.", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(strings(LinkExtraction::extract(c.text)), c.urls) << c.name;
    EXPECT_EQ(strings(LinkExtraction::urls(QStringLiteral("[a](https://a.com) www.b.com"))),
              (QStringList{"https://a.com", "http://www.b.com"}));
}

TEST(LinkExtraction, CacheEmptiesAtOnceWhenFull)
{
    LinkExtraction::UrlCache cache;
    EXPECT_TRUE(cache.urls(QStringLiteral("no links")).isEmpty());
    EXPECT_EQ(cache.size(), 1) << "an empty result is cached too";
    // Starts at 1 because the text without links already fills one place. The loop adds capacity -
    // 1 distinct texts and leaves the cache exactly full.
    for (int i = 1; i < LinkExtraction::UrlCache::capacity; ++i)
        cache.urls(QStringLiteral("text %1 https://example.com/%1").arg(i));
    EXPECT_EQ(cache.size(), LinkExtraction::UrlCache::capacity);
    // This text was stored by the loop, so it must be answered as a hit. Treated as new, it would
    // empty the full cache.
    EXPECT_EQ(strings(cache.urls(QStringLiteral("text 7 https://example.com/7"))),
              QStringList{"https://example.com/7"});
    EXPECT_EQ(cache.size(), LinkExtraction::UrlCache::capacity) << "a hit stores nothing";
    // The first new text after the cache is full drops every stored entry and is then stored
    // alone, which takes the size from capacity to 1.
    EXPECT_EQ(strings(cache.urls(QStringLiteral("one more www.more.org"))), QStringList{"http://www.more.org"});
    EXPECT_EQ(cache.size(), 1);
}

// The anchored runs of the document as (text, href) pairs.
QList<Found> anchors(const QTextDocument &document)
{
    QList<Found> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of characters sharing one format, so an address whose formatting
        // changed halfway would come back as several pairs.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor())
                out.append({fragment.text(), fragment.charFormat().anchorHref()});
        }
    }
    return out;
}

TEST(LinkExtraction, DecoratesBareAddressesOnly)
{
    struct Case
    {
        const char *name;
        QString markdown;
        QList<Found> anchors;
    };
    const std::vector<Case> cases = {
        {"bare address",
         "Docs at https://example.com/docs.",
         {{"https://example.com/docs", "https://example.com/docs"}}},
        {"markdown link left alone, bare one linked",
         "[docs](https://example.com) and www.other.com",
         {{"docs", "https://example.com"}, {"www.other.com", "http://www.other.com"}}},
        {"address that already links elsewhere",
         "[https://example.com](https://example.com/elsewhere)",
         {{"https://example.com", "https://example.com/elsewhere"}}},
        {"address in a later paragraph",
         "first line\n\nsecond **https://example.com/b** end",
         {{"https://example.com/b", "https://example.com/b"}}},
        {"empty text", "", {}},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        // Without the dialect's own autolinks, so every bare address reaches the decoration.
        document.setMarkdown(c.markdown, QTextDocument::MarkdownDialectCommonMark);
        // Decoration may change formats but no characters; the raw text taken here is compared
        // afterwards to prove it.
        const QString before = document.toRawText();
        LinkExtraction::decorateBareUrls(document);
        EXPECT_EQ(anchors(document), c.anchors) << c.name;
        EXPECT_EQ(document.toRawText(), before) << c.name;
    }
}

TEST(LinkExtraction, DecorationAddsNothingButTheAnchor)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("see https://example.com now"));
    LinkExtraction::decorateBareUrls(document);
    QTextCursor cursor(&document);
    // The address starts at 4. Position 10 reads the character at index 9, the colon after https,
    // so the format comes from inside the link.
    cursor.setPosition(10);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_TRUE(format.isAnchor());
    // Asks whether the property is set at all, not what value it has. The plain text brings none
    // of these, so one found here would come from the decoration.
    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(format.hasProperty(QTextFormat::TextUnderlineStyle));
    EXPECT_FALSE(format.hasProperty(QTextFormat::FontUnderline));
}

// Gives one entry for each character from index `from` up to but not including `to`: the anchor's
// target, or a null string where there is no anchor.
QStringList hrefsAt(QTextDocument &document, int from, int to)
{
    QStringList hrefs;
    QTextCursor cursor(&document);
    // QTextCursor::charFormat describes the character before the cursor, so the character at index
    // i is read from position i + 1. With from 2 and to 21 the cursor visits 3 to 21 and gives 19
    // entries.
    for (int position = from + 1; position <= to; ++position) {
        cursor.setPosition(position);
        hrefs.append(cursor.charFormat().isAnchor() ? cursor.charFormat().anchorHref() : QString());
    }
    return hrefs;
}

// The existing anchor covers just the first 11 of the address's 19 characters. Decoration replaces
// it and gives all 19 the detected address, whereas an anchor that already spans the whole address
// keeps its own target.
TEST(LinkExtraction, PartlyLinkedAddressIsLinkedWhole)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>x <a href=\"https://x.example\">https://exa</a>mple.com</p>"));
    LinkExtraction::decorateBareUrls(document);
    EXPECT_EQ(hrefsAt(document, 2, 21), QStringList(19, QStringLiteral("https://example.com")));
    EXPECT_EQ(hrefsAt(document, 0, 2), QStringList(2, QString()));
}

TEST(LinkExtraction, DecoratesAddressesInTableCells)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("before"));
    QTextTable *table = cursor.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("name"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("see www.example.com/t."));
    LinkExtraction::decorateBareUrls(document);
    // The raw text has one character for each document position, the table's own markers included,
    // so the index found here can serve as a cursor position.
    const int start = document.toRawText().indexOf(QStringLiteral("www."));
    ASSERT_GT(start, 0);
    // The address up to /t is 17 characters long; the next character is the sentence's full stop
    // and must stay outside the link.
    EXPECT_EQ(hrefsAt(document, start, start + 17), QStringList(17, QStringLiteral("http://www.example.com/t")));
    EXPECT_EQ(hrefsAt(document, start + 17, start + 18), QStringList{QString()});
}

} // namespace
