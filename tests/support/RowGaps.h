#pragma once

// What a list draws between its rows (a divider, spacing), read from the list as drawn. Header-only.

#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace quillstead::test {

// The lightness (0–255) of the darkest pixel in the gap under `row`, `root` drawn at 1x: the row's
// middle column from its bottom down to `next`'s top (eight pixels when there is no next row).
inline int darkestUnder(QWidget &root, const QWidget &row, const QWidget *next)
{
    const QImage drawn = root.grab().toImage().scaled(root.size());
    const QPoint bottom = row.mapTo(&root, QPoint(row.width() / 2, row.height()));
    const int end = next ? next->mapTo(&root, QPoint()).y() : bottom.y() + 8;
    int darkest = 255;
    for (int y = bottom.y(); y < std::min(end, drawn.height()); ++y)
        darkest = std::min(darkest, QColor(drawn.pixel(bottom.x(), y)).lightness());
    return darkest;
}

// The rows of a light list (top to bottom) not followed by a hairline: a faint line over the ground,
// neither missing nor solid dark. Each as "row n: darkest lightness".
inline QStringList rowsWithoutAHairlineUnder(QWidget &root, const QList<QWidget *> &rows)
{
    QStringList wrong;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int darkest = darkestUnder(root, *rows[i], i + 1 < rows.size() ? rows[i + 1] : nullptr);
        if (darkest < 200 || darkest >= 250)
            wrong << QStringLiteral("row %1: %2").arg(i).arg(darkest);
    }
    return wrong;
}

} // namespace quillstead::test
