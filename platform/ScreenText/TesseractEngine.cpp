/*
 * Reads text lines out of an image with Tesseract, whose functions are reached through a table of
 * pointers filled at run time and shared by the engines of the process. A caller picks a data
 * folder, passes it to open and, once that has succeeded, can call recognize as often as it likes.
 * Each engine owns one Tesseract handle, kept in Api beside the flag that says its model is
 * loaded. Without QUILLSTEAD_HAVE_TESSERACT, open and recognize report failure whatever they are
 * given, and isOpen stays false.
 */
#include "platform/ScreenText/TesseractEngine.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <utility>

#ifdef QUILLSTEAD_HAVE_TESSERACT
#include "core/Services/Libraries/SharedLibrary.h"

#include <tesseract/capi.h>
#endif

namespace quillstead {

namespace {

// Its presence marks a folder as usable; the name has to agree with the "eng" that open passes to
// init.
const QString languageFile = QStringLiteral("eng.traineddata");

#ifdef QUILLSTEAD_HAVE_TESSERACT
// Opened on the first recognition, not linked: Tesseract and the forty libraries it pulls in (OpenMP,
// LAPACK, image codecs, curl) would otherwise be loaded and relocated before the first window.
// Kept open for the life of the process.
struct TesseractLibrary
{
    // decltype takes each signature from Tesseract's header without referring to the function at
    // link time. load looks the names up as strings, so a pointer and its name there must be kept
    // in step by hand.
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPIInit2) init = nullptr;
    decltype(&TessBaseAPIEnd) end = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPISetSourceResolution) setSourceResolution = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    decltype(&TessBaseAPIGetIterator) iterator = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessResultIteratorGetPageIteratorConst) pageIterator = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) text = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessPageIteratorBoundingBox) boundingBox = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    // Debian's Tesseract parallelises with OpenMP, asking for a fixed number of threads whose idle
    // ones spin: on a busy machine a 250 ms recognition took a minute. Dynamic adjustment lets the
    // runtime use only the processors the load leaves free. Optional: the runtime comes with Tesseract.
    void (*setDynamicThreads)(int) = nullptr;

    // Nothing (and logged once) when the library or one of its functions is missing.
    static const TesseractLibrary *get()
    {
        // load runs once, even when engines on several threads get here together. A failure is
        // remembered too, so a library installed later is noticed only after a restart.
        static const std::optional<TesseractLibrary> library = load();
        return library ? &*library : nullptr;
    }

private:
    static std::optional<TesseractLibrary> load()
    {
        const SharedLibrary shared(QUILLSTEAD_TESSERACT_LIBRARY);
        if (!shared.isOpen()) {
            qCWarning(Log::screenContext, "TesseractEngine: %s did not open (%s); no text recognition",
                      QUILLSTEAD_TESSERACT_LIBRARY, SharedLibrary::error());
            return std::nullopt;
        }
        TesseractLibrary library;
        bool complete = true;
        // Carries on after a missing function, so that the log names each one that is absent;
        // complete remembers that the table cannot be used.
        const auto resolve = [&shared, &complete](auto &function, const char *name) {
            if (!shared.resolve(function, name)) {
                qCWarning(Log::screenContext, "TesseractEngine: %s has no %s; no text recognition",
                          QUILLSTEAD_TESSERACT_LIBRARY, name);
                complete = false;
            }
        };
        resolve(library.create, "TessBaseAPICreate");
        resolve(library.destroy, "TessBaseAPIDelete");
        resolve(library.init, "TessBaseAPIInit2");
        resolve(library.end, "TessBaseAPIEnd");
        resolve(library.setPageSegMode, "TessBaseAPISetPageSegMode");
        resolve(library.setImage, "TessBaseAPISetImage");
        resolve(library.setSourceResolution, "TessBaseAPISetSourceResolution");
        resolve(library.recognize, "TessBaseAPIRecognize");
        resolve(library.clear, "TessBaseAPIClear");
        resolve(library.iterator, "TessBaseAPIGetIterator");
        resolve(library.deleteIterator, "TessResultIteratorDelete");
        resolve(library.pageIterator, "TessResultIteratorGetPageIteratorConst");
        resolve(library.text, "TessResultIteratorGetUTF8Text");
        resolve(library.deleteText, "TessDeleteText");
        resolve(library.boundingBox, "TessPageIteratorBoundingBox");
        resolve(library.next, "TessResultIteratorNext");
        if (!complete)
            return std::nullopt;
        // Left out of the completeness test: recognition works without it, and recognize checks
        // the pointer before the call.
        shared.resolve(library.setDynamicThreads, "omp_set_dynamic");
        return library;
    }
};
#endif

} // namespace

