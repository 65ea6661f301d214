#pragma once

// The hand-off card's live view: the remote page's latest frame on a dark ground, fitted into an
// area with the remote viewport's proportions, "Connecting to your browser…" until a first frame
// comes, the input surface over all of it and a border that lights up while the surface has the
// keyboard focus.

#include "app/Main/Thread/Cards/HandoffInputSurface.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;

namespace quillstead {

class HandoffLiveView final : public QWidget
{
    Q_OBJECT

public:
    HandoffLiveView(HandoffInputSurface::Handlers handlers, bool autoFocus, int resignToken, QWidget *parent = nullptr);

    void setFrame(const QImage &frame);
    void setViewport(int width, int height);
    void setInputFocused(bool focused);
    void setResignToken(int token) { m_surface->setResignToken(token); }

    HandoffInputSurface *surface() const { return m_surface; }
    bool hasFrame() const { return !m_frame.isNull(); }
    bool isInputFocused() const { return m_focused; }
    // viewportWidth / max(viewportHeight, 1).
    double aspectRatio() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The border as the view would stroke it, drawn once per look into an image of the shown area
    // in device pixels, and what it was drawn for.
    struct Edge
    {
        QImage image;
        QSize size;
        QRgb colour = 0;
        qreal line = 0;
        qreal scale = 0;
    };

    // `scale`: the device's, where the shown area starts on a device pixel (none elsewhere).
    void paintEdge(QPainter &painter, const QRect &shown, std::optional<qreal> scale);

    QImage m_frame;
    Edge m_edge;
    int m_viewportWidth;
    int m_viewportHeight;
    bool m_focused = false;
    QWidget *m_connecting;
    HandoffInputSurface *m_surface;
};

} // namespace quillstead
