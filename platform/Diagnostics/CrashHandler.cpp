/*
 * Writes a crash report from inside a fatal-signal handler, and in a later process adds function
 * names to its frames. install() fills fixed global buffers, prepares the unwinder and then
 * registers onFatalSignal(). On a fatal signal control passes through openReport(), writeReport()
 * and a rename, after which dieBySignal() ends the process by the same signal. A report is two
 * lines of JSON, header and body, whose frames are offsets from an image's base. symbolicate()
 * adds those offsets to the bases the same images have in its own process, so it needs a matching
 * version and build.
 */
#include "platform/Diagnostics/CrashHandler.h"

#include "core/Services/Config/AppPaths.h"

#include "platform/Diagnostics/StackSampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

namespace quillstead {

namespace {

// Everything the handler touches is here, sized up front: it allocates nothing and takes no lock.

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr int kScratch = 512;
constexpr int kMaxMappings = 8192;
constexpr int kMaxImages = 2048;
constexpr std::size_t kMapsCapacity = 2u << 20;
constexpr std::size_t kAltStackSize = 256 * 1024;

struct Mapping
{
    std::uint64_t start;
    std::uint64_t end;
    int image;
};

struct Image
{
    std::uint64_t base;
    const char *path; // inside g_maps
    // The path ends at a newline in g_maps, not at a NUL, so it can only be read together with
    // this length.
    int pathLength;
};

char g_dir[4096];
char g_version[256];
char g_build[256];
// Set by the first fatal signal and not reset, so a process writes at most one report.
std::atomic<bool> g_entered{false};
std::uint64_t g_frames[kMaxFrames];
void *g_scratch[kScratch];
// Must stay unchanged until the report is written, because g_images points into it instead of
// holding copies.
char g_maps[kMapsCapacity];
Mapping g_mappings[kMaxMappings];
Image g_images[kMaxImages];
// After the longest g_dir a name adds at most 36 characters: 12 for "/Quillstead-", 17 for the
// time, 3 for "-99" and 4 for ".ips". With ".part" it is 41, so neither path is cut.
char g_path[4096 + 64];
char g_partPath[4096 + 80];

// ---- Async-signal-safe formatting ----------------------------------------------------------------

// A number written out, at least `minDigits` long, NUL-terminated.
struct Digits
{
    // A 64-bit value takes at most 20 decimal or 16 hex digits, which leaves room for the NUL.
    char text[24];

    Digits(std::uint64_t value, int base, int minDigits)
    {
        char reversed[sizeof text - 1];
        int n = 0;
        // Digits come out lowest first and are turned round below. With base 10 and minDigits 2,
        // the value 7 gives "70" here and "07" in text; zero with minDigits 1 still gives "0".
        while ((value != 0 || n < minDigits) && n < int(sizeof reversed)) {
            reversed[n++] = "0123456789abcdef"[value % std::uint64_t(base)];
            value /= std::uint64_t(base);
        }
        for (int i = 0; i < n; ++i)
            text[i] = reversed[n - 1 - i];
        text[n] = '\0';
    }
};

// Buffered output to a descriptor it does not own: the caller closes fd, and must do so after this
// object is gone, since the destructor may still write.
class Out
{
public:
    explicit Out(int fd)
        : m_fd(fd)
    {
    }
    ~Out() { flush(); }

    void raw(const char *text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            if (m_used == sizeof m_buffer)
                flush();
            m_buffer[m_used++] = text[i];
        }
    }
    void text(const char *text) { raw(text, std::strlen(text)); }
    void number(std::uint64_t value, int base = 10, int minDigits = 1) { text(Digits(value, base, minDigits).text); }
    // A JSON string, quotes included.
    void string(const char *text, std::size_t length)
    {
        raw("\"", 1);
        for (std::size_t i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '"' || c == '\\') {
                raw("\\", 1);
                raw(&text[i], 1);
            } else if (c < 0x20) {
                raw("\\u00", 4);
                number(c, 16, 2);
            } else {
                raw(&text[i], 1);
            }
        }
        raw("\"", 1);
    }
    void string(const char *text) { string(text, std::strlen(text)); }
    bool failed() const { return m_failed; }

