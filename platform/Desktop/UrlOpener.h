#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

namespace quillstead {

// The desktop's URL opener (xdg-open), asked without waiting on it; unlike QDesktopServices it tells
// whether the page opened.
namespace UrlOpener {

enum class Outcome {
    opened,
    failed,  // it ended with an error: no browser, no handler ("no method available")
    missing, // there is no opener on this computer
    silent,  // nothing within the time limit; it keeps running and may still show the page
};

// Long enough for a browser that starts cold; an opener that stays with its browser never ends.
inline constexpr std::chrono::milliseconds answerLimit{8000};

QCoro::Task<Outcome> open(QUrl url, std::chrono::milliseconds limit = answerLimit);
// With another opener than xdg-open (tests).
QCoro::Task<Outcome> open(QUrl url, std::chrono::milliseconds limit, QString program);

} // namespace UrlOpener

} // namespace quillstead