#ifdef QUILLSTEAD_HAVE_TESSERACT
// Owns the Tesseract handle. api may be set while open is false, namely after a model failed to
// load; open becomes true only once init has succeeded. library is set before api, so a handle
// implies a usable table.
struct TesseractEngine::Api
{
    const TesseractLibrary *library = nullptr;
    TessBaseAPI *api = nullptr;
    bool open = false;
    ~Api()
    {
        // Without a handle, library may be null as well, so it must not be touched.
        if (!api)
            return;
        // end releases what a successful init loaded; destroy frees the handle itself and
        // therefore comes last.
        if (open)
            library->end(api);
        library->destroy(api);
    }
};
#else
// Gives isOpen a flag to read in a build without Tesseract, where nothing sets it.
struct TesseractEngine::Api
{
    bool open = false;
};
#endif

// Creates no Tesseract handle; that waits for open, so constructing an engine does not load the
// library.
TesseractEngine::TesseractEngine()
    : m_api(std::make_unique<Api>())
{
}

// Defined here because unique_ptr needs the complete Api to delete it, and the header only
// declares that type.
TesseractEngine::~TesseractEngine() = default;

std::optional<QString> TesseractEngine::languageDataFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        // An empty name is skipped because QDir would take it for the current directory. Only the
        // file's existence is tested; whether the model loads shows in open.
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(languageFile)).isFile())
            return folder;
    }
    return std::nullopt;
}

// Lists candidates without checking that they exist. With TESSDATA_PREFIX set to /opt/t the list
// starts with /opt/t and /opt/t/tessdata, ahead of the three system folders.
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

// Once a model is loaded, further calls return true without looking at folder, so an engine cannot
// change models. After a failed init the handle is kept and used again, which lets a caller try
// another folder.
bool TesseractEngine::open(const QString &folder)
{
    if (m_api->open)
        return true;
    if (!m_api->api) {
        m_api->library = TesseractLibrary::get();
        if (!m_api->library)
            return false;
        m_api->api = m_api->library->create();
    }
    const TesseractLibrary &library = *m_api->library;
    // Held in a variable because the pointers taken from it below are valid only while the array
    // lives.
    const QByteArray path = QFile::encodeName(folder);
    if (library.init(m_api->api, path.constData(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        qCWarning(Log::screenContext, "TesseractEngine: the English model in %s did not load; no text recognition",
                  path.constData());
        return false;
    }
    library.setPageSegMode(m_api->api, tesseract::PSM_AUTO);
    m_api->open = true;
    return true;
}

// Hands over the image, runs the recognition and walks the result line by line. An empty list
// means that recognition ran and yielded no lines, unlike nothing, which also covers an engine
// that is not open and a null image.
std::optional<std::vector<ScreenTextRules::RecognizedLine>> TesseractEngine::recognize(const QImage &image)
{
    if (!m_api->open || image.isNull())
        return std::nullopt;
    const TesseractLibrary &library = *m_api->library;
    // Per thread: called on the one that recognises.
    if (library.setDynamicThreads)
        library.setDynamicThreads(1);
    // 8-bit grey: what the LSTM reads anyway, and a quarter of the bytes to hand over.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    TessBaseAPI *api = m_api->api;
    // One byte per pixel. The row length is passed separately because QImage pads its rows: 10
    // grey pixels normally take 12 bytes.
    library.setImage(api, grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Belongs between setImage and recognize: raw pixels carry no resolution of their own.
    library.setSourceResolution(api, 96);
    if (library.recognize(api, nullptr) != 0) {
        // Drops the image and any partial results but keeps the model, so the engine can take
        // another image.
        library.clear(api);
        return std::nullopt;
    }
    std::vector<ScreenTextRules::RecognizedLine> lines;
    const std::unique_ptr<TessResultIterator, decltype(library.deleteIterator)> it(library.iterator(api),
                                                                                   library.deleteIterator);
    if (it) {
        // The iterator already stands on the first line, so reading comes before next. A continue
        // in the body jumps to the loop condition, so a skipped line still moves the iterator on.
        do {
            // Tesseract allocates this string for the caller, and it has to go back through
            // Tesseract's own delete function.
            const std::unique_ptr<char, decltype(library.deleteText)> text(
                library.text(it.get(), tesseract::RIL_TEXTLINE), library.deleteText);
            if (!text)
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!library.boundingBox(library.pageIterator(it.get()), tesseract::RIL_TEXTLINE, &left, &top, &right,
                                     &bottom))
                continue;
            // Tesseract's right and bottom lie just past the box, while QRect's corner points are
            // inside it: left 10 and right 60 become columns 10 to 59, width 50. Trimming removes
            // the line break that ends the text.
            lines.push_back(
                {QString::fromUtf8(text.get()).trimmed(), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
        } while (library.next(it.get(), tesseract::RIL_TEXTLINE));
    }
    library.clear(api);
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
