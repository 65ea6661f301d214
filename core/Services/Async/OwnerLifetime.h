#pragma once

#include "core/Services/Async/Cancellation.h"

namespace quillstead {

// The lifetime cancellation of an owner that may be copied: each copy is an owner of its own with
// a fresh source, so destroying one copy never cancels the requests of another. Cancelled when
// the owner is destroyed.
class OwnerLifetime
{
public:
    OwnerLifetime() = default;
    OwnerLifetime(const OwnerLifetime &) { }
    OwnerLifetime &operator=(const OwnerLifetime &) { return *this; }
    ~OwnerLifetime() { m_source.cancel(); }

    CancellationToken token() const { return m_source.token(); }

private:
    CancellationSource m_source;
};

} // namespace quillstead
