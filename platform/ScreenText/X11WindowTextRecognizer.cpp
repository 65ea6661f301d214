// X11's headers define macros that clash with Qt's: every Qt and project header comes first.
#include "platform/ScreenText/X11WindowTextRecognizer.h"

#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/ThreadName.h"
#include "platform/ScreenText/ScreenTextRules.h"
#include "platform/ScreenText/TesseractEngine.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSysInfo>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/X11WindowProperties.h"
#include "platform/Input/X11ErrorCapture.h"
#endif

namespace quillstead {

// Reads the text of another application's window: a request picks a top-level window by process id
// and title, grabs its pixels, converts them to a QImage and passes them to the OCR engine. This
// work runs on one worker thread fed by a job queue, while recognizeWindow() awaits a Completion
// that the job fulfils. Once open() has started the thread, only that thread uses the X connection
// and the engine, until the destructor has joined it; the mutex guards just the queue and the
// stopping flag. A build without X11 compiles the second half instead, which answers each request
// with nothing.
std::unique_ptr<WindowTextRecognizer> WindowTextRecognizer::create()
{
    // Started on first use: the first window need not wait for a display connection and a thread.
    return std::make_unique<X11WindowTextRecognizer>();
}

#ifdef QUILLSTEAD_HAVE_X11

namespace {

// The left shift that brings a mask's lowest set bit to bit 0, and the mask's width.
void maskLayout(unsigned long mask, int &shift, int &bits)
{
    shift = 0;
    bits = 0;
    // With no set bit the first loop would never end. The 0 bits left here make channel() return
    // 0.
    if (mask == 0)
        return;
    // For the green mask 0x07e0 of a 16-bit visual this loop counts a shift of 5 and the next one
    // 6 bits.
    while (!(mask & 1UL)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1UL) {
        mask >>= 1;
        ++bits;
    }
}

// Scales a colour field to 0..255 by its own maximum, so full intensity is 255 at any width: a
// 5-bit 31 gives 31 * 255 / 31 = 255, and 16 gives 4080 / 31 = 131.
int channel(unsigned long pixel, int shift, int bits)
{
    // A width of 0 would make the divisor below (1 << 0) - 1 = 0.
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel >> shift) & ((1UL << bits) - 1);
    return int(value * 255 / ((1UL << bits) - 1));
}

QImage toImage(XImage *image)
{
    const int width = image->width;
    const int height = image->height;
    const bool littleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    // Pixels already laid out as Format_RGB32 in the host's byte order can be taken over whole,
    // without a call per pixel.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && (image->byte_order == LSBFirst) == littleEndianHost) {
        // This QImage constructor only wraps the X buffer. copy() gives the result its own pixels,
        // which capture() relies on when it destroys the XImage right after.
        return QImage(reinterpret_cast<const uchar *>(image->data), width, height, image->bytes_per_line,
                      QImage::Format_RGB32)
            .copy();
    }
    // Any other true-colour layout (16-bit visuals, the other byte order): pixel by pixel.
    int redShift = 0, redBits = 0, greenShift = 0, greenBits = 0, blueShift = 0, blueBits = 0;
    maskLayout(image->red_mask, redShift, redBits);
    maskLayout(image->green_mask, greenShift, greenBits);
    maskLayout(image->blue_mask, blueShift, blueBits);
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // XGetPixel deals with byte order and pixel size, so only the masks remain to be
            // applied.
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = qRgb(channel(pixel, redShift, redBits), channel(pixel, greenShift, greenBits),
                          channel(pixel, blueShift, blueBits));
        }
    }
    return out;
}

} // namespace

struct X11WindowTextRecognizer::Worker
{
    Display *display = nullptr;
    Window root = 0;
    X11WindowProperties::Atoms atoms;
    Atom clientList = 0;
    QString languageFolder;
    TesseractEngine engine;
    bool engineFailed = false;

    std::mutex mutex;
    std::condition_variable wake;
    // Each job is told whether it runs (true) or is dropped at shutdown (false).
    std::deque<std::function<void(bool)>> jobs;
    bool stopping = false;
    std::thread thread;

