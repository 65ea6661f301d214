#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace quillstead {

// The scrolling column of a settings panel: its sections `spacing` apart, 28 px from every edge,
// as wide as the panel.
class SettingsPanelScroll : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int padding = 28;

    explicit SettingsPanelScroll(int spacing, QWidget *parent = nullptr);

    // Adds a section (or a divider) at the bottom of the column; the column becomes its parent.
    void addItem(QWidget *item);
    // A hairline between two sections.
    void addDivider();
    // The hairline a panel draws between its sections and between the rows of its lists: one pixel
    // in the design's hairline tint, as wide as its column.
    static QWidget *divider(QWidget *parent = nullptr);
    QWidget *column() const { return widget(); }
    // Lays the column out at once for items or rows added to it while it shows. Left to the
    // layouts, the new height reaches the scroll area a turn of the event loop per level later, and
    // until then everything in the column is squeezed into the old height.
    void layOutNow();

private:
    QVBoxLayout *m_column;
};

} // namespace quillstead
