#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quillstead {

// Text measured in user-perceived characters (extended grapheme clusters), the unit of every
// length limit the user or the backend sees: an emoji or a letter with its accents counts once.
class Graphemes
{
public:
    explicit Graphemes(const QString &text);

    qsizetype count() const { return m_bounds.size() - 1; }
    // `length` characters from character `from` (clamped to the text).
    QString mid(qsizetype from, qsizetype length) const;
    QString left(qsizetype length) const { return mid(0, length); }

    // Each character as its own text.
    QStringList characters() const;

    // Counted without keeping the boundaries: a text of megabytes costs one walk.
    static qsizetype count(const QString &text);
    static QString left(const QString &text, qsizetype length);

private:
    QString m_text;
    QList<qsizetype> m_bounds; // UTF-16 offsets of every boundary, first 0 and last size()
};

} // namespace quillstead
