#include "app/Services/Account/DictationVocabulary.h"

#include <QTextBoundaryFinder>

namespace quillstead::DictationVocabulary {

namespace {

bool holdsControlCode(QStringView cluster)
{
    for (const char32_t scalar : cluster.toUcs4()) {
        if (scalar < 0x20 || scalar == 0x7F)
            return true;
    }
    return false;
}

template<typename Fn>
void forEachCluster(const QString &text, Fn fn)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        fn(QStringView(text).sliced(start, end - start));
        start = end;
    }
}

} // namespace

int length(const QString &text)
{
    int count = 0;
    forEachCluster(text, [&](QStringView) { ++count; });
    return count;
}

QString normalizeTerm(const QString &term)
{
    QString cleaned;
    cleaned.reserve(term.size());
    forEachCluster(term, [&](QStringView cluster) {
        if (holdsControlCode(cluster))
            cleaned += QLatin1Char(' ');
        else
            cleaned += cluster;
    });
    return cleaned.trimmed();
}

QStringList normalize(const QStringList &terms)
{
    QStringList kept;
    int budget = 0;
    for (const QString &raw : terms) {
        const QString term = normalizeTerm(raw);
        if (term.isEmpty() || kept.contains(term))
            continue;
        const int size = length(term);
        if (size > termLimit)
            continue;
        if (kept.size() >= countLimit || budget + size + 2 > budgetLimit)
            break;
        kept.append(term);
        budget += size + 2;
    }
    return kept;
}

} // namespace quillstead::DictationVocabulary
