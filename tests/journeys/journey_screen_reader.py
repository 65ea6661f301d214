#!/usr/bin/python3
"""A person who uses the desktop's screen reader signs in, talks to Ondi, asks for a calendar event and
adds it, from the keyboard: the screen reader says the screen they are on, the reply when it has come,
the card when it arrives, and what adding it did."""

import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import desktop  # noqa: E402
import journey as journeys  # noqa: E402
import screen_reader  # noqa: E402
from screen_changes import ScreenChanges  # noqa: E402
import steps  # noqa: E402
from tree import keys  # noqa: E402

NOTE = "Screen reader note"


def main(j):
    # A screen reader the person runs outside the journey: the journey's own must start beside it and end
    # without ending it.
    outside = screen_reader.OutsideOrca().start()
    try:
        reader = screen_reader.ScreenReader(j.desktop)
        with j.step("the screen reader starts"):
            reader.start()
        try:
            walk(j, reader)
        finally:
            reader.stop()
        with j.step("a screen reader running outside the journey still runs", go_on=True):
            j.check(outside.alive(), "the journey's screen reader ended the one running outside it")
    finally:
        outside.stop()


def walk(j, reader):
    with j.step("the sign-in screen is read with its first control"):
        reader.mark()
        j.app.start()
        j.tree.wait_application()
        reader.wait_said(re.escape(steps.SIGN_IN), f"the focused {steps.SIGN_IN!r}", 60)

    with j.step("sign in from the keyboard"):
        keys("space")
        j.app.wait_log("dev opener: signed in at the stand-in")
        steps.wait_main_window(j)
        steps.put_tips_away(j)

    with j.step("the reply is read when it has come"):
        reader.mark()
        steps.send_message(j, NOTE)
        reader.wait_said("Ondi: .*You said: " + re.escape(NOTE), "the reply")

    with j.step("the card is read when it arrives"):
        reader.mark()
        changes = ScreenChanges(j.tree).start()
        card = steps.ask_for_card(j, "calendar")
        reader.wait_said("Ondi added a card: Calendar event", "the new card")
        changes.stop()

    with j.step("the card's arrival told the screen reader of nothing but what it added", go_on=True):
        # The announcement shows anew for each sentence.
        faults = changes.faults(still=("notification",))
        j.check(not faults, "while the card arrived:\n  " + "\n  ".join(faults))

    with j.step("adding the event from the keyboard: what it did is read", go_on=True):
        add = j.tree.find("push button", re.compile("^Add to calendar"), within=card)
        j.tree.focus(add)
        reader.mark()
        keys("space")
        reader.wait_said("[Aa]dded|[Cc]reated", "the card's outcome")


if __name__ == "__main__":
    if not screen_reader.available():
        desktop.skip("no screen reader (orca) here")
    sys.exit(journeys.run("journey_screen_reader", main, onboarded_before=True))
