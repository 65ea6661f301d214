#pragma once

#include <QWidget>

namespace quillstead {

// The voice panel's window: a frameless tool window that stays on top on every workspace, keeps out
// of the taskbar and the window cycle, and never takes the focus or activates the application, so
// the application the user speaks or dictates into keeps the keyboard. Translucent: the cards draw
// their own rounded glass. Built only by the HUD controller.
class HudPanel : public QWidget
{
    Q_OBJECT
public:
    explicit HudPanel(QWidget *parent = nullptr);

    // Clicks reach the panel only while it shows something.
    void setClickThrough(bool through);
    bool isClickThrough() const { return m_clickThrough; }

    // Changes the height and keeps the bottom edge where it is, so a growing card grows upwards.
    void setHeightKeepingBottom(int height);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_clickThrough = true;
};

} // namespace quillstead
