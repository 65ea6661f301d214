// The skills list answer and the distill answer: a decoding error is the client's, never another.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Skills/SkillsBackendClient.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    try {
        for (const Skill &skill : SkillsBackendClient::decodeList(body)) {
            if (!skill.createdAt.isValid() || !skill.updatedAt.isValid())
                fuzz::fail("a skill without its times", skill.id);
        }
    } catch (const SkillsClient::ClientError &) {
    }
    try {
        (void)SkillsBackendClient::decodeDistill(body);
    } catch (const SkillsClient::ClientError &) {
    }
    return 0;
}
