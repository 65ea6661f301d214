/*
 * Picks the window to read, sizes its capture and puts the recognised lines into reading order.
 * The functions keep no state and share only the constants below, so a result depends on the
 * arguments alone.
 */
#include "platform/ScreenText/ScreenTextRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace quillstead::ScreenTextRules {

namespace {

constexpr int minimumSide = 50;
constexpr double maxCaptureWidth = 1600.0;
constexpr double maxScale = 2.0;
constexpr double sameRowFraction = 0.01;

} // namespace

std::optional<WindowCandidate> chooseWindow(const std::vector<WindowCandidate> &windows, qint64 pid,
                                            const std::optional<QString> &title)
{
    std::optional<WindowCandidate> largest;
    qint64 largestArea = -1;
    for (const WindowCandidate &window : windows) {
        if (!window.viewable || window.pid != pid || window.frame.width() <= minimumSide
            || window.frame.height() <= minimumSide)
            continue;
        // An exact title ends the search at once, even after a larger window was seen; a candidate
        // without a title cannot match.
        if (title && window.title == title)
            return window;
        // Widened before multiplying, so the product cannot overflow an int.
        const qint64 area = qint64(window.frame.width()) * window.frame.height();
        if (area > largestArea) {
            largestArea = area;
            largest = window;
        }
    }
    return largest;
}

double captureScale(int windowWidth)
{
    if (windowWidth <= 1)
        return maxScale;
    // A window 3200 wide gets 0.5, one 1000 wide 1.6, and one 640 wide is held at 2 instead of
    // 2.5.
    return std::min(maxCaptureWidth / windowWidth, maxScale);
}

QSize captureSize(QSize window)
{
    const double scale = captureScale(window.width());
    // The width alone sets the scale, so height has no cap of its own: 800 × 1200 becomes 1600 ×
    // 2400.
    return QSize(int(std::floor(window.width() * scale)), int(std::floor(window.height() * scale)));
}

QStringList orderedLines(std::vector<RecognizedLine> lines, int imageHeight)
{
    // An image 800 high gives 8 pixels: tops at 100 and 107 share a row, 100 and 109 do not.
    const double sameRow = sameRowFraction * std::max(imageHeight, 1);
    const auto before = [sameRow](const RecognizedLine &a, const RecognizedLine &b) {
        if (std::abs(a.box.top() - b.box.top()) > sameRow)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    };
    // Insertion sort: the rule is not transitive (row tolerance), and this keeps the outcome defined
    // and stable for any boxes; a window holds a few hundred lines at most.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(lines[j], lines[j - 1]); --j)
            std::swap(lines[j], lines[j - 1]);
    }
    QStringList texts;
    texts.reserve(qsizetype(lines.size()));
    for (RecognizedLine &line : lines)
        texts.append(std::move(line.text));
    return texts;
}

} // namespace quillstead::ScreenTextRules
