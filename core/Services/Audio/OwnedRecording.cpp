/*
 * Deletes an owned recording through remove(), which takes the path out of m_path first, as both
 * moves do with their source, so a moved-from object's destructor finds nothing to delete.
 */
#include "core/Services/Audio/OwnedRecording.h"

#include <QFile>

#include <utility>

namespace quillstead {

OwnedRecording::OwnedRecording(std::optional<QString> path)
    : m_path(std::move(path))
{
}

OwnedRecording::OwnedRecording(OwnedRecording &&other) noexcept
    : m_path(std::exchange(other.m_path, std::nullopt))
{
}

OwnedRecording &OwnedRecording::operator=(OwnedRecording &&other) noexcept
{
    // Without this test a self-move would delete the file it still owns.
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, std::nullopt);
    }
    return *this;
}

OwnedRecording::~OwnedRecording()
{
    remove();
}

void OwnedRecording::remove() noexcept
{
    if (const std::optional<QString> path = std::exchange(m_path, std::nullopt))
        QFile::remove(*path);
}

} // namespace quillstead
