/*
 * Decides, from its arguments alone and without keeping state, whether the radio may be opened and
 * what a state report should lead to. OmiBluetoothService asks the first before making a central
 * and hands the second's answer to apply().
 */
#include "app/Services/Omi/OmiRadioPolicy.h"

namespace quillstead::OmiRadioPolicy {

const char *name(Intent intent)
{
    switch (intent) {
    case Intent::launch:
        return "launch";
    case Intent::userPairing:
        return "userPairing";
    case Intent::reconnect:
        return "reconnect";
    }
    return "?";
}

bool shouldActivate(Intent intent, bool hasPairedPeripheral)
{
    return intent == Intent::userPairing || hasPairedPeripheral;
}

Reaction reaction(RadioState state, RadioAuthorization authorization, bool pendingScan)
{
    const bool undecided = authorization == RadioAuthorization::notDetermined;
    switch (state) {
    case RadioState::poweredOn:
        return pendingScan ? Reaction::startPendingScan : Reaction::becameReady;
    case RadioState::poweredOff:
        // Off counts as plainly off only when access is granted. With access undecided, a pending
        // scan waits for the answer, while no pending scan gives reportUnauthorized.
        if (authorization == RadioAuthorization::allowedAlways)
            return Reaction::reportPoweredOff;
        if (undecided && pendingScan)
            return Reaction::awaitAuthorization;
        return Reaction::reportUnauthorized;
    case RadioState::unauthorized:
        if (undecided && pendingScan)
            return Reaction::awaitAuthorization;
        return Reaction::reportUnauthorized;
    case RadioState::unsupported:
        return Reaction::reportUnsupported;
    case RadioState::unknown:
    case RadioState::resetting:
        return Reaction::ignore;
    }
    // Reached only by a value outside the enumeration.
    return Reaction::ignore;
}

} // namespace quillstead::OmiRadioPolicy
