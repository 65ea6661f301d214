#pragma once

// A finished reply's tags read in one scan, for passes that each act on one tag and replace its
// blocks. Each pass asks for its blocks as a scan of the text rewritten so far would find them (the
// first closing after an opening, none in a block already replaced, a replaced block inside counting
// by its replacement) without the text being rewritten or searched again. Replacements are text: a
// tag written by one pass is not read by a later one. Code and quotes are those of the reply as
// given. Main thread or any, one owner.

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>

namespace quillstead {

class ReplyTagBlocks
{
public:
    ReplyTagBlocks(const ReplyTagBlocks &) = delete;
    ReplyTagBlocks &operator=(const ReplyTagBlocks &) = delete;
    ReplyTagBlocks(ReplyTagBlocks &&) = default;
    ReplyTagBlocks &operator=(ReplyTagBlocks &&) = default;

    // How far an element's pattern reads past its name. The expression engine checks the whole
    // subject at each call, so the subject is cut to that reach.
    enum class Reach {
        firstClose,        // up to the first ">", where it ends
        firstCloseOrWhole, // a match up to the first ">" is final; else the rest of the text
        whole,
    };

    struct Rule
    {
        QString tag;           // lower case
        QStringList alsoNamed; // other names a lone element may start with, lower case
        // From the "<": the opening of a block, or the whole of an element that stands alone.
        QRegularExpression element;
        bool closed = true; // a block, up to the first "</tag>" after its opening
        Qt::CaseSensitivity closingCase = Qt::CaseSensitive;
        Reach reach = Reach::firstClose;
    };

    struct Block
    {
        // Over the reply as given, from the block's start (offsets count from there); it reads the
        // text this object holds, so it lives no longer than the object.
        QRegularExpressionMatch opening;
        qsizetype start = 0;
        qsizetype innerStart = 0;
        qsizetype innerEnd = 0;
        qsizetype end = 0;
        QString inner; // with the replacements made inside it
    };

    // `text` holds no lone surrogate. An opening or a lone element counts where the reply's
    // markdown shows neither code nor a quote; a closing counts anywhere.
    ReplyTagBlocks(QString text, QList<Rule> rules);

    // The blocks of rules()[rule] in text order.
    QList<Block> blocks(qsizetype rule) const;
    // The block (of this text, not overlapping a replaced one) stands as `with` from now on.
    void replace(const Block &block, const QString &with);
    QString text() const;
    const QList<Rule> &rules() const { return m_rules; }

private:
    struct Token
    {
        qsizetype start = 0;
        qsizetype end = 0;
        QRegularExpressionMatch match;
    };
    struct Closing
    {
        qsizetype start = 0;
        qsizetype end = 0;
        bool exactCase = false;
    };
    struct Replacement
    {
        qsizetype end = 0;
        QString with;
    };

    void scan();
    bool overlapsReplaced(qsizetype start, qsizetype end) const;
    QString composed(qsizetype from, qsizetype to) const;

    QString m_text;
    QList<Rule> m_rules;
    QList<QList<Token>> m_tokens;                // per rule, text order
    QHash<QString, QList<Closing>> m_closings;   // by lower-cased name, text order
    std::map<qsizetype, Replacement> m_replaced; // by start; disjoint
};

} // namespace quillstead
