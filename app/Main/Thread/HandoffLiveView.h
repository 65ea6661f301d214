#pragma once

// The hand-off card's live view: the remote page's latest frame on a dark ground, fitted into an
// area with the remote viewport's proportions, "Connecting to your browser…" until a first frame
// comes, the input surface over all of it and a border that lights up while the surface has the
// keyboard focus.

#include "app/Main/Thread/HandoffInputSurface.h"

#include <QImage>
#include <QWidget>

class QLabel;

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
    QImage m_frame;
    int m_viewportWidth;
    int m_viewportHeight;
    bool m_focused = false;
    QWidget *m_connecting;
    HandoffInputSurface *m_surface;
};

} // namespace quillstead
