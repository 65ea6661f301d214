/*
 * Sorts a clipboard into local files, an image or an overlong text and hands it to the matching
 * intake callback; the result tells the text view whether it still has to insert anything itself.
 */
#include "app/Main/Composer/ComposerPaste.h"

#include "core/Chat/Composer/PasteClassifier.h"

#include <QMimeData>

namespace quillstead::ComposerPaste {

bool stage(const QMimeData &clipboard, const AttachmentIntake &intake, const QDateTime &now)
{
    switch (PasteClassifier::classify({PasteClassifier::typeIdentifiers(clipboard)})) {
    case PasteClassifier::Classification::fileURLs: {
        QList<QUrl> files;
        for (const QUrl &url : clipboard.urls()) {
            if (url.isLocalFile())
                files.append(url);
        }
        // Without a local file among the URLs nothing is handed over and the text view pastes as
        // usual.
        if (files.isEmpty())
            return false;
        intake.attachFiles(files);
        return true;
    }
    case PasteClassifier::Classification::image:
        for (const auto &[mimeType, extension] : {std::pair{QStringLiteral("image/png"), QStringLiteral("png")},
                                                  std::pair{QStringLiteral("image/tiff"), QStringLiteral("tiff")}}) {
            if (!clipboard.hasFormat(mimeType))
                continue;
            const QByteArray data = clipboard.data(mimeType);
            // A listed format can still deliver no bytes, so the next one gets its turn.
            if (data.isEmpty())
                continue;
            intake.attachImage(data, mimeType, PasteClassifier::pastedImageFilename(extension, now));
            return true;
        }
        return false;
    case PasteClassifier::Classification::text: {
        if (!intake.attachText || !clipboard.hasText())
            break;
        const QString text = clipboard.text();
        // Counted in UTF-16 units before the conversion; a text of exactly the limit stays with
        // the text view.
        if (text.size() <= PasteClassifier::longTextCharacters)
            break;
        intake.attachText(text.toUtf8(), PasteClassifier::pastedTextFilename(now));
        return true;
    }
    }
    return false;
}

} // namespace quillstead::ComposerPaste
