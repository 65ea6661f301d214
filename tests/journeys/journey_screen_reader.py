#!/usr/bin/python3
"""A person who uses the desktop's screen reader signs in, talks to Ondi, asks for a calendar event and
adds it, from the keyboard alone: the screen reader says the screen they are on, the reply when it has come
as the words it shows (no Markdown marks, a link by its words), the reply's link as a link, the card when
it arrives with when it is and what it waits for, the card's time on entering it, and what adding it did;
a screen opened from the sidebar by its name, what Run Catchup now did with the focus left on it, the
reminder form with the field the focus moved into, and Settings' microphone box by its label; never a page
stack ("layered pane") on the way."""

import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import desktop  # noqa: E402
import journey as journeys  # noqa: E402
from keyboard import Walk, focused, label  # noqa: E402
import screen_reader  # noqa: E402
from screen_changes import ScreenChanges  # noqa: E402
import steps  # noqa: E402
from tree import NotFound, keys  # noqa: E402

NOTE = "Screen reader note"
# What the stand-in's reply shows as Markdown marks: a table's bars, code's backticks and fences, a list's
# dashes at the start of a line, a heading's hashes, a link's address in brackets.
MARKS = re.compile(r"[|`]|(?:^|\n)\s*[-*#] |\]\(|\(https?://")
# An event's time as the card shows it, its separators said as words ("9:00 AM to 10:00 AM").
TIME = r"\d{1,2}:\d\d\W{0,2}(?:[AP]M)? to \d{1,2}:\d\d"
# A screen's heading said alone as it appears (not the sidebar row's name read with its role).
SCREEN = r"^(?:notification\W+)?{}\W*$"


def arrow_to(j, wanted, limit=12):
    """Down until `wanted` has the focus, one press at a time: on a loaded machine the focus follows a
    press late, and presses sent before it did went past the item or to the screen it was leaving."""
    for _ in range(limit):
        before = label(focused(j))
        if before == wanted:
            return
        keys("Down")
        try:
            j.tree.wait_for(lambda: label(focused(j)) not in (before, "nothing"), f"the focus to leave {before}", 5)
        except NotFound:
            pass  # the first press may come before the menu or list takes the keys: press again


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

    tabs = Walk(j)

    with j.step("the reply is read when it has come, as the words it shows"):
        reader.mark()
        tabs.to("text", "Message")
        tabs.type(NOTE)
        tabs.press("Return")
        reply = reader.wait_said("Ondi: .*You said: " + re.escape(NOTE), "the reply", 60)
        j.check(not MARKS.search(reply), f"the reply was read with its Markdown marks: {reply!r}")
        j.check("the quarterly plan" in reply and "/dev/pages/" not in reply,
                f"the reply's link was not read by its words alone: {reply!r}")

    with j.step("the reply's link is read as a link of its words", go_on=True):
        reader.mark()
        tabs.to("link", "the quarterly plan", chord="shift+Tab")
        heard = reader.wait_said(r"the quarterly plan", "the focused link")
        j.check(re.search(r"the quarterly plan\W+link", heard) and "label" not in heard,
                f"the link was not read as a link: {heard!r}")

    with j.step("the card is read when it arrives, with when it is and what it waits for"):
        reader.mark()
        changes = ScreenChanges(j.tree).start()
        tabs.to("text", "Message")
        tabs.type("dev card: calendar")
        tabs.press("Return")
        arrival = reader.wait_said("Ondi added a card: Calendar event", "the new card", 60)
        changes.stop()
        j.check(re.search(TIME, arrival) and "Review before creating" in arrival,
                f"the card's arrival did not say when it is and what it waits for: {arrival!r}")

    with j.step("the card's arrival told the screen reader of nothing but what it added", go_on=True):
        # The announcement shows anew for each sentence.
        faults = changes.faults(still=("notification",))
        j.check(not faults, "while the card arrived:\n  " + "\n  ".join(faults))

    with j.step("entering the card from the keyboard reads its time"):
        reader.mark()
        tabs.to("push button", re.compile("^Add to calendar"), chord="shift+Tab")
        entered = reader.wait_said(TIME, "the card's time on entering it")
        j.check("Calendar event: Design review" in " ".join(reader.since()),
                f"the card's name was not read on entering it: {reader.since()!r}")
        j.check(entered, "no time")

    with j.step("adding the event from the keyboard: what it did is read", go_on=True):
        reader.mark()
        keys("space")
        reader.wait_said("[Aa]dded|[Cc]reated", "the card's outcome")

    with j.step("Catchup opened from the sidebar with the keyboard is said by its name", go_on=True):
        tabs.to("page tab", "Catchup", chord="shift+Tab")
        reader.mark()
        keys("space")
        reader.wait_said(SCREEN.format("Catchup"), "the new screen's name")

    with j.step("running the catchup from the keyboard keeps the focus and says what it did", go_on=True):
        run = tabs.to("push button", re.compile("^Run Catchup now"))
        reader.mark()
        keys("space")
        reader.wait_said(r"Daily Catchup\W+(last ran|next run|runs|hasn't run)", "the run's outcome", 120)
        j.check(focused(j) == run, f"the focus left Run Catchup now for {label(focused(j))}")

    with j.step("the reminder form opened from the keyboard is said, with the field the focus moved into",
                go_on=True):
        tabs.to("page tab", "Reminders", chord="shift+Tab")
        reader.mark()
        keys("space")
        reader.wait_said(SCREEN.format("Reminders"), "the new screen's name")
        tabs.to("push button", "Add reminder")
        reader.mark()
        keys("space")
        reader.wait_said("What to be reminded of", "the form's first field")
        reader.wait_said(SCREEN.format("New reminder"), "the form's name")

    with j.step("the microphone box in Settings is read by the label beside it, not by its value alone",
                go_on=True):
        # Back up the screen: Tab in the form's date field walks its parts.
        tabs.to("push button", steps.ACCOUNT_MENU, chord="shift+Tab")
        keys("space")
        arrow_to(j, "menu item 'Settings'")
        keys("Return")
        j.tree.find("dialog", "Settings", timeout=15)
        # The tab list is one stop; its arrows move along it.
        tabs.to("page tab", re.compile("."))
        arrow_to(j, "page tab 'Dictation'")
        j.check(label(focused(j)) == "page tab 'Dictation'", f"the arrows reached {label(focused(j))}")
        keys("space")
        reader.mark()
        tabs.to("combo box", re.compile("."))
        try:
            heard = reader.wait_said(r"combo box", "the microphone box", 15)
        except AssertionError:
            # A loaded machine: the reader, still behind on the page that just opened, may let this one
            # focus change pass unsaid; leaving the box and coming back asks for it again.
            keys("shift+Tab")
            reader.mark()
            keys("Tab")
            heard = reader.wait_said(r"combo box", "the microphone box")
        j.check(re.search(r"Microphone", heard), f"the microphone box was not read by its label: {heard!r}")
        keys("Escape")
        j.tree.gone("dialog", "Settings", timeout=10)

    with j.step("no page stack was named on the way", go_on=True):
        stacks = [said for said in reader.said() if "layered pane" in said]
        j.check(not stacks, f"the screen reader named a page stack: {stacks!r}")


if __name__ == "__main__":
    if not screen_reader.available():
        desktop.skip("no screen reader (orca) here")
    sys.exit(journeys.run("journey_screen_reader", main, onboarded_before=True))
