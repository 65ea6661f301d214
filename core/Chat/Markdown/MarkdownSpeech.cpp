/*
 * Turns message blocks into prose for a voice to read. Markdown text is parsed into blocks, each
 * block is dispatched by its type to a branch or helper, and the helpers reduce inline markup to
 * plain words before closing them as sentences. An empty result means "nothing to say" at each
 * level, so empty items, cells and blocks vanish instead of leaving stray punctuation or blank
 * lines. No state is kept between calls.
 */
#include "core/Chat/Markdown/MarkdownSpeech.h"

#include "core/Chat/Markdown/MarkdownInline.h"

#include <QStringList>

namespace quillstead::MarkdownSpeech {

namespace {

using namespace MarkdownBlocks;

// An inline run as drawn, its line breaks and runs of spaces read as single spaces.
QString words(const QString &markdown)
{
    // simplified() also trims the ends, so a run of nothing but whitespace comes back empty and
    // the callers' isEmpty() checks catch it.
    return MarkdownInline::attributed(markdown).text.simplified();
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

QString listSpoken(const QList<ListItem> &items, std::optional<int> start)
{
    const QList<std::optional<qint64>> numbers = shownNumbers(items, start);
    // Only top-level items are counted, while nested ones are still read: two items with one
    // nested under the first give "List with 2 items." and then three sentences.
    const qsizetype own = std::count_if(items.cbegin(), items.cend(), [](const ListItem &i) { return i.depth == 0; });
    QStringList said{
        QStringLiteral("List with %1.").arg(counted(own, QStringLiteral("item"), QStringLiteral("items")))};
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString text = words(items[i].text);
        if (text.isEmpty())
            continue;
        // The text is substituted last, so a "%1" inside it is not taken for a placeholder.
        // Numbers are looked up by item index, so a skipped empty item does not shift those after
        // it.
        said.append(numbers[i] ? QStringLiteral("%1. %2").arg(*numbers[i]).arg(sentence(text)) : sentence(text));
    }
    return said.join(u' ');
}

QString tableSpoken(const MarkdownTable &table)
{
    // Empty headers stay in the list, because cells find theirs by column index.
    QStringList headers;
    for (const QString &header : table.headers)
        headers.append(words(header));
    if (table.rows.isEmpty())
        return QStringLiteral("Table with the columns %1.").arg(headers.join(QStringLiteral(", ")));
    QStringList said{QStringLiteral("Table with %1.")
                         .arg(counted(table.rows.size(), QStringLiteral("row"), QStringLiteral("rows")))};
    for (const QStringList &row : table.rows) {
        QStringList cells;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString cell = words(row[c]);
            if (cell.isEmpty())
                continue;
            // value() gives an empty string past the end, so a row longer than the header row is
            // read without column names there. With headers Name and Age, the row Ann, 30 becomes
            // "Name Ann, Age 30."
            const QString header = headers.value(c);
            cells.append(header.isEmpty() ? cell : header + u' ' + cell);
        }
        if (!cells.isEmpty())
            said.append(sentence(cells.join(QStringLiteral(", "))));
    }
    return said.join(u' ');
}

QString blockSpoken(const MarkdownBlock &block)
{
    return std::visit(
        [](const auto &b) -> QString {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, Paragraph> || std::is_same_v<T, Heading>) {
                return sentence(words(b.text));
            } else if constexpr (std::is_same_v<T, BulletList>) {
                return listSpoken(b.items, std::nullopt);
            } else if constexpr (std::is_same_v<T, NumberedList>) {
                return listSpoken(b.items, b.start);
            } else if constexpr (std::is_same_v<T, CodeBlock>) {
                // The code as written, line by line: its own marks are what it says.
                const QString code = b.code.trimmed();
                return code.isEmpty() ? QString() : QStringLiteral("Code. ") + code;
            } else if constexpr (std::is_same_v<T, Quote>) {
                const QString text = words(b.text);
                return text.isEmpty() ? QString() : QStringLiteral("Quote. ") + sentence(text);
            } else if constexpr (std::is_same_v<T, MarkdownTable>) {
                return tableSpoken(b);
            } else {
                // Block types without a branch above land here and stay silent, so a new type
                // needs its own branch to be heard.
                return QString();
            }
        },
        block);
}

} // namespace

QString sentence(const QString &text)
{
    if (text.isEmpty())
        return text;
    static const QString ends = QStringLiteral(".!?:;\u2026");
    // back() needs a non-empty text, hence the early return. "Done" becomes "Done." while "Why?"
    // stays as it is.
    return ends.contains(text.back()) ? text : text + u'.';
}

QString spoken(const QList<MarkdownBlock> &blocks)
{
    QStringList said;
    for (const MarkdownBlock &block : blocks) {
        const QString text = blockSpoken(block);
        if (!text.isEmpty())
            said.append(text);
    }
    return said.join(u'\n');
}

QString spoken(const QString &markdown)
{
    return spoken(MarkdownBlockParser::parse(markdown));
}

} // namespace quillstead::MarkdownSpeech