    void flush()
    {
        std::size_t done = 0;
        while (done < m_used && !m_failed) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            // A signal that interrupts the write before any byte went out is no failure; a short
            // write just moves done forward.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_failed = true;
            else
                done += std::size_t(n);
        }
        // Emptied after a failure too, so raw() keeps finding room. Later output is then dropped,
        // and failed() stays true.
        m_used = 0;
    }

private:
    int m_fd;
    char m_buffer[4096];
    std::size_t m_used = 0;
    bool m_failed = false;
};

// Appends into a fixed buffer, always NUL-terminated.
struct Text
{
    char *buffer;
    std::size_t capacity;
    std::size_t used = 0;

    void add(const char *text)
    {
        // One byte is kept back for the NUL; text that does not fit is cut. The capacity must be
        // at least 1.
        while (*text && used + 1 < capacity)
            buffer[used++] = *text++;
        buffer[used] = '\0';
    }
    void number(std::uint64_t value, int minDigits) { add(Digits(value, 10, minDigits).text); }
};

struct CivilTime
{
    std::uint64_t year, month, day, hour, minute, second, centis;
};

// UTC from the epoch without gmtime, which may take the time zone lock.
CivilTime civilNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec;
    std::int64_t days = seconds / 86400;
    const std::int64_t rest = seconds % 86400;
    // Days to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
    days += 719468;
    // An era is 400 years, or 146097 days, counted from 1 March of year 0. For 2000-03-01 the
    // shifted day is 11017 + 719468 = 730485, which is era 5, day 0. The subtraction for negative
    // days makes the division round down.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, so the leap day is the last day of a year. For 2000-02-29,
    // dayOfYear is 365 and mp is 11, which gives day 29 and month 2; January and February then
    // belong to the next calendar year, hence the 1 added below.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {std::uint64_t(year),
            std::uint64_t(month),
            std::uint64_t(day),
            std::uint64_t(rest / 3600),
            std::uint64_t(rest % 3600 / 60),
            std::uint64_t(rest % 60),
            std::uint64_t(now.tv_nsec / 10'000'000)};
}

// "2026-12-16 09:45:42.07" in a report, "2026-12-16-094542" in a file name.
void addTime(Text &text, const CivilTime &t, bool forFileName)
{
    const std::uint64_t fields[] = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.centis};
    static const char *const reportSeparators[] = {"", "-", "-", " ", ":", ":", "."};
    static const char *const fileSeparators[] = {"", "-", "-", "-", "", ""};
    // The file name leaves out the hundredths. fileSeparators has just six entries, so the count
    // must not exceed them.
    const int count = forFileName ? 6 : 7;
    for (int i = 0; i < count; ++i) {
        text.add(forFileName ? fileSeparators[i] : reportSeparators[i]);
        text.number(fields[i], i == 0 ? 4 : 2);
    }
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIGNAL";
    }
}

// strsignal() is not async-signal-safe, so the wording comes from string literals.
const char *signalDescription(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "Segmentation fault";
    case SIGBUS:
        return "Bus error";
    case SIGILL:
        return "Illegal instruction";
    case SIGFPE:
        return "Floating point exception";
    case SIGABRT:
        return "Aborted";
    default:
        return "Signal";
    }
}

// ---- Loaded images, from /proc/self/maps ---------------------------------------------------------

std::uint64_t parseHex(const char *&p, const char *end)
{
    std::uint64_t value = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + std::uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + std::uint64_t(c - 'a' + 10);
        else
            break;
    }
    return value;
}

// Leaves the rest of the current field and the blanks behind it, so p ends at the next field or at
// the end of the line.
const char *skipField(const char *p, const char *end)
{
    while (p < end && *p != ' ' && *p != '\n')
        ++p;
    while (p < end && *p == ' ')
        ++p;
    return p;
}

