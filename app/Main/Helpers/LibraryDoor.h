#pragma once

// The card on the Discover tab that opens the starter library: a mosaic of six tiles, the title
// with the library's skill count, a summary and an arrow. The whole card is one button; it lifts a
// point under the pointer.

#include <QAbstractButton>

class QLabel;

namespace quillstead {

class LibraryDoor : public QAbstractButton
{
    Q_OBJECT
public:
    static const QColor &subInk();

    explicit LibraryDoor(int skillCount, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // "<n> skills", plural for every count.
    static QString countText(int skillCount);
    QLabel *countBadge() const { return m_count; }
    QWidget *arrow() const { return m_arrow; }
    QWidget *body() const { return m_body; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovering(bool hovering);
    void place();

    bool m_hovering = false;
    QWidget *m_body;
    QLabel *m_count;
    QWidget *m_arrow;
};

} // namespace quillstead
