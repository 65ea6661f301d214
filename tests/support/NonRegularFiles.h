#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace quillstead::test {

// Files that are not regular ones, in a folder of the test: a named pipe nobody writes to, a socket
// something listens on, and a device (/dev/null, which reads as empty).
class NonRegularFiles
{
public:
    explicit NonRegularFiles(const QString &folder)
        : fifo(QDir(folder).filePath(QStringLiteral("pipe.txt")))
        , socket(QDir(folder).filePath(QStringLiteral("socket.txt")))
    {
        const bool pipeMade = ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0;
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socket);
        const bool fits = size_t(path.size()) < sizeof address.sun_path;
        if (fits)
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const bool listening = m_socket >= 0 && fits
            && ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_socket, 1) == 0;
        made = pipeMade && listening;
    }
    ~NonRegularFiles()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    NonRegularFiles(const NonRegularFiles &) = delete;
    NonRegularFiles &operator=(const NonRegularFiles &) = delete;

    const QString fifo;
    const QString socket;
    const QString device = QStringLiteral("/dev/null");
    bool made = false;

private:
    int m_socket = -1;
};

// A safety for a test that must not wait on a named pipe: once `patience` has passed without done(),
// whatever reads the pipe gets its writer (and a byte), so code that wrongly waits there lets the test
// go on and fail on rescued() rather than hang it.
class PipeRescue
{
public:
    PipeRescue(QString fifo, std::chrono::milliseconds patience)
        : m_fifo(QFile::encodeName(fifo))
        , m_thread([this, patience] { watch(patience); })
    {
    }
    ~PipeRescue()
    {
        done();
        m_thread.join();
    }
    PipeRescue(const PipeRescue &) = delete;
    PipeRescue &operator=(const PipeRescue &) = delete;

    void done() { m_done = true; }
    bool rescued() const { return m_rescued; }

private:
    void watch(std::chrono::milliseconds patience)
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!m_done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        while (!m_done) {
            // Opens only while a reader holds the pipe open (or waits to).
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_rescued = true;
                (void)!::write(fd, "x", 1);
                ::close(fd);
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    const QByteArray m_fifo;
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_rescued = false;
    std::thread m_thread;
};

} // namespace quillstead::test