// Fills g_mappings and g_images; an image's base is its lowest mapping, as the loader reports it.
int readMappings(int &imageCount)
{
    imageCount = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t used = 0;
    // The kernel hands this file out in pieces, so one read would give only the first part of the
    // list.
    while (used < kMapsCapacity) {
        const ssize_t n = ::read(fd, g_maps + used, kMapsCapacity - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += std::size_t(n);
    }
    ::close(fd);

    int count = 0;
    const char *p = g_maps;
    const char *end = g_maps + used;
    while (p < end && count < kMaxMappings) {
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        if (lineEnd == end)
            break; // a line cut by the buffer's end
        const std::uint64_t start = parseHex(p, lineEnd);
        ++p; // '-'
        const std::uint64_t stop = parseHex(p, lineEnd);
        p = skipField(p, lineEnd); // to permissions
        p = skipField(p, lineEnd); // offset
        p = skipField(p, lineEnd); // device
        p = skipField(p, lineEnd); // inode
        p = skipField(p, lineEnd); // path
        // Only mappings of files count. Anonymous memory has no path, and names such as [stack] do
        // not begin with a slash. The path runs to the end of the line and may contain blanks.
        if (p < lineEnd && *p == '/') {
            const int length = int(lineEnd - p);
            int image = -1;
            // A file is usually mapped in several pieces. Pieces at 0x1000 and 0x3000 make one
            // image with base 0x1000 and two entries in g_mappings.
            for (int i = 0; i < imageCount; ++i) {
                if (g_images[i].pathLength == length && std::memcmp(g_images[i].path, p, std::size_t(length)) == 0) {
                    image = i;
                    break;
                }
            }
            if (image < 0 && imageCount < kMaxImages) {
                image = imageCount++;
                g_images[image] = {start, p, length};
            }
            // With the image table full, a new file's mappings are left out, and frames inside
            // them are reported without an image.
            if (image >= 0) {
                if (start < g_images[image].base)
                    g_images[image].base = start;
                g_mappings[count++] = {start, stop, image};
            }
        }
        p = lineEnd + 1;
    }
    return count;
}

// Ranges exclude their end, so an address where two mappings meet belongs to the second. Gives -1
// for code outside the recorded files, such as generated code.
int imageOf(std::uint64_t address, int mappingCount)
{
    for (int i = 0; i < mappingCount; ++i) {
        if (address >= g_mappings[i].start && address < g_mappings[i].end)
            return g_mappings[i].image;
    }
    return -1;
}

// ---- The report ------------------------------------------------------------------------------------

void writeReport(Out &out, int signal, const siginfo_t *info, void *context)
{
    const int frameCount = StackSampler::walkInterrupted(context, g_frames, kMaxFrames, g_scratch, kScratch);
    int imageCount = 0;
    const int mappingCount = readMappings(imageCount);
    const CivilTime t = civilNow();

    out.text("{\"app_name\":\"Quillstead\",\"app_version\":");
    out.string(g_version);
    out.text(",\"build_version\":");
    out.string(g_build);
    out.text(",\"bug_type\":\"309\",\"timestamp\":\"");
    char stamp[48];
    Text stampText{stamp, sizeof stamp};
    addTime(stampText, t, false);
    out.text(stamp);
    out.text(" +0000\"}\n");

    out.text("{\"procName\":\"Quillstead\",\"pid\":");
    out.number(std::uint64_t(getpid()));
    out.text(",\"exception\":{\"type\":\"");
    out.text(signalName(signal));
    out.text("\",\"signal\":\"");
    out.text(signalName(signal));
    out.text("\"");
    // abort() sends its signal to itself, so si_addr holds no fault address. For the others it is
    // padded to 16 hex digits.
    if (signal != SIGABRT && info) {
        out.text(",\"subtype\":\"at 0x");
        out.number(reinterpret_cast<std::uint64_t>(info->si_addr), 16, 16);
        out.text("\"");
    }
    out.text("},\"termination\":{\"indicator\":\"");
    out.text(signalDescription(signal));
    out.text(": ");
    out.number(std::uint64_t(signal));
    // Only the thread that took the signal is written, so faultingThread is index 0 of a list of
    // one.
    out.text("\",\"namespace\":\"SIGNAL\"},\"faultingThread\":0,\"threads\":[{\"triggered\":true,\"id\":");
    out.number(std::uint64_t(syscall(SYS_gettid)));
    out.text(",\"frames\":[");
    for (int i = 0; i < frameCount; ++i) {
        // A return address may be the first byte after its call's function: look up the call itself.
        const std::uint64_t address = g_frames[i];
        const int image = imageOf(i == 0 ? address : address - 1, mappingCount);
        out.text(i ? ",{" : "{");
        if (image >= 0) {
            out.text("\"imageIndex\":");
            out.number(std::uint64_t(image));
            out.text(",\"imageOffset\":");
            // Taken from the unadjusted address, though the image was looked up one byte earlier;
            // symbolicate() does its own step back. Address 0x7f0000001234 in an image based at
            // 0x7f0000000000 gives 4660, which is 0x1234.
            out.number(address - g_images[image].base);
        } else {
            // Without an image the absolute address stands in for the offset, and symbolicate()
            // passes over the frame because of the index -1.
            out.text("\"imageIndex\":-1,\"imageOffset\":");
            out.number(address);
        }
        out.text("}");
    }
    out.text("]}],\"usedImages\":[");
    for (int i = 0; i < imageCount; ++i) {
        const Image &image = g_images[i];
        const char *name = image.path;
        // Finds what follows the last slash by length, since strrchr() would run past the end of
        // the path.
        for (int k = 0; k < image.pathLength; ++k) {
            if (image.path[k] == '/')
                name = image.path + k + 1;
        }
        out.text(i ? ",{\"name\":" : "{\"name\":");
        out.string(name, std::size_t(image.path + image.pathLength - name));
        out.text(",\"path\":");
        out.string(image.path, std::size_t(image.pathLength));
        out.text(",\"base\":");
        out.number(image.base);
        out.text("}");
    }
    out.text("]}\n");
}

// Opens "<dir>/Quillstead-<time>[-n].ips.part" (g_partPath), with g_path the name it gets when done.
int openReport()
{
    const CivilTime t = civilNow();
    for (int attempt = 0; attempt < 100; ++attempt) {
        Text path{g_path, sizeof g_path};
        path.add(g_dir);
        path.add("/Quillstead-");
        addTime(path, t, true);
        if (attempt > 0) {
            path.add("-");
            path.number(std::uint64_t(attempt), 1);
        }
        path.add(".ips");
        Text part{g_partPath, sizeof g_partPath};
        part.add(g_path);
        part.add(".part");
        // The finished name is tested separately, because O_EXCL below guards only the ".part"
        // name and rename() would replace an existing report.
        if (::access(g_path, F_OK) == 0)
            continue;
        const int fd = ::open(g_partPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a name already taken is worth another number. Other errors, such as a missing
        // directory, go straight back as a negative descriptor.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The default action must be back in place before raise(), or the pending signal would enter
// onFatalSignal() again. Ending by the signal itself lets the parent see the true cause.
void dieBySignal(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while the handler runs: delivered, with the default action, when the handler returns
    // (a fault also strikes again at its instruction).
    raise(signal);
}

void onFatalSignal(int signal, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    bool expected = false;
    // A fault while the report is being written, or one in another thread, finds the flag set and
    // goes straight to dieBySignal().
    if (g_entered.compare_exchange_strong(expected, true)) {
        // The report is written under a name the harvest does not take, and renamed once whole:
        // a report cut by a second fault or a full disk is never uploaded half-read.
        const int fd = openReport();
        if (fd >= 0) {
            bool whole;
            {
                Out out(fd);
                writeReport(out, signal, info, context);
                // failed() knows only about bytes already written, so the last partial buffer has
                // to go out before it is asked.
                out.flush();
                whole = !out.failed();
            }
            // fsync() stands first so that it runs even when writing failed. If either went wrong,
            // the file keeps its ".part" name.
            whole = ::fsync(fd) == 0 && whole;
            ::close(fd);
            if (whole)
                ::rename(g_partPath, g_path);
        }
    }
    errno = savedErrno;
    dieBySignal(signal);
}

// Cuts at capacity - 1 bytes to leave room for the NUL: a 256-byte buffer keeps at most 255.
void copyInto(char *target, std::size_t capacity, const QByteArray &bytes)
{
    const std::size_t length = std::min(capacity - 1, std::size_t(bytes.size()));
    std::memcpy(target, bytes.constData(), length);
    target[length] = '\0';
}

// ---- Naming frames in a later process --------------------------------------------------------------

QString executablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The base of each image loaded in this process, by path, measured as the crashed process did.
QHash<QString, std::uint64_t> loadedBases()
{
    QHash<QString, std::uint64_t> bases;
    struct Context
    {
        QHash<QString, std::uint64_t> *bases;
        QString executable;
    } context{&bases, executablePath()};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            auto *c = static_cast<Context *>(data);
            std::uint64_t lowest = UINT64_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                // The lowest loadable segment, rounded down to a page, is where the image's first
                // mapping starts in /proc/self/maps. With load address 0x7f0000000000, p_vaddr
                // 0x1040 and 4096-byte pages, the base is 0x7f0000001000.
                if (info->dlpi_phdr[i].p_type == PT_LOAD)
                    lowest = std::min<std::uint64_t>(lowest, info->dlpi_phdr[i].p_vaddr);
            }
            if (lowest == UINT64_MAX)
                return 0;
            // The loader reports the main program with an empty name, so its path comes from
            // /proc/self/exe.
            const QString name = info->dlpi_name && *info->dlpi_name
                ? QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).canonicalFilePath()
                : c->executable;
            const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
            // The canonical path is empty when no file stands behind the name, as with the
            // kernel's vDSO.
            if (!name.isEmpty())
                c->bases->insert(name, (info->dlpi_addr + lowest) & ~(page - 1));
            // Zero continues with the next image; another value would end the walk.
            return 0;
        },
        &context);
    return bases;
}

