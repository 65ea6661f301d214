#pragma once

// The texts a laid-out view cuts, for tests that check a view shows its words whole. Header-only.

#include "ui/LineLimitedText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace quillstead::test {

// Each visible label under `root` whose box is smaller than its text needs at the width it was given
// (a wrapped one: its height for that width; one line: its size hint), and each line-limited text
// shorter than its shown lines or given no width, as "name: text (has W×H, needs W×H)". Layout rounds
// to whole pixels: a pixel short is no cut.
inline QStringList cutTexts(const QWidget &root)
{
    QStringList cut;
    const auto report = [&cut](const QWidget &widget, const QString &text, QSize needs) {
        const QSize has = widget.size();
        if (has.width() + 1 < needs.width() || has.height() + 1 < needs.height() || has.isEmpty())
            cut << QStringLiteral("%1: %2 (has %3×%4, needs %5×%6)")
                       .arg(widget.objectName(), text.left(40))
                       .arg(has.width())
                       .arg(has.height())
                       .arg(needs.width())
                       .arg(needs.height());
    };
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        report(*label, label->text(),
               label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint());
    }
    for (const LineLimitedText *lines : root.findChildren<LineLimitedText *>()) {
        if (lines->isVisibleTo(&root) && !lines->text().isEmpty())
            report(*lines, lines->text(), QSize(0, lines->heightForWidth(lines->width())));
    }
    return cut;
}

// Shows `widget` offscreen at `width` and the height it asks for at that width, as the window or the
// scroll view holding it would: a few turns, since its texts' heights follow its width.
inline void showLaidOut(QWidget &widget, int width)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(width, 10);
    widget.show();
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        if (widget.layout())
            widget.layout()->activate();
        const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
        widget.resize(width, std::max(height, widget.minimumSizeHint().height()));
    }
    QCoreApplication::processEvents();
}

} // namespace quillstead::test
