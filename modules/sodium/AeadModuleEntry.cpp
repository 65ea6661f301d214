// The sodium module: libsodium's AEAD behind the program's AeadModule table.

#include "core/Chat/Store/AeadModule.h"

#include <sodium.h>

namespace {

using quillstead::AeadModule;

void seal(unsigned char *out, const unsigned char *plain, quint64 plainSize, const unsigned char *nonce,
          const unsigned char *key)
{
    unsigned long long written = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(out, &written, plain, plainSize, nullptr, 0, nullptr, nonce, key);
}

bool open(unsigned char *out, const unsigned char *sealed, quint64 sealedSize, const unsigned char *nonce,
          const unsigned char *key)
{
    unsigned long long written = 0;
    return crypto_aead_chacha20poly1305_ietf_decrypt(out, &written, nullptr, sealed, sealedSize, nullptr, 0, nonce, key)
        == 0;
}

} // namespace

extern "C" Q_DECL_EXPORT const AeadModule *quillstead_sodium_module()
{
    static const AeadModule module{.seal = &seal, .open = &open};
    return sodium_init() >= 0 ? &module : nullptr;
}
