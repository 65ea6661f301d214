#pragma once

#include "app/Main/Design/BrandGlyphs.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillstead {

// The square tile that names a provider: its brand colour with a white symbol, brand mark or
// letter. Everything follows from the id, the optional catalogue entry and the size.
class IntegrationBrandBadge : public QWidget
{
    Q_OBJECT

public:
    // What the tile shows; every measure is proportional to the size.
    struct Plan
    {
        QColor background;
        std::optional<BrandGlyph> brand; // a brand mark
        QString symbol;                  // else a symbol when not empty
        QString letter;                  // else this letter (may be empty)
        qreal glyphSize = 0;
        qreal cornerRadius = 0;
    };

    // The built-in ids ("slack", "google", "microsoft", "linear", exactly) ignore the entry.
    static Plan plan(const QString &providerId, const std::optional<IntegrationsCatalog::Entry> &entry, qreal size);

    IntegrationBrandBadge(const QString &providerId, const std::optional<IntegrationsCatalog::Entry> &entry, qreal size,
                          QWidget *parent = nullptr);

    const Plan &currentPlan() const { return m_plan; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Plan m_plan;
    qreal m_size;
    QWidget *m_glyph = nullptr; // parent: this
};

} // namespace quillstead
