// The engine of the fuzz targets when the compiler has no libFuzzer (GCC): runs every seed, then
// inputs made from the seeds by a deterministic mutation loop. It takes libFuzzer's options that
// the scripts use, so both engines are run the same way:
//   fuzz_<target> [-runs=N] [-max_total_time=S] [-timeout=S] [-rss_limit_mb=M] [-seed=N]
//                 [-artifact_prefix=DIR/] CORPUS_DIR...    fuzz
//   fuzz_<target> FILE...                                   replay the files once each
// A crash, a timeout or too much memory writes the input to <artifact_prefix>crash-<hash> and
// prints the command that replays it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

// Each fuzz target defines this function; the driver ignores its return value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Present only when a sanitizer runtime is linked.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

#if defined(__SANITIZE_ADDRESS__)
#define QUILLSTEAD_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer this way. The test is nested because a preprocessor without
// __has_feature could not parse the call in the same condition.
#define QUILLSTEAD_FUZZ_ASAN 1
#endif
#endif

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// What the signal handlers need, prepared before any input runs (they may only write).
const char *g_program = "";
// Put in front of the file name as plain text. parse fills it before the handlers are installed.
std::string g_artifactPrefix;
// Set only while runOne has an input in progress; null makes dumpCurrentInput do nothing.
const Bytes *g_current = nullptr;
// Lets only the first cause write the input, for example when a sanitizer report is followed by
// SIGABRT.
volatile sig_atomic_t g_dumped = 0;

void writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // error ends it quietly, since a handler has nowhere to report it.
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

void writeText(const char *text)
{
    writeAll(STDERR_FILENO, text, std::strlen(text));
}

// Async-signal-safe: no allocation, only open/write/close.
void dumpCurrentInput(const char *why)
{
    if (g_dumped || !g_current)
        return;
    g_dumped = 1;
    // The name depends on the bytes alone, so the same input found again overwrites its own file
    // instead of adding another.
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t b : *g_current)
        hash = (hash ^ b) * 1099511628211ull;
    char name[64] = "crash-";
    // Writes the hash as 16 hex digits, highest first: i = 0 shifts by 60, i = 15 by 0. They fill
    // name[6] to name[21], after "crash-".
    for (int i = 0; i < 16; ++i)
        name[6 + i] = "0123456789abcdef"[(hash >> (60 - 4 * i)) & 0xf];
    name[22] = '\0';
    char path[4096];
    // Keeps 32 bytes free for the name, which needs 23: 6 for "crash-", 16 digits and the
    // terminator. A longer prefix is cut at 4064 bytes.
    const size_t prefixLength = std::min(g_artifactPrefix.size(), sizeof path - 32);
    std::memcpy(path, g_artifactPrefix.data(), prefixLength);
    std::memcpy(path + prefixLength, name, 23);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        writeAll(fd, g_current->data(), g_current->size());
        ::close(fd);
    }
    writeText("\n==fuzz== ");
    writeText(why);
    writeText("; input written to ");
    writeText(path);
    writeText("\n==fuzz== replay: ");
    writeText(g_program);
    writeText(" ");
    writeText(path);
    writeText("\n");
}

// Saves the input, then ends the process. A timeout exits with 70. Any other signal is raised
// again with its default action restored, so the parent sees the real cause of death; it is
// blocked while this handler runs and takes effect on return.
void onDeadlySignal(int signal)
{
    dumpCurrentInput(signal == SIGALRM ? "timeout" : "deadly signal");
    ::signal(signal, SIG_DFL);
    if (signal == SIGALRM)
        ::_exit(70);
    ::raise(signal);
}

void onSanitizerDeath()
{
    dumpCurrentInput("sanitizer report");
}

void installHandlers()
{
    // After a stack overflow the normal stack has no room for a handler, so the handlers run on
    // this one through SA_ONSTACK. It is static because it must outlive this function.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    ::sigaltstack(&ss, nullptr);
#ifdef QUILLSTEAD_FUZZ_ASAN
    // The sanitizer reports memory faults itself and then calls the death callback.
    const int signals[] = {SIGABRT, SIGALRM};
#else
    const int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM};
#endif
    for (int sig : signals) {
        struct sigaction action
        {
        };
        action.sa_handler = onDeadlySignal;
        action.sa_flags = SA_ONSTACK;
        ::sigaction(sig, &action, nullptr);
    }
    // The symbol is weak, so its address is null when no sanitizer runtime is linked.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(onSanitizerDeath);
}

struct Options
{
    // A negative value means no limit on the number of inputs.
    long runs = -1;
    // Seconds; zero or less means no time limit.
    double maxTotalTime = 0;
    // Seconds for each input, handed to alarm, where 0 sets no alarm and so turns the timeout off.
    unsigned timeout = 10;
    // Zero or less turns the memory check off.
    long rssLimitMb = 2048;
    uint64_t seed = 1;
    std::vector<std::string> paths;
};