    // The order matters: the thread is told to stop and joined first, then the jobs left in the
    // queue are called with false so that their coroutines resume, and the connection closes last,
    // when nothing uses it.
    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // Not joinable when open() failed before it started the thread.
        if (thread.joinable())
            thread.join();
        for (std::function<void(bool)> &job : jobs)
            job(false);
        if (display) {
            X11ErrorCapture::instance().remove(display);
            XCloseDisplay(display);
        }
    }

    bool open()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        // Registered before any window is queried: windows can vanish between two calls, and
        // Xlib's default error handler ends the process on the resulting error.
        X11ErrorCapture::instance().add(display);
        root = DefaultRootWindow(display);
        atoms = X11WindowProperties::Atoms::intern(display);
        clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
        // Started last, because run() may use the fields set above as soon as the thread exists.
        thread = std::thread([this] { run(); });
        return true;
    }

    void run()
    {
        nameCurrentThread("screen-text", Log::screenContext);
        for (;;) {
            std::function<void(bool)> job;
            {
                std::unique_lock lock(mutex);
                // The predicate covers spurious wake-ups and jobs posted while the thread was
                // busy. Stopping wins over queued jobs, which are left for the destructor to
                // answer.
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping)
                    return;
                // Taken out under the lock but run after it is released, so post() does not block
                // for the length of a recognition.
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job(true);
        }
    }

    void post(std::function<void(bool)> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    // The managed top-level windows (_NET_CLIENT_LIST); without a window manager, the root's children.
    std::vector<Window> topLevels()
    {
        std::vector<Window> windows;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        // The length is in 32-bit units, so at most 65536 window ids are read.
        if (XGetWindowProperty(display, root, clientList, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after,
                               &data)
                == Success
            && type == XA_WINDOW && format == 32) {
            // Xlib returns format-32 items as longs, 8 bytes each on 64-bit Linux, so they must
            // not be read as 32-bit integers.
            const auto *ids = reinterpret_cast<const unsigned long *>(data);
            windows.assign(ids, ids + count);
        }
        // Freed outside the check above, since Xlib can allocate a buffer for a property of
        // another type or without items.
        if (data)
            XFree(data);
        if (!windows.empty())
            return windows;
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned int childCount = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount) && children)
            windows.assign(children, children + childCount);
        if (children)
            XFree(children);
        return windows;
    }

    std::vector<ScreenTextRules::WindowCandidate> candidates()
    {
        std::vector<ScreenTextRules::WindowCandidate> found;
        for (const Window window : topLevels()) {
            XWindowAttributes attributes{};
            // Override-redirect windows, such as menus and tooltips, bypass the window manager.
            // They turn up when the list comes from the root's children.
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.override_redirect) {
                // Collects the error of the failed query here, so that it does not count against
                // the next window.
                X11ErrorCapture::instance().take(display);
                continue;
            }
            int x = 0, y = 0;
            Window child = 0;
            // The x and y in the attributes are relative to the parent, which may be a window
            // manager's frame; the translation gives the position on the root, as capture() needs
            // it.
            XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
            ScreenTextRules::WindowCandidate candidate;
            candidate.window = window;
            candidate.pid = X11WindowProperties::pid(display, window, atoms);
            candidate.title = X11WindowProperties::title(display, window, atoms);
            candidate.frame = QRect(x, y, attributes.width, attributes.height);
            candidate.viewable = attributes.map_state == IsViewable;
            // A window gone while being asked about is left out.
            if (X11ErrorCapture::instance().take(display) == 0)
                found.push_back(candidate);
        }
        return found;
    }

    // The part of the window on screen: XGetImage refuses a rectangle reaching off it.
    std::optional<QImage> capture(const ScreenTextRules::WindowCandidate &window)
    {
        XWindowAttributes rootAttributes{};
        XGetWindowAttributes(display, root, &rootAttributes);
        const QRect visible = window.frame.intersected(QRect(0, 0, rootAttributes.width, rootAttributes.height));
        if (visible.isEmpty())
            return std::nullopt;
        // XGetImage takes coordinates inside the window. A window 800 wide at x = -100 on a 1920
        // wide screen is visible from 0 to 699, so local x is 0 - (-100) = 100 and the width 700.
        const QPoint local = visible.topLeft() - window.frame.topLeft();
        XImage *image = XGetImage(display, Window(window.window), local.x(), local.y(), unsigned(visible.width()),
                                  unsigned(visible.height()), AllPlanes, ZPixmap);
        // The window may have closed or been unmapped since candidates() ran. The null image
        // already reports that, so the error is only cleared.
        X11ErrorCapture::instance().take(display);
        if (!image)
            return std::nullopt;
        QImage converted = toImage(image);
        XDestroyImage(image);
        return converted;
    }

    // Opens the engine on the first capture that needs it. A failure is remembered, so later reads
    // fail at once instead of loading the data again.
    bool ensureEngine()
    {
        if (engine.isOpen())
            return true;
        if (engineFailed)
            return false;
        engineFailed = !engine.open(languageFolder);
        return !engineFailed;
    }

    std::optional<QStringList> read(qint64 pid, const std::optional<QString> &title)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        const std::optional<ScreenTextRules::WindowCandidate> window
            = ScreenTextRules::chooseWindow(candidates(), pid, title);
        if (!window) {
            qCInfo(Log::screenContext, "screen-context OCR: no window of the application to capture");
            return std::nullopt;
        }
        const std::optional<QImage> captured = capture(*window);
        if (!captured) {
            qCWarning(Log::screenContext, "screen-context OCR failed: CaptureError");
            return std::nullopt;
        }
        if (!ensureEngine()) {
            qCWarning(Log::screenContext, "screen-context OCR failed: EngineError");
            return std::nullopt;
        }
        const QImage scaled = captured->scaled(ScreenTextRules::captureSize(captured->size()), Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
        std::optional<std::vector<ScreenTextRules::RecognizedLine>> lines = engine.recognize(scaled);
        if (!lines) {
            qCWarning(Log::screenContext, "screen-context OCR failed: RecognitionError");
            return std::nullopt;
        }
        // Counted before the move below, so the log gives the lines the engine recognised,
        // whatever orderedLines() makes of them.
        const qsizetype count = qsizetype(lines->size());
        QStringList ordered = ScreenTextRules::orderedLines(std::move(*lines), scaled.height());
        qCInfo(Log::screenContext, "screen-context OCR: %lld lines from a %dx%d capture in %lld ms", qlonglong(count),
               scaled.width(), scaled.height(), qlonglong(elapsed.elapsed()));
        return ordered;
    }
};

