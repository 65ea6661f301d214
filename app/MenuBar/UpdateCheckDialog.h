#pragma once

#include "core/Services/Updates/UpdateFeed.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace quillstead {

class UpdateDriver;

// The answer to an update check the user asked for, shown in a dialog: nothing is installed here,
// a newer release only offers its download link.
namespace UpdateCheckDialog {

struct Outcome
{
    QString title;
    QString text; // rich text
    bool operator==(const Outcome &) const = default;
};

Outcome updateFound(const UpdateRelease &release);
Outcome noUpdate(const QString &currentVersion);
Outcome failed(const QString &message);

// Starts the check and shows the driver's first answer to a user-initiated check; answers to quiet
// checks are left alone. Returns the dialog through `shown` when a test wants it.
void run(UpdateDriver &driver, const std::function<void()> &startCheck, QWidget *parent,
         std::function<void(QMessageBox *)> shown = {});

} // namespace UpdateCheckDialog

} // namespace quillstead
