#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace quillstead::test {

// The visible labels under `root` that show less of their text than it needs at the size they are
// drawn, each as "name "text": what it has, what it needs". A wrapped label must be as high as its
// height for its width; a single line as wide and as high as its hint, unless it ends in "…".
inline QStringList cutLabels(const QWidget &root)
{
    QStringList cut;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QSize has = label->size();
        QSize needs = label->sizeHint();
        if (label->wordWrap())
            needs = QSize(0, label->heightForWidth(has.width()));
        else if (label->text().endsWith(u'\u2026'))
            needs.setWidth(0);
        if (has.width() < needs.width() || has.height() < needs.height())
            cut << QStringLiteral("%1 \"%2\": %3x%4, needs %5x%6")
                       .arg(label->objectName(),
                            (label->accessibleName().isEmpty() ? label->text() : label->accessibleName()).left(40))
                       .arg(has.width())
                       .arg(has.height())
                       .arg(needs.width())
                       .arg(needs.height());
    }
    return cut;
}

} // namespace quillstead::test
