#pragma once

#include <QAbstractButton>
#include <QColor>

namespace quillstead {

// A square plain button that draws one symbol over an optional rounded fill; the whole square takes
// clicks. Its accessible name is given by the owner.
class GlyphButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        QString symbol;
        qreal symbolSize = 14;
        QColor symbolColour;
        QColor fill = Qt::transparent;
        qreal radius = 0;
        bool operator==(const Look &) const = default;
    };

    GlyphButton(Look look, int side, QWidget *parent = nullptr);

    void setLook(Look look);
    const Look &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace quillstead
