#pragma once

#include <QTimer>
#include <QWidget>

namespace quillstead {

// A small indeterminate progress indicator; it turns only while shown.
class ActivitySpinner : public QWidget
{
    Q_OBJECT

public:
    // What it turns on: its tones stand out from that ground.
    enum class Ground { light, dark };
    explicit ActivitySpinner(int diameter, QWidget *parent = nullptr, Ground ground = Ground::light);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
    Ground m_ground;
};

} // namespace quillstead
