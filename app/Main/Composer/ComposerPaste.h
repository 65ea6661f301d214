#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QMimeData;

namespace quillstead {

// Where pasted or dropped content goes: the chat view model's attachment staging in the application.
struct AttachmentIntake
{
    std::function<void(QList<QUrl>)> attachFiles;
    std::function<void(QByteArray data, QString mimeType, QString filename)> attachImage;
    // A pasted text too long for the composer, as UTF-8; none leaves every text to the text view.
    std::function<void(QByteArray utf8, QString filename)> attachText = {};
};

// The composer's paste handler: files and images on the clipboard become attachments of the next turn.
namespace ComposerPaste {

// True when the paste was taken as attachments (the text view inserts nothing); false to paste as
// usual. At most one image per paste, PNG preferred over TIFF; every local file of a file paste; a
// text of more than PasteClassifier::longTextCharacters as a text file.
bool stage(const QMimeData &clipboard, const AttachmentIntake &intake,
           const QDateTime &now = QDateTime::currentDateTime());

} // namespace ComposerPaste

} // namespace quillstead