// For the installing thread only: a stack overflow there still leaves room for the handler.
bool addAlternateStack()
{
    // Static because the kernel goes on using this memory after the function has returned.
    static char room[kAltStackSize];
    stack_t stack = {};
    stack.ss_sp = room;
    stack.ss_size = sizeof room;
    return sigaltstack(&stack, nullptr) == 0;
}

} // namespace

bool CrashHandler::install(const QString &reportsDir, const QString &version, const QString &build)
{
    static std::mutex mutex;
    const std::lock_guard guard(mutex);
    AppPaths::ensure(reportsDir);
    // Written before the handler can run and only ever under the lock here.
    copyInto(g_dir, sizeof g_dir, QFile::encodeName(QDir(reportsDir).absolutePath()));
    copyInto(g_version, sizeof g_version, version.toUtf8());
    copyInto(g_build, sizeof g_build, build.toUtf8());

    // Runs once. Later calls replace the three strings above but return the first call's result.
    static const bool installed = [] {
        StackSampler::prepare(); // loads the unwinder, which must not load inside the handler
        bool all = addAlternateStack();
        struct sigaction action = {};
        action.sa_sigaction = onFatalSignal;
        // SA_SIGINFO passes the fault address and the interrupted context; SA_ONSTACK moves the
        // handler to the alternate stack. Without SA_NODEFER the signal stays blocked while its
        // handler runs, which dieBySignal() relies on.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // sigaction() is called before all is looked at, so one failure does not keep the
        // remaining signals from being handled.
        for (const int signal : kFatalSignals)
            all = sigaction(signal, &action, nullptr) == 0 && all;
        return all;
    }();
    return installed;
}

