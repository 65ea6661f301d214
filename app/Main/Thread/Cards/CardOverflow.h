#pragma once

// What a card shows for the part of a long payload it leaves out (the limits are
// CardDisplayLimits'): a caption under a cut body, a button under a cut list.

#include "core/Chat/Presentation/CardDisplayLimits.h"

#include <QColor>
#include <QtGlobal>

class QLabel;
class QWidget;

namespace quillstead {

class PlainTextButton;

namespace CardOverflow {

// "… and 1,234 more characters", muted, under a cut body.
QLabel *omittedCaption(qsizetype omitted, QWidget *parent);
// "Show 50 more" (the next page of `pageSize` rows) in the card's hue; its description says how many
// rows are not shown.
PlainTextButton *moreRowsButton(qsizetype hidden, const QColor &hue, QWidget *parent,
                                qsizetype pageSize = CardDisplayLimits::rowsPerPage);

} // namespace CardOverflow
} // namespace quillstead