X11WindowTextRecognizer::X11WindowTextRecognizer() = default;
// Defined here, where Worker is complete, because unique_ptr needs the full type to delete it.
X11WindowTextRecognizer::~X11WindowTextRecognizer() = default;

// m_started is set whatever the outcome, so isAvailable() tries only once. A direct call after a
// failure does try again.
bool X11WindowTextRecognizer::start()
{
    m_started = true;
    if (m_worker)
        return true;
    const std::optional<QString> folder
        = TesseractEngine::languageDataFolder(TesseractEngine::defaultLanguageDataFolders());
    if (!folder) {
        qCInfo(Log::screenContext,
               "screen-context: no English text-recognition data (Debian: tesseract-ocr-eng); no OCR of windows");
        return false;
    }
    auto worker = std::make_unique<Worker>();
    // Must be set before open(), which starts the thread that reads it.
    worker->languageFolder = *folder;
    if (!worker->open()) {
        qCInfo(Log::screenContext, "screen-context: no X11 display; no OCR of windows");
        return false;
    }
    // Stored only after open() succeeded, so a non-null m_worker means a running thread.
    m_worker = std::move(worker);
    return true;
}

bool X11WindowTextRecognizer::isAvailable() const
{
    if (!m_started)
        const_cast<X11WindowTextRecognizer *>(this)->start();
    return m_worker != nullptr;
}

QCoro::Task<std::optional<QStringList>> X11WindowTextRecognizer::recognizeWindow(qint64 pid,
                                                                                 std::optional<QString> title)
{
    if (!isAvailable())
        co_return std::nullopt;
    // The job carries a copy, so complete() on the worker's thread and wait() here rely on copies
    // sharing one state.
    const Completion<std::optional<QStringList>> done;
    // The job holds the worker by address: it runs on the worker's thread, which the worker joins
    // before it goes, and a job still queued then is answered with nothing.
    Worker *worker = m_worker.get();
    worker->post(
        [done, worker, pid, title](bool runs) { done.complete(runs ? worker->read(pid, title) : std::nullopt); });
    // No member is touched after this point: a dropped job is completed from ~Worker(), when the
    // recognizer is already being destroyed.
    std::optional<QStringList> lines = co_await done.wait();
    co_return lines;
}

#else

// Empty, but it gives the header's unique_ptr a complete type to destroy.
struct X11WindowTextRecognizer::Worker
{
};

X11WindowTextRecognizer::X11WindowTextRecognizer() = default;
X11WindowTextRecognizer::~X11WindowTextRecognizer() = default;

// isAvailable() below does not call this, so the log line appears only on a direct start().
bool X11WindowTextRecognizer::start()
{
    m_started = true;
    qCInfo(Log::screenContext, "screen-context: built without X11; no OCR of windows");
    return false;
}

bool X11WindowTextRecognizer::isAvailable() const
{
    return false;
}

QCoro::Task<std::optional<QStringList>> X11WindowTextRecognizer::recognizeWindow(qint64, std::optional<QString>)
{
    co_return std::nullopt;
}

#endif

} // namespace quillstead