// A repeated option overrides the earlier one. The artifact prefix goes to a global instead of the
// result because the signal handlers need it. Unknown options are reported and skipped; a lone "-"
// counts as a path.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns the text after the flag, or null if the argument does not start with it:
        // "-runs=500" gives "500". The pointer is into arg and is valid for this pass of the loop
        // only.
        const auto value = [&](const char *flag) -> const char * {
            const size_t n = std::strlen(flag);
            return arg.compare(0, n, flag) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char *v = value("-runs="))
            o.runs = std::atol(v);
        else if (const char *v = value("-max_total_time="))
            o.maxTotalTime = std::atof(v);
        else if (const char *v = value("-timeout="))
            o.timeout = unsigned(std::atoi(v));
        else if (const char *v = value("-rss_limit_mb="))
            o.rssLimitMb = std::atol(v);
        else if (const char *v = value("-seed="))
            o.seed = std::strtoull(v, nullptr, 10);
        else if (const char *v = value("-artifact_prefix="))
            g_artifactPrefix = v;
        else if (arg.size() > 1 && arg[0] == '-')
            std::fprintf(stderr, "==fuzz== ignoring option %s\n", arg.c_str());
        else
            o.paths.push_back(arg);
    }
    return o;
}

// A file that cannot be opened reads as an empty input.
Bytes readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This is the peak since the process started, not the current use, so it never falls. Linux counts
// it in kilobytes: 2097152 becomes 2048.
long maxRssMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// main must set this before the first runOne, which reads it without a check.
const Options *g_options = nullptr;

void runOne(const Bytes &input)
{
    // The handlers dump this original, not the copy handed to the target.
    g_current = &input;
    ::alarm(g_options->timeout);
    // A copy of exactly the input's size, so a read past its end is seen by the sanitizer.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size() ? input.size() : 1]);
    // An empty vector may have a null data pointer, which memcpy must not be given. The copy then
    // has one byte, but the target is still told the size is 0.
    if (!input.empty())
        std::memcpy(copy.get(), input.data(), input.size());
    LLVMFuzzerTestOneInput(copy.get(), input.size());
    ::alarm(0);
    // Checked after each input, so the one that first lifts the peak over the limit is the one
    // written out.
    if (g_options->rssLimitMb > 0 && maxRssMb() > g_options->rssLimitMb) {
        dumpCurrentInput("out of memory (rss limit exceeded)");
        ::_exit(71);
    }
    // The input may be destroyed after the return, so the handlers must not keep a pointer to it.
    g_current = nullptr;
}

// xorshift64*: the same inputs on every run with the same seed.
struct Random
{
    // Must not be zero: the shifts and xors would keep it zero and each number drawn would be 0.
    uint64_t state;
    uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }
    // Gives 0 to n - 1. For n = 0 it returns 0 without drawing a number.
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

// Bytes that change how the parsers read text: JSON, tags, URLs, line ends, run boundaries.
constexpr uint8_t kInteresting[]
    = {'"', '\\', '{', '}', '[', ']', ':', ',', '0',  '-',  '.',  'e',  '\n', '\r', '<',  '>',
       '/', '=',  '&', '?', '%', '+', 'T', 'Z', 0x00, 0x1e, 0x7f, 0x80, 0xc3, 0xe2, 0xf0, 0xff};

// Applies one of eight changes, picked at random. An empty input can only grow through the insert
// and splice cases; the others leave it as it is. corpus must not be empty, and b must not be one
// of its elements, since the splice case inserts from a seed into b.
void mutate(Bytes &b, const std::vector<Bytes> &corpus, Random &r, size_t maxSize)
{
    switch (r.below(8)) {
    case 0: // flip a bit
        if (!b.empty())
            b[r.below(b.size())] ^= uint8_t(1u << r.below(8));
        break;
    case 1: // an interesting byte in place of another
        if (!b.empty())
            b[r.below(b.size())] = kInteresting[r.below(sizeof kInteresting)];
        break;
    case 2: // insert an interesting or random byte
        b.insert(b.begin() + std::ptrdiff_t(r.below(b.size() + 1)),
                 r.below(2) ? kInteresting[r.below(sizeof kInteresting)] : uint8_t(r.next()));
        break;
    case 3: { // erase a range
        if (b.empty())
            break;
        const size_t at = r.below(b.size());
        // at is below the size, so at least one byte remains and the range cannot pass the end.
        // With 20 bytes and at = 18, n is 1 or 2.
        const size_t n = 1 + r.below(std::min<size_t>(b.size() - at, 16));
        b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        break;
    }
    case 4: { // repeat a range
        if (b.empty())
            break;
        const size_t at = r.below(b.size());
        const size_t n = 1 + r.below(std::min<size_t>(b.size() - at, 32));
        // Copied out first, because inserting into a vector from its own range is not allowed.
        const Bytes piece(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        b.insert(b.begin() + std::ptrdiff_t(r.below(b.size() + 1)), piece.begin(), piece.end());
        break;
    }
    case 5: { // splice in a range of another seed
        const Bytes &other = corpus[r.below(corpus.size())];
        if (other.empty())
            break;
        const size_t at = r.below(other.size());
        const size_t n = 1 + r.below(std::min<size_t>(other.size() - at, 64));
        b.insert(b.begin() + std::ptrdiff_t(r.below(b.size() + 1)), other.begin() + std::ptrdiff_t(at),
                 other.begin() + std::ptrdiff_t(at + n));
        break;
    }
    case 6: // cut the end off
        // The new length is below the old one, so at least one byte goes.
        if (!b.empty())
            b.resize(r.below(b.size()));
        break;
    default: { // an ASCII digit changed, to move numbers, dates and lengths
        // Collects the positions first so that the change hits a digit wherever one exists. The
        // new digit can equal the old one.
        std::vector<size_t> digits;
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i] >= '0' && b[i] <= '9')
                digits.push_back(i);
        if (!digits.empty())
            b[digits[r.below(digits.size())]] = uint8_t('0' + r.below(10));
        break;
    }
    }
    // Repeated inserts could otherwise grow an input past the limit.
    if (b.size() > maxSize)
        b.resize(maxSize);
}

} // namespace

