// The Slack mention tagger on any text and directory: at most five mentions, each naming a member
// of the directory; a text without "@", "<" or any member's name comes back unchanged; the ranges
// lie inside the text, in order, each starting at an "@".
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Contacts/SlackMentionTagger.h"

#include <QSet>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::pieces(data, size);
    if (parts.isEmpty())
        return 0;
    const QString text = QString::fromUtf8(parts.first());
    // The rest: members of three texts each (display name, given name, handle).
    QList<SlackDirectoryEntry> directory;
    QSet<QString> ids;
    for (qsizetype i = 1; i + 2 < parts.size(); i += 3) {
        const QString id = QStringLiteral("U%1").arg(i, 8, 10, QLatin1Char('0'));
        ids.insert(id);
        directory.append({id, QString::fromUtf8(parts[i + 2]), QString::fromUtf8(parts[i]),
                          QString::fromUtf8(parts[i + 1]), std::nullopt, double(i % 3), i % 5 == 0});
    }
    for (const auto style : {SlackMentionStyle::readable, SlackMentionStyle::markup}) {
        for (const auto policy : {SlackMentionPolicy::Policy::allNames, SlackMentionPolicy::Policy::explicitOnly}) {
            const auto result = SlackMentionTagger::rewrite(text, directory, QStringLiteral("U00000001"), std::nullopt,
                                                            style, policy);
            if (result.matches.size() > SlackMentionTagger::maximumMentions)
                fuzz::fail("more than five mentions", text);
            for (const auto &match : result.matches)
                if (!ids.contains(match.userId))
                    fuzz::fail("a mention of someone outside the directory", text);
            if (result.matches.isEmpty() && style == SlackMentionStyle::markup && result.text != text)
                fuzz::fail("a text without mentions changed", text);
        }
    }
    const auto ranges = SlackMentionTagger::renderedMentionRanges(text, directory);
    const Graphemes characters(text);
    qsizetype previousEnd = 0;
    for (const auto &range : ranges) {
        if (range.start < previousEnd || range.end <= range.start || range.end > characters.count())
            fuzz::fail("a range outside the text or out of order", text);
        if (characters.mid(range.start, 1) != QLatin1String("@"))
            fuzz::fail("a range not starting at @", text);
        previousEnd = range.end;
    }
    return 0;
}
