#pragma once

// The pure choices around reading a window by text recognition: which window of the application,
// how large its capture is, and in which order the recognised lines are read. Any thread.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillstead::ScreenTextRules {

// A top-level window as the display lists it.
struct WindowCandidate
{
    quint64 window = 0;
    std::optional<qint64> pid;
    std::optional<QString> title;
    QRect frame; // in screen pixels
    bool viewable = false;
};

// Among the viewable windows of `pid` wider and taller than 50: the one titled exactly `title`,
// else the largest (the earlier one on a tie). Nothing when none fits.
std::optional<WindowCandidate> chooseWindow(const std::vector<WindowCandidate> &windows, qint64 pid,
                                            const std::optional<QString> &title);

// The scale of a window's capture: the image is at most 1600 pixels wide, at most twice the window.
double captureScale(int windowWidth);
// The capture's size in whole pixels.
QSize captureSize(QSize window);

// A line the engine recognised, with its box in image pixels (y grows downwards).
struct RecognizedLine
{
    QString text;
    QRect box;
};

// Lines from the top down; two whose tops lie within 1% of the image's height read left to right.
// Stable: lines the rule cannot tell apart keep the engine's order.
QStringList orderedLines(std::vector<RecognizedLine> lines, int imageHeight);

} // namespace quillstead::ScreenTextRules
