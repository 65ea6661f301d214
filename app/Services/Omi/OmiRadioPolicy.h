#pragma once

#include "platform/Bluetooth/WearableCentral.h"

namespace quillstead {

// When the wearable's Bluetooth central may be brought up, and what a radio state update calls for.
namespace OmiRadioPolicy {

// Why the radio is wanted; the name is what the activation log lines print.
enum class Intent { launch, userPairing, reconnect };
const char *name(Intent intent);

enum class Reaction {
    startPendingScan,
    becameReady,
    reportPoweredOff,
    reportUnauthorized,
    awaitAuthorization,
    reportUnsupported,
    ignore,
};

// A user asking to pair always may; otherwise only a stored pairing brings the radio up, so a user
// who never pairs a wearable never has Bluetooth opened.
bool shouldActivate(Intent intent, bool hasPairedPeripheral);
Reaction reaction(RadioState state, RadioAuthorization authorization, bool pendingScan);

} // namespace OmiRadioPolicy

} // namespace quillstead
