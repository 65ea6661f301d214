#pragma once

// Text recognition with Tesseract 5 (LSTM, automatic page segmentation, English). Not thread-safe:
// one thread owns an engine and makes every call on it.

#include "platform/ScreenText/ScreenTextRules.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quillstead {

class TesseractEngine
{
public:
    TesseractEngine();
    ~TesseractEngine();
    TesseractEngine(const TesseractEngine &) = delete;
    TesseractEngine &operator=(const TesseractEngine &) = delete;

    // The first folder of `candidates` holding the English data (eng.traineddata).
    static std::optional<QString> languageDataFolder(const QStringList &candidates);
    // Where Debian and the TESSDATA_PREFIX variable put it, in that order of preference.
    static QStringList defaultLanguageDataFolders();

    // Loads the English model from `folder`; false (and logged) when it cannot.
    bool open(const QString &folder);
    bool isOpen() const;
    // The image's text lines with their boxes, in the engine's order; nothing when recognition failed.
    std::optional<std::vector<ScreenTextRules::RecognizedLine>> recognize(const QImage &image);

private:
    struct Api;
    std::unique_ptr<Api> m_api;
};

} // namespace quillstead
