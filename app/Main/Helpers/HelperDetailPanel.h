#pragma once

// What a helper row shows when it opens: when the helper is used, what it does, when it runs, its
// trigger phrases and an edit button; each only when there is something to show.

#include "app/Main/Design/GlyphButton.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillstead {

struct HelperDetail
{
    std::optional<QString> whenToUse;
    std::optional<QString> instructions;
    std::optional<QString> schedule;
    QStringList triggers;
    std::function<void()> onEdit;

    // A present, non-empty text (blanks count) or a trigger; the edit action does not.
    bool hasContent() const;
};

class HelperDetailPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxTriggers = 8;

    explicit HelperDetailPanel(HelperDetail detail, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The round button that opens a helper row: a chevron pointing right, or down while open.
class DisclosureChevron : public GlyphButton
{
    Q_OBJECT
public:
    explicit DisclosureChevron(QWidget *parent = nullptr);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

private:
    bool m_expanded = false;
};

} // namespace quillstead
