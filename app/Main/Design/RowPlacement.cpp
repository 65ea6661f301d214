#include "app/Main/Design/RowPlacement.h"

#include <QHBoxLayout>
#include <QWidget>

namespace quillstead {

void addPlaced(QHBoxLayout *row, QWidget *widget, Qt::Alignment placement, Qt::Alignment vertical)
{
    // The widget takes all the room it can; once it is at its maximum the expanding spacers share the
    // rest.
    if (placement & Qt::AlignHCenter)
        row->addStretch(0);
    row->addWidget(widget, 1, vertical & Qt::AlignVertical_Mask);
    row->addStretch(0);
}

QHBoxLayout *placedRow(QWidget *widget, Qt::Alignment placement)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    addPlaced(row, widget, placement);
    return row;
}

} // namespace quillstead
