#pragma once

#include <QMainWindow>

namespace quillstead {

// The main window: panes arrive with their areas. Closing it leaves the process running
// only once the tray item exists; until then closing it quits.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 960;
    static constexpr int MinimumHeight = 600;
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 860;

    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace quillstead
