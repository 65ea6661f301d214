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
    std::optional<QList<MarkdownRange>> literal; // found at the first opening, as most replies have none
    const qsizetype size = m_text.size();
    for (qsizetype at = m_text.indexOf(u'<'); at >= 0; at = m_text.indexOf(u'<', at + 1)) {
        const bool closing = at + 1 < size && m_text[at + 1] == u'/';
        const qsizetype nameStart = at + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && isNameUnit(m_text[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart)
            continue;
        const QStringView name = QStringView(m_text).sliced(nameStart, nameEnd - nameStart);
        const QString lower = name.toString().toLower();
        if (closing) {
            if (nameEnd < size && m_text[nameEnd] == u'>') {
                if (const auto list = m_closings.find(lower); list != m_closings.end())
                    list->append({at, nameEnd + 1, name == lower});
            }
            continue;
        }
        const auto candidates = rulesByName.constFind(lower);
        if (candidates == rulesByName.cend())
            continue;
        for (const qsizetype rule : *candidates) {
            QRegularExpressionMatch match = m_rules[rule].element.match(m_text, at, QRegularExpression::NormalMatch,
                                                                        QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                continue;
            if (!literal)
                literal = ActionTagGrammar::literalRegions(m_text);
            if (rangeAt(*literal, at))
                continue;
            m_tokens[rule].append({at, match.capturedEnd(0), std::move(match)});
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
