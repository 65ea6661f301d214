#include "core/Actions/ActionTags/ReplyTagBlocks.h"

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Chat/Markdown/MarkdownRange.h"

#include <algorithm>
#include <optional>

namespace quillstead {

namespace {

bool isNameUnit(QChar unit)
{
    const char16_t c = unit.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

ReplyTagBlocks::ReplyTagBlocks(QString text, QList<Rule> rules)
    : m_text(std::move(text))
    , m_rules(std::move(rules))
    , m_tokens(m_rules.size())
{
    scan();
}

void ReplyTagBlocks::scan()
{
    QHash<QString, QList<qsizetype>> rulesByName;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        rulesByName[m_rules[i].tag].append(i);
        for (const QString &name : std::as_const(m_rules[i].alsoNamed))
            rulesByName[name].append(i);
        if (m_rules[i].closed)
            m_closings.insert(m_rules[i].tag, {});
    }
    // Read through a const view: each match holds the text, and a writable access would copy it.
    const QString &text = m_text;
    std::optional<QList<MarkdownRange>> literal; // found at the first opening, as most replies have none
    const qsizetype size = text.size();
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const bool closing = at + 1 < size && text[at + 1] == u'/';
        const qsizetype nameStart = at + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && isNameUnit(text[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart)
            continue;
        const QStringView name = QStringView(text).sliced(nameStart, nameEnd - nameStart);
        const QString lower = name.toString().toLower();
        if (closing) {
            if (nameEnd < size && text[nameEnd] == u'>') {
                if (const auto list = m_closings.find(lower); list != m_closings.end())
                    list->append({at, nameEnd + 1, name == lower});
            }
            continue;
        }
        const auto candidates = rulesByName.constFind(lower);
        if (candidates == rulesByName.cend())
            continue;
        const qsizetype firstClose = text.indexOf(u'>', nameEnd);
        for (const qsizetype rule : *candidates) {
            const Reach reach = m_rules[rule].reach;
            const auto matchUpTo = [&](qsizetype end) {
                return m_rules[rule].element.match(QStringView(text).sliced(at, end - at), 0,
                                                   QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
            };
            QRegularExpressionMatch match;
            if (reach != Reach::whole && firstClose >= 0)
                match = matchUpTo(firstClose + 1);
            if (!match.hasMatch() && reach != Reach::firstClose)
                match = matchUpTo(size);
            if (!match.hasMatch())
                continue;
            if (!literal)
                literal = ActionTagGrammar::literalRegions(text);
            if (rangeAt(*literal, at))
                continue;
            m_tokens[rule].append({at, at + match.capturedEnd(0), std::move(match)});
        }
    }
}

QList<ReplyTagBlocks::Block> ReplyTagBlocks::blocks(qsizetype rule) const
{
    QList<Block> found;
    const Rule &shape = m_rules[rule];
    const QList<Closing> closings = shape.closed ? m_closings.value(shape.tag) : QList<Closing>();
    qsizetype from = 0;
    for (const Token &token : m_tokens[rule]) {
        if (token.start < from || overlapsReplaced(token.start, token.end))
            continue;
        if (!shape.closed) {
            found.append({token.match, token.start, token.end, token.end, token.end, QString()});
            from = token.end;
            continue;
        }
        auto close = std::lower_bound(closings.cbegin(), closings.cend(), token.end,
                                      [](const Closing &c, qsizetype at) { return c.start < at; });
        while (close != closings.cend()
               && ((shape.closingCase == Qt::CaseSensitive && !close->exactCase)
                   || overlapsReplaced(close->start, close->end)))
            ++close;
        // No closing after this opening means none after a later one either.
        if (close == closings.cend())
            break;
        found.append(
            {token.match, token.start, token.end, close->start, close->end, composed(token.end, close->start)});
        from = close->end;
    }
    return found;
}

void ReplyTagBlocks::replace(const Block &block, const QString &with)
{
    // Blocks replaced inside this one go with it.
    m_replaced.erase(m_replaced.lower_bound(block.start), m_replaced.lower_bound(block.end));
    m_replaced.insert({block.start, {block.end, with}});
}

bool ReplyTagBlocks::overlapsReplaced(qsizetype start, qsizetype end) const
{
    auto after = m_replaced.lower_bound(end);
    if (after == m_replaced.cbegin())
        return false;
    --after;
    return after->second.end > start;
}

QString ReplyTagBlocks::composed(qsizetype from, qsizetype to) const
{
    auto replaced = m_replaced.lower_bound(from);
    if (replaced == m_replaced.cend() || replaced->first >= to)
        return from == 0 && to == m_text.size() ? m_text : m_text.sliced(from, to - from);
    QString out;
    out.reserve(to - from);
    for (; replaced != m_replaced.cend() && replaced->first < to; ++replaced) {
        out += QStringView(m_text).sliced(from, replaced->first - from);
        out += replaced->second.with;
        from = replaced->second.end;
    }
    out += QStringView(m_text).sliced(from, to - from);
    return out;
}

QString ReplyTagBlocks::text() const
{
    return composed(0, m_text.size());
}

} // namespace quillstead