int main(int argc, char **argv)
{
    g_program = argv[0];
    // Options come before the handlers, which use the artifact prefix, and before any input runs.
    const Options options = parse(argc, argv);
    g_options = &options;
    installHandlers();
    // Only a prefix that ends in a slash names a directory. With "out/run-" the last part begins
    // the file name, and nothing is created.
    if (!g_artifactPrefix.empty() && g_artifactPrefix.back() == '/')
        fs::create_directories(g_artifactPrefix);

    std::vector<fs::path> files;
    bool sawDirectory = false;
    for (const std::string &p : options.paths) {
        if (fs::is_directory(p)) {
            sawDirectory = true;
            for (const auto &entry : fs::recursive_directory_iterator(p))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(p);
        }
    }
    // Directory order is unspecified, and mutations pick seeds by index, so without sorting the
    // same seed number could give other inputs.
    std::sort(files.begin(), files.end());

    const auto started = std::chrono::steady_clock::now();
    const auto elapsed
        = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    // Replay happens only when every path is a file; one directory among them makes the files
    // seeds too.
    if (!sawDirectory && !files.empty()) {
        for (const fs::path &f : files) {
            std::fprintf(stderr, "==fuzz== running %s\n", f.c_str());
            runOne(readFile(f));
        }
        std::fprintf(stderr, "==fuzz== replayed %zu inputs\n", files.size());
        // Reaching this point means that no input ended the process.
        return 0;
    }

    // The empty input comes first, so the corpus has an element to pick from even without any seed
    // files.
    std::vector<Bytes> corpus{Bytes{}};
    size_t largest = 0;
    for (const fs::path &f : files) {
        corpus.push_back(readFile(f));
        largest = std::max(largest, corpus.back().size());
    }
    // Twice the largest seed, but at least 4096: a largest seed of 1000 bytes gives 4096, one of
    // 10000 gives 20000.
    const size_t maxSize = std::max<size_t>(4096, 2 * largest);

    long executed = 0;
    // Every seed runs whatever the limits say, so -runs=0 means the seeds alone.
    for (const Bytes &seed : corpus) {
        runOne(seed);
        ++executed;
    }
    // With neither limit set, the run stops at 10000 inputs instead of going on forever. With only
    // a time limit, runs stays negative and the clock ends the loop.
    const bool unbounded = options.runs < 0 && options.maxTotalTime <= 0;
    const long runs = unbounded ? 10000 : options.runs;
    Random random{options.seed * 0x9E3779B97F4A7C15ull + 1};
    // The count includes the seeds: with 300 seeds and -runs=1000, 700 mutated inputs follow. If
    // both limits are set, the first one reached stops the loop.
    while ((runs < 0 || executed < runs) && (options.maxTotalTime <= 0 || elapsed() < options.maxTotalTime)) {
        // Works on a copy, so each input is one to four changes away from a seed and the corpus
        // itself stays unchanged.
        Bytes input = corpus[random.below(corpus.size())];
        const size_t rounds = 1 + random.below(4);
        for (size_t i = 0; i < rounds; ++i)
            mutate(input, corpus, random, maxSize);
        runOne(input);
        ++executed;
    }
    const double seconds = elapsed();
    std::fprintf(stderr, "==fuzz== done: %ld inputs (%zu seeds) in %.1f s, %.0f exec/s\n", executed, corpus.size(),
                 seconds, seconds > 0 ? double(executed) / seconds : 0.0);
    return 0;
}
