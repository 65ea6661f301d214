#pragma once

#include <QtGlobal>

namespace quillstead {

// libsodium's ChaCha20-Poly1305 (IETF), in a module of its own (modules/sodium): it loads with the
// first chat text sealed or opened instead of at every start (a signed-out start seals nothing).
struct AeadModule
{
    // `out` takes plainSize + 16 bytes (the text, then its tag); nonce 12 bytes, key 32.
    void (*seal)(unsigned char *out, const unsigned char *plain, quint64 plainSize, const unsigned char *nonce,
                 const unsigned char *key);
    // `out` takes sealedSize - 16 bytes; false when the tag does not match.
    bool (*open)(unsigned char *out, const unsigned char *sealed, quint64 sealedSize, const unsigned char *nonce,
                 const unsigned char *key);

    // Null when the module is missing (logged) or libsodium could not be initialised.
    static const AeadModule *get();
};

} // namespace quillstead
