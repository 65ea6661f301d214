#pragma once

#include <QString>

#include <optional>

namespace quillstead {

// A recording this object is the one owner of: the file is deleted when the owner goes or is
// assigned over. A turn that holds one can leave by any exit, a throw included, and the user's voice
// is not kept longer than the turn needs it. Move-only: handing it on moves it, so there is never a
// second owner that deletes what another still reads.
class OwnedRecording
{
public:
    OwnedRecording() = default;
    explicit OwnedRecording(std::optional<QString> path);
    OwnedRecording(OwnedRecording &&other) noexcept;
    OwnedRecording &operator=(OwnedRecording &&other) noexcept;
    OwnedRecording(const OwnedRecording &) = delete;
    OwnedRecording &operator=(const OwnedRecording &) = delete;
    ~OwnedRecording();

    // The file while it is owned; none when there was no recording or it was handed on.
    const std::optional<QString> &path() const { return m_path; }

private:
    void remove() noexcept;

    std::optional<QString> m_path;
};

} // namespace quillstead
