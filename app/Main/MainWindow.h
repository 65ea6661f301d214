#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace quillstead {

// The main window ("Ondi"). Its content is the root widget; each showing is the appearance hook
// the application starts its services from. The first showing reports once its first frame is on
// screen, so the services' start does not hold the window back.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 960;
    static constexpr int MinimumHeight = 600;
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 860;

    // How long the first showing waits for its frame (a window mapped under others gets none).
    static constexpr int FirstFrameLimitMs = 500;

    explicit MainWindow(QWidget *parent = nullptr);

    // Shows the window and returns once its first frame is drawn, or after FirstFrameLimitMs,
    // handling no input meanwhile: what is built after it does not hold the frame back.
    void showFirstFrame();
    // Whether the first showing has been reported (contentShown) already.
    bool firstFrameDrawn() const { return m_firstFrame == FirstFrame::drawn; }

Q_SIGNALS:
    // Every time the window's content is shown, not only the first; the first time after its first
    // frame was drawn, or after FirstFrameLimitMs without one.
    void contentShown();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void firstFrameShown();

    enum class FirstFrame { notShown, waiting, drawn };
    FirstFrame m_firstFrame = FirstFrame::notShown;
};

// The diagnostics window ("Diagnostics"), opened by its identifier through the window opener.
class DiagnosticsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 520;
    static constexpr int MinimumHeight = 420;

    using ContentFactory = std::function<QWidget *(QWidget *parent)>;

    explicit DiagnosticsWindow(QWidget *parent = nullptr);
    // Replaces the content (the diagnostics view arrives with its area).
    void setContent(QWidget *content);
    // The content is built when the window is first shown (it rarely is), unless set before.
    void setContentFactory(ContentFactory factory);
    // The window it opens over, on that window's screen.
    void setPlacementAnchor(QWidget *anchor);

    void setVisible(bool visible) override;

private:
    void placeOverAnchor();

    ContentFactory m_factory;
    QPointer<QWidget> m_anchor;
};

} // namespace quillstead
