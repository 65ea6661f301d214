/*
 * Pins down the rules that decide when Bluetooth may be opened and how a radio report is answered.
 * The policy calls take their inputs as arguments and return a result, so no service, central or
 * clock is involved.
 */
#include "app/Services/Omi/OmiRadioPolicy.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillstead;
using Intent = OmiRadioPolicy::Intent;
using Reaction = OmiRadioPolicy::Reaction;
using S = RadioState;
using A = RadioAuthorization;

namespace {

// A pairing request from the user is enough by itself; launch and reconnect also need a stored
// pairing.
TEST(OmiRadioPolicy, ActivationNeedsAPairingRequestOrAStoredPairing)
{
    EXPECT_TRUE(OmiRadioPolicy::shouldActivate(Intent::userPairing, false));
    EXPECT_TRUE(OmiRadioPolicy::shouldActivate(Intent::userPairing, true));
    EXPECT_FALSE(OmiRadioPolicy::shouldActivate(Intent::launch, false));
    EXPECT_FALSE(OmiRadioPolicy::shouldActivate(Intent::reconnect, false));
    EXPECT_TRUE(OmiRadioPolicy::shouldActivate(Intent::launch, true));
    EXPECT_TRUE(OmiRadioPolicy::shouldActivate(Intent::reconnect, true));
    EXPECT_STREQ(OmiRadioPolicy::name(Intent::userPairing), "userPairing");
}

TEST(OmiRadioPolicy, ReactionTable)
{
    struct Case
    {
        S state;
        A authorization;
        bool pendingScan;
        Reaction expected;
    };
    // With the radio on, authorization is ignored and the pending scan decides. With it off, a
    // denial or restriction outranks the power state. An undecided permission is waited for only
    // while a scan is pending, otherwise it is reported as unauthorized. An unauthorized state is
    // reported even beside allowedAlways, and unknown or resetting radios change nothing.
    const std::vector<Case> cases = {
        {S::poweredOn, A::notDetermined, true, Reaction::startPendingScan},
        {S::poweredOn, A::denied, true, Reaction::startPendingScan},
        {S::poweredOn, A::allowedAlways, false, Reaction::becameReady},
        {S::poweredOff, A::allowedAlways, true, Reaction::reportPoweredOff},
        {S::poweredOff, A::allowedAlways, false, Reaction::reportPoweredOff},
        {S::poweredOff, A::restricted, false, Reaction::reportUnauthorized},
        {S::poweredOff, A::denied, true, Reaction::reportUnauthorized},
        {S::poweredOff, A::notDetermined, true, Reaction::awaitAuthorization},
        {S::poweredOff, A::notDetermined, false, Reaction::reportUnauthorized},
        {S::unauthorized, A::allowedAlways, true, Reaction::reportUnauthorized},
        {S::unauthorized, A::denied, false, Reaction::reportUnauthorized},
        {S::unauthorized, A::notDetermined, true, Reaction::awaitAuthorization},
        {S::unauthorized, A::notDetermined, false, Reaction::reportUnauthorized},
        {S::unsupported, A::allowedAlways, true, Reaction::reportUnsupported},
        {S::unsupported, A::notDetermined, false, Reaction::reportUnsupported},
        {S::unknown, A::allowedAlways, true, Reaction::ignore},
        {S::resetting, A::denied, false, Reaction::ignore},
    };
    // The rows have no names, so a failure prints the three inputs to identify the row.
    for (const Case &c : cases)
        EXPECT_EQ(OmiRadioPolicy::reaction(c.state, c.authorization, c.pendingScan), c.expected)
            << "state " << int(c.state) << " auth " << int(c.authorization) << " pending " << c.pendingScan;
}

} // namespace
