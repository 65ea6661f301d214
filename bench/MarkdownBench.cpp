/*
 * Times Markdown parsing over one generated set of messages at two depths: splitting into blocks
 * alone, and splitting followed by inline conversion of the text inside the blocks. When cmark is
 * compiled in, a third row parses the same messages as UTF-8. The message list and its byte total
 * are built once, on first use, and shared by the rows. Each row fetches the list before its timed
 * loop and reports throughput against the same total, which makes the rows comparable.
 */
#include "core/Chat/Markdown/MarkdownBlockParser.h"
#include "core/Chat/Markdown/MarkdownInline.h"

#include <benchmark/benchmark.h>

#if QUILLSTEAD_HAVE_CMARK
#include <cmark.h>
#endif

#include <QRandomGenerator>

using namespace quillstead;

namespace {

// A thread of 2,000 assistant and user messages as the thread view loads them: short chat lines,
// prose with emphasis, code spans and links, headed answers with lists, tables, fenced code and
// quotes. Seeded, so every run parses the same bytes.
const QStringList &corpus()
{
    static const QStringList messages = [] {
        QRandomGenerator random(2024);
        const QStringList words{QStringLiteral("the"),      QStringLiteral("calendar"),  QStringLiteral("meeting"),
                                QStringLiteral("café"),     QStringLiteral("draft"),     QStringLiteral("notes"),
                                QStringLiteral("tomorrow"), QStringLiteral("budget"),    QStringLiteral("review"),
                                QStringLiteral("Zoë"),      QStringLiteral("quarterly"), QStringLiteral("plan")};
        // Each position draws a word, then one of 14 outcomes: five add markup or a bare link and
        // nine leave the word plain. All draws come from the one generator, so adding or removing
        // a single draw changes all the text generated after it, and timings from before and after
        // such a change no longer compare.
        const auto sentence = [&](int length) {
            QString out;
            for (int i = 0; i < length; ++i) {
                if (i > 0)
                    out += u' ';
                const QString &word = words[random.bounded(words.size())];
                switch (random.bounded(14)) {
                case 0:
                    out += QStringLiteral("**") + word + QStringLiteral("**");
                    break;
                case 1:
                    out += u'*' + word + u'*';
                    break;
                case 2:
                    out += u'`' + word + QStringLiteral("()`");
                    break;
                case 3:
                    out += QStringLiteral("[") + word + QStringLiteral("](https://example.com/") + word
                        + QStringLiteral(")");
                    break;
                case 4:
                    out += QStringLiteral("https://example.org/p/%1").arg(random.bounded(1000));
                    break;
                default:
                    out += word;
                }
            }
            return out + u'.';
        };
        QStringList out;
        for (int m = 0; m < 2000; ++m) {
            QString text;
            // The shapes repeat every eight messages, 250 rounds in all: cases 0 and 4 give 500
            // short lines, and the default is reached only by remainder 7, giving 250 long
            // paragraphs.
            switch (m % 8) {
            case 0:
            case 4:
                text = sentence(4 + random.bounded(10)); // a user's line
                break;
            case 1:
                text = sentence(20) + QStringLiteral("\n") + sentence(15) + QStringLiteral("\n\n") + sentence(25);
                break;
            case 2:
                text = QStringLiteral("## ") + sentence(3) + QStringLiteral("\n\n") + sentence(18) + u'\n';
                for (int i = 0; i < 5; ++i)
                    text += QStringLiteral("- ") + sentence(8) + u'\n';
                text += QStringLiteral("\n1. ") + sentence(6) + QStringLiteral("\n2. ") + sentence(6);
                break;
            case 3:
                text = sentence(10) + QStringLiteral("\n\n| Item | Owner | Due |\n|:--|:-:|--:|\n");
                // Six rows of three cells under three headers. The owner cell takes words[0] to
                // words[5], so the row count must not exceed the twelve words in the list.
                for (int i = 0; i < 6; ++i)
                    text += QStringLiteral("| ") + sentence(3) + QStringLiteral(" | ") + words[i]
                        + QStringLiteral(" | ") + QString::number(i + 1) + QStringLiteral(" May |\n");
                break;
            case 5:
                text = sentence(8)
                    + QStringLiteral("\n\n```cpp\nint main() {\n    return 0; // *not* markdown\n}\n```\n")
                    + sentence(12);
                break;
            case 6:
                text = QStringLiteral("> ") + sentence(12) + QStringLiteral("\n> ") + sentence(9)
                    + QStringLiteral("\n\n") + sentence(30) + QStringLiteral("\n\n---\n\n") + sentence(10);
                break;
            default:
                text = sentence(40 + random.bounded(40));
            }
            out.append(text);
        }
        return out;
    }();
    return messages;
}

qint64 corpusUtf8Bytes()
{
    // Counted in UTF-8 rather than QString's UTF-16 units, the same measure cmark reads: "café" is
    // four characters but five bytes.
    static const qint64 bytes = [] {
        qint64 total = 0;
        for (const QString &message : corpus())
            total += message.toUtf8().size();
        return total;
    }();
    return bytes;
}

void parseInline(const QString &run, int &runs)
{
    // The converted text is thrown away, so without DoNotOptimize the compiler could drop work
    // whose result nobody reads.
    benchmark::DoNotOptimize(MarkdownInline::attributed(run));
    ++runs;
}

// Blocks, then every inline run the message view converts (paragraphs, headings, items, quotes and
// table cells), with no cache in front.
void BM_MarkdownParseCorpus(benchmark::State &state)
{
    // Generating the messages happens here, outside the timed loop.
    const QStringList &messages = corpus();
    int runs = 0;
    for (auto _ : state) {
        for (const QString &message : messages) {
            const QList<MarkdownBlock> blocks = MarkdownBlockParser::parse(message);
            for (const MarkdownBlock &block : blocks) {
                std::visit(
                    [&](const auto &b) {
                        using T = std::decay_t<decltype(b)>;
                        // The choice is made at compile time because the block types have
                        // different members: a list has items but no text, and a branch that does
                        // not fit the type is never instantiated. A block type named in none of
                        // the branches adds no inline work and costs only its block parse.
                        if constexpr (
                            std::is_same_v<
                                T,
                                MarkdownBlocks::
                                    Paragraph> || std::is_same_v<T, MarkdownBlocks::Heading> || std::is_same_v<T, MarkdownBlocks::Quote>)
                            parseInline(b.text, runs);
                        else if constexpr (
                            std::is_same_v<
                                T, MarkdownBlocks::BulletList> || std::is_same_v<T, MarkdownBlocks::NumberedList>) {
                            for (const MarkdownBlocks::ListItem &item : b.items)
                                parseInline(item.text, runs);
                        } else if constexpr (std::is_same_v<T, MarkdownTable>) {
                            for (const QString &cell : b.headers)
                                parseInline(cell, runs);
                            for (const QStringList &row : b.rows)
                                for (const QString &cell : row)
                                    parseInline(cell, runs);
                        }
                    },
                    block);
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * corpusUtf8Bytes());
    state.counters["messages"] = double(messages.size());
}
BENCHMARK(BM_MarkdownParseCorpus)->Unit(benchmark::kMillisecond);

void BM_MarkdownBlocksOnlyCorpus(benchmark::State &state)
{
    // With the same messages and no inline step, the gap between this row and the full parse shows
    // roughly what inline conversion costs.
    const QStringList &messages = corpus();
    for (auto _ : state) {
        for (const QString &message : messages)
            benchmark::DoNotOptimize(MarkdownBlockParser::parse(message));
    }
    state.SetBytesProcessed(state.iterations() * corpusUtf8Bytes());
}
BENCHMARK(BM_MarkdownBlocksOnlyCorpus)->Unit(benchmark::kMillisecond);

#if QUILLSTEAD_HAVE_CMARK
// The floor: a C parser building its full tree from the same messages' UTF-8 bytes.
void BM_CmarkParseCorpus(benchmark::State &state)
{
    // Encoded ahead of the loop so that cmark is not charged for converting from UTF-16. The
    // vector also keeps the bytes alive while cmark reads them through a raw pointer.
    std::vector<QByteArray> bytes;
    for (const QString &message : corpus())
        bytes.push_back(message.toUtf8());
    for (auto _ : state) {
        for (const QByteArray &message : bytes) {
            cmark_node *document = cmark_parse_document(message.constData(), size_t(message.size()), CMARK_OPT_DEFAULT);
            benchmark::DoNotOptimize(document);
            // The caller owns the tree, so skipping this would leak 2,000 trees per iteration.
            // Freeing inside the loop also counts teardown, as the other rows do when their block
            // lists are destroyed.
            cmark_node_free(document);
        }
    }
    state.SetBytesProcessed(state.iterations() * corpusUtf8Bytes());
}
BENCHMARK(BM_CmarkParseCorpus)->Unit(benchmark::kMillisecond);
#endif

} // namespace
