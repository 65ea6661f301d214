#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quillstead {

// The wrap rule of FlowLayout as pure functions, so measuring and placing always agree.
namespace FlowLayoutMath {

// Without a proposed width everything stands on one line and the width counts one spacing after each
// item; with one, the width is the proposal however narrow the content.
QSizeF measure(const QList<QSizeF> &sizes, qreal spacing, qreal lineSpacing, std::optional<qreal> proposedWidth);

// Top-left aligned lines filled left to right; an item wider than the bounds stands alone at its own size.
QList<QRectF> place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal lineSpacing);

} // namespace FlowLayoutMath

// Lays its items out at their size hints in wrapping lines.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, qreal spacing = 6, qreal lineSpacing = 4);
    ~FlowLayout() override;

    qreal itemSpacing() const { return m_spacing; }
    qreal lineSpacing() const { return m_lineSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> itemSizes() const;

    QList<QLayoutItem *> m_items;
    qreal m_spacing;
    qreal m_lineSpacing;
};

} // namespace quillstead
