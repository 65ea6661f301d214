#include "platform/ScreenText/TesseractEngine.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <utility>

#ifdef QUILLSTEAD_HAVE_TESSERACT
#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#endif

namespace quillstead {

namespace {

const QString languageFile = QStringLiteral("eng.traineddata");

#ifdef QUILLSTEAD_HAVE_TESSERACT
// Debian's Tesseract parallelises with OpenMP, asking for a fixed number of threads whose idle
// ones spin: on a busy machine a 250 ms recognition took a minute. Dynamic adjustment lets the
// runtime use only the processors the load leaves free. The runtime comes with Tesseract; looked up
// so nothing else links it. Per thread: called on the one that recognises.
void fitThreadsToLoad()
{
    using SetDynamic = void (*)(int);
    static const auto setDynamic = reinterpret_cast<SetDynamic>(dlsym(RTLD_DEFAULT, "omp_set_dynamic"));
    if (setDynamic)
        setDynamic(1);
}
#endif

} // namespace

#ifdef QUILLSTEAD_HAVE_TESSERACT
struct TesseractEngine::Api
{
    tesseract::TessBaseAPI api;
    bool open = false;
    ~Api()
    {
        if (open)
            api.End();
    }
};
#else
struct TesseractEngine::Api
{
    bool open = false;
};
#endif

TesseractEngine::TesseractEngine()
    : m_api(std::make_unique<Api>())
{
}

TesseractEngine::~TesseractEngine() = default;

std::optional<QString> TesseractEngine::languageDataFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(languageFile)).isFile())
            return folder;
    }
    return std::nullopt;
}

QStringList TesseractEngine::defaultLanguageDataFolders()
{
    QStringList folders;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        // Tesseract accepts both the data folder itself and its parent.
        folders << prefix << QDir(prefix).filePath(QStringLiteral("tessdata"));
    }
    folders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
            << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata") << QStringLiteral("/usr/share/tessdata");
    return folders;
}

bool TesseractEngine::isOpen() const
{
    return m_api->open;
}

#ifdef QUILLSTEAD_HAVE_TESSERACT

bool TesseractEngine::open(const QString &folder)
{
    if (m_api->open)
        return true;
    const QByteArray path = QFile::encodeName(folder);
    if (m_api->api.Init(path.constData(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        qCWarning(Log::screenContext, "TesseractEngine: the English model in %s did not load; no text recognition",
                  path.constData());
        return false;
    }
    m_api->api.SetPageSegMode(tesseract::PSM_AUTO);
    m_api->open = true;
    return true;
}

std::optional<std::vector<ScreenTextRules::RecognizedLine>> TesseractEngine::recognize(const QImage &image)
{
    if (!m_api->open || image.isNull())
        return std::nullopt;
    fitThreadsToLoad();
    // 8-bit grey: what the LSTM reads anyway, and a quarter of the bytes to hand over.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    tesseract::TessBaseAPI &api = m_api->api;
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(96);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return std::nullopt;
    }
    std::vector<ScreenTextRules::RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            lines.push_back(
                {QString::fromUtf8(text.get()).trimmed(), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

#else

bool TesseractEngine::open(const QString &)
{
    qCInfo(Log::screenContext, "TesseractEngine: built without Tesseract; no text recognition");
    return false;
}

std::optional<std::vector<ScreenTextRules::RecognizedLine>> TesseractEngine::recognize(const QImage &)
{
    return std::nullopt;
}

#endif

} // namespace quillstead
