#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

namespace quillstead {

// The sign-in and connection providers' marks, drawn at a size in points.

// The four-colour "G".
class GoogleGLogo : public QWidget
{
    Q_OBJECT

public:
    explicit GoogleGLogo(qreal size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

// Four rounded tiles, size × 0.5 a side, 1 apart: the mark is size + 1 square.
class SlackBrandLogo : public QWidget
{
    Q_OBJECT

public:
    explicit SlackBrandLogo(qreal size, QWidget *parent = nullptr);

    // Top left, top right, bottom left, bottom right.
    static QList<QRectF> tiles(qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

// Four squares of (size − 2) × 0.5, 2 apart, in a size × size frame.
class MicrosoftBrandLogo : public QWidget
{
    Q_OBJECT

public:
    explicit MicrosoftBrandLogo(qreal size, QWidget *parent = nullptr);

    static QList<QRectF> squares(qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

} // namespace quillstead