// Gives the text back unchanged when it cannot be parsed, comes from another version or build, or
// yields no new name. An offset leads to the right function only in the same binary.
QString CrashHandler::symbolicate(const QString &ipsContents, const QString &version, const QString &build)
{
    const qsizetype split = ipsContents.indexOf(QLatin1Char('\n'));
    if (split < 0)
        return ipsContents;
    const QJsonObject header = QJsonDocument::fromJson(ipsContents.left(split).toUtf8()).object();
    if (header.value(QLatin1String("app_version")).toString() != version
        || header.value(QLatin1String("build_version")).toString() != build)
        return ipsContents;
    QJsonParseError error{};
    const QJsonDocument bodyDocument = QJsonDocument::fromJson(ipsContents.mid(split + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !bodyDocument.isObject())
        return ipsContents;
    QJsonObject body = bodyDocument.object();
    const QJsonArray images = body.value(QLatin1String("usedImages")).toArray();
    QJsonArray threads = body.value(QLatin1String("threads")).toArray();
    const QHash<QString, std::uint64_t> bases = loadedBases();
    // Where each image of the report is loaded here, by its index; a path is resolved once.
    QHash<int, std::optional<std::uint64_t>> imageBases;
    const auto baseOf = [&](int index) {
        // A failed lookup is remembered as well, as an empty optional, so an image that is not
        // loaded here is not searched for again at each frame.
        if (const auto known = imageBases.constFind(index); known != imageBases.constEnd())
            return *known;
        const QString path = images.at(index).toObject().value(QLatin1String("path")).toString();
        const auto found = path.isEmpty() ? bases.constEnd() : bases.constFind(QFileInfo(path).canonicalFilePath());
        return *imageBases.insert(index, found == bases.constEnd() ? std::nullopt : std::optional(*found));
    };
    bool changed = false;
    for (qsizetype t = 0; t < threads.size(); ++t) {
        QJsonObject thread = threads.at(t).toObject();
        QJsonArray frames = thread.value(QLatin1String("frames")).toArray();
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QJsonObject frame = frames.at(i).toObject();
            // Frames named earlier are kept, so running this on its own output does no harm.
            if (frame.contains(QLatin1String("symbol")))
                continue;
            const int index = frame.value(QLatin1String("imageIndex")).toInt(-1);
            if (index < 0 || index >= images.size())
                continue;
            const std::optional<std::uint64_t> base = baseOf(index);
            if (!base)
                continue;
            const auto offset = std::uint64_t(frame.value(QLatin1String("imageOffset")).toInteger(-1));
            if (offset == std::uint64_t(-1))
                continue;
            // Frame 0 is the interrupted instruction itself. For a later frame with base 0x1000
            // and offset 0x250 the lookup uses 0x124f, and the byte is added again for
            // symbolLocation.
            const std::uint64_t back = i == 0 ? 0 : 1; // a return address: name the call
            const StackSampler::Symbol symbol = StackSampler::lookUp(*base + offset - back);
            if (!symbol.found || symbol.rawSymbol == QLatin1String("?"))
                continue;
            frame.insert(QLatin1String("symbol"), StackSampler::demangle(symbol.rawSymbol));
            frame.insert(QLatin1String("symbolLocation"), qint64(symbol.offset + back));
            frames.replace(i, frame);
            changed = true;
        }
        // Qt's JSON values are copies, so a changed frame reaches the result only by being put
        // back into frames, thread, threads and body in turn.
        thread.insert(QLatin1String("frames"), frames);
        threads.replace(t, thread);
    }
    if (!changed)
        return ipsContents;
    body.insert(QLatin1String("threads"), threads);
    // The header is kept character for character with its newline; only the body is written anew.
    return ipsContents.left(split + 1) + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace quillstead
