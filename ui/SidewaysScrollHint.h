#pragma once

#include <QColor>
#include <QObject>

class QScrollArea;
class QWidget;

namespace quillstead {

// Fades at the edges of a row that scrolls sideways with no scroll bar (chips, cards), shown only
// where more of the row lies beyond that edge, so a person sees that it scrolls. The fades lie over
// the row, take no clicks, and end in `ground`, the colour the row is drawn on.
class SidewaysScrollHint : public QObject
{
    Q_OBJECT

public:
    static constexpr int fadeWidth = 24;

    // parent: area
    SidewaysScrollHint(QScrollArea &area, QColor ground);

    bool showsLeading() const;
    bool showsTrailing() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QScrollArea &m_area;
    QWidget *m_leading;  // parent: the area
    QWidget *m_trailing; // parent: the area
};

} // namespace quillstead
