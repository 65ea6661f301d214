#pragma once

// The card of an on-call helper (a saved skill the user asks for by hand): its tile, name and
// description, an optional menu (edit, delete), the hint to hold the assistant key, and a chevron
// that opens its details.

#include "app/Main/Helpers/HelperDetailPanel.h"
#include "ui/DesignTokens.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillstead {

class OnCallRow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        AgentTile tile = AgentTile::cos;
        QString systemImage;
        QString name;
        QString desc;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        std::optional<HelperDetail> detail;
    };

    static constexpr int detailMs = 180;

    explicit OnCallRow(Content content, QWidget *parent = nullptr);

    // The details fade and unfold over 0.18 s ease-in-out (the screen's motion setting); else at once.
    void setAnimated(bool animated) { m_animate = animated; }
    // The assistant key's label ("Right ⌥"); the pill shows its key cap.
    void setAssistantKeyLabel(const QString &label);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Null without an edit or delete action.
    QToolButton *menuButton() const { return m_menu; }
    // Null when there are no details to open.
    DisclosureChevron *chevron() const { return m_chevron; }

private:
    Content m_content;
    bool m_expanded = false;
    bool m_animate = false;
    QLabel *m_desc;
    QLabel *m_keycap;
    QToolButton *m_menu = nullptr;
    DisclosureChevron *m_chevron = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_column;
};

// The "more" menu of a helper row: an ellipsis on a circle whose menu holds the given entries in
// order; the entry named "Delete" is marked destructive for screen readers.
QToolButton *helperMenuButton(const QList<std::pair<QString, std::function<void()>>> &entries, qreal side,
                              const QColor &symbolColour, const QColor &fill, QWidget *parent);

// Fills `card` with a white rounded card of radius 16, an outline and a faint shadow.
void paintHelperCard(QWidget *card, const QColor &outline);

} // namespace quillstead
