// Message text from the model or a peer, searched for web addresses: every range lies inside the
// text, in order and apart, holds no white space, and names an http or https URL with a host.
#include "tests/fuzz/FuzzInput.h"

#include "app/Chat/LinkExtraction.h"

#include <QSet>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    qsizetype after = 0;
    for (const LinkExtraction::DetectedLink &link : LinkExtraction::detect(text)) {
        if (link.start < after || link.length <= 0 || link.start + link.length > text.size())
            fuzz::fail("a range overlaps another or leaves the text", text);
        after = link.start + link.length;
        const QStringView found = QStringView(text).mid(link.start, link.length);
        if (std::any_of(found.begin(), found.end(), [](QChar ch) { return ch.isSpace(); }))
            fuzz::fail("a link holds white space", text);
        const QString scheme = link.url.scheme();
        if (!link.url.isValid() || link.url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            fuzz::fail("a link names no web URL with a host", text);
    }
    QSet<QString> seen;
    for (const QUrl &url : LinkExtraction::extract(text)) {
        const QString key = url.toString(QUrl::FullyEncoded);
        if (seen.contains(key))
            fuzz::fail("an address is listed twice", text);
        seen.insert(key);
    }
    return 0;
}
