#!/usr/bin/python3
"""A returning user whose desktop keyring is locked when they sign in, and who does not answer its unlock
prompt: the window keeps answering, says the sign-in won't be remembered and how to unlock the keyring, and
the session goes on in memory (Ondi answers). Once the keyring is unlocked, "Try again" keeps the sign-in
in it."""

import re
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402
from tree import text_of  # noqa: E402

NOT_REMEMBERED = "Your sign-in won't be remembered on this computer"
UNLOCK = re.compile(r"^Your keyring is locked")
NOT_SET_UP = re.compile(r"(?i)isn't set up yet")


def window_answers(j, what):
    """An accessibility call into the window returns: its main thread is not held."""
    started = time.monotonic()
    j.tree.find("page tab", "Ondi", timeout=30)
    print(f"  the window answered {what} in {time.monotonic() - started:.2f} s")


def main(j):
    j.check(j.desktop.keyring_locked(), "the journey's keyring is not locked at the start")

    with j.step("sign in with the keyring locked"):
        j.app.start()
        steps.sign_in(j)
        steps.wait_main_window(j)
        window_answers(j, "right after signing in")

    with j.step("the window says the sign-in won't be remembered, and how to unlock the keyring"):
        j.tree.wait_text(NOT_REMEMBERED, timeout=60)
        body = j.tree.wait_text(UNLOCK, timeout=60)
        print(f"  it says: {text_of(body)!r}")
        j.tree.find("push button", "Try again")

    with j.step("the session goes on for the run: Ondi answers", go_on=True):
        steps.put_tips_away(j)
        steps.send_message(j, "Are you still there?")
        wrong = [t for t in j.tree.texts() if NOT_SET_UP.search(t)]
        j.check(not wrong, f"the chat blames the setup for the keyring: {wrong!r}")
        window_answers(j, "after the reply")

    with j.step("nothing was kept in the locked keyring", go_on=True):
        j.check(j.desktop.keyring_locked(), "the keyring was unlocked behind the person's back")

    with j.step("unlocked, Try again keeps the sign-in in the keyring", go_on=True):
        j.desktop.unlock_keyring()
        j.tree.press("push button", "Try again")
        j.tree.wait_for(lambda: NOT_REMEMBERED not in j.tree.texts(), "the keyring notice gone", 60)
        items = j.desktop.keyring_items()
        j.check("/org/freedesktop/secrets/collection/login/" in items, f"the login keyring holds no item: {items}")


if __name__ == "__main__":
    sys.exit(journeys.run("journey_keyring", main, keyring="locked"))
