#!/usr/bin/python3
"""A new user who uses only the keyboard: sign-in, every onboarding screen, the tour, a message, the
stand-in's cards edited, approved and discarded, a setting changed, the sheets and the starter library
opened and left with Esc, and the Helpers tour moved on a step; no pointer and no accessibility actions, only keys.
Every control the focus stops on shows the focus ring."""

import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402
from keyboard import Walk, focused, label  # noqa: E402
from tree import states_of  # noqa: E402

STATUSES = ",".join(["provisioning"] * 12 + ["running"])
NOTE = "Keyboard note"
EDITED_MAIL = "Hi Ann, typed with the keyboard alone."
TOUR_ON = re.compile("^(Next|Continue)$")


def shown(j, step, timeout=60):
    j.app.wait_log(f"onboarding: showing the {step} step", timeout=timeout)


def ask_for_card(j, walk, kind):
    """Typed into the composer and sent with Return; returns once the stand-in's card of that kind shows."""
    walk.to("text", "Message")
    walk.type("dev card: " + kind)
    walk.press("Return")
    j.tree.find("label", steps.CARDS[kind], timeout=60)


def press_on_card(j, walk, button, doing):
    walk.to("push button", re.compile(button))
    walk.press("space")
    j.tree.wait_for(lambda: focused(j) is not None, f"a focused control after {doing}", 10)


def tour_step(j):
    """What the Helpers tour's step says, or None while it shows none."""
    tour = next(j.tree.matching(None, "Helpers tour"), None)
    return tuple(j.tree.texts(within=tour)) if tour is not None else None


def main(j):
    walk = Walk(j)

    with j.step("sign in with Space on the first control"):
        j.app.start()
        j.tree.wait_application()
        j.tree.wait_for(lambda: focused(j) is not None, "a focused control on the sign-in screen", 30)
        j.check(label(focused(j)) == f"push button {steps.SIGN_IN!r}", f"the sign-in screen starts on {label(focused(j))}")
        walk.press("space")
        shown(j, "aboutYou")

    with j.step("about you"):
        walk.to("text", "What do you do?")
        walk.type("Head of Operations")
        walk.to("radio button", "Work")
        walk.press("space")
        walk.to("push button", "Continue")
        walk.press("space")
        shown(j, "permissions")

    with j.step("permissions"):
        for allow in ("Allow Accessibility", "Allow Notifications"):
            if next(j.tree.matching("push button", allow), None) is not None:
                walk.to("push button", allow)
                walk.press("space")
                j.tree.gone("push button", allow)
        walk.to("push button", "Continue")
        walk.press("space")
        shown(j, "gesture")

    with j.step("the practices, walked past"):
        j.tree.find("push button", "Having trouble? Skip for now", timeout=40)
        walk.to("push button", "Having trouble? Skip for now", chord="shift+Tab")
        walk.press("space")
        shown(j, "connections")
        if "showing the dictation" in j.app.log():
            walk.to("push button", "Having trouble? Skip for now", chord="shift+Tab")
            walk.press("space")

    with j.step("connections"):
        walk.to("push button", "Done")
        walk.press("space")
        j.app.wait_log("enterIdle: idle", timeout=120)

    with j.step("what Ondi learned, sent to the background"):
        # It covers the whole window and holds the keyboard until it goes.
        j.app.wait_log("getting to know you: shown", timeout=30)
        j.tree.find("dialog", "Getting to know you")
        under = [label(node) for node in j.tree.matching("text", "Message")]
        j.check(not under, f"the main window shows under it: {under}")
        walk.to("push button", re.compile("^(Continue in the background|Done)$"))
        walk.press("space")
        j.tree.gone("dialog", "Getting to know you")
        steps.wait_main_window(j)

    with j.step("the tour to its end"):
        walk.to("push button", "Show me around")
        walk.press("space")
        for _ in range(20):
            if next(j.tree.matching("push button", "Finish"), None) is not None:
                walk.to("push button", "Finish")
                walk.press("space")
                break
            walk.to("push button", "Next")
            walk.press("space")
        j.tree.gone("dialog", "Tour")

    with j.step("a message"):
        walk.to("text", "Message")
        walk.type(NOTE)
        walk.press("Return")
        j.tree.wait_text(re.compile("^You said: " + re.escape(NOTE) + "$"), timeout=60)

    with j.step("a mail card edited and approved", go_on=True):
        ask_for_card(j, walk, "mail")
        walk.to("push button", re.compile("^Edit"))
        walk.press("space")
        walk.to("text", "Email text")
        walk.press("ctrl+a")
        walk.type(EDITED_MAIL)
        press_on_card(j, walk, "^Approve & send", "approving")
        j.tree.wait_for(lambda: steps.sends_with(j, EDITED_MAIL), "the edited mail at the stand-in", 30)

    with j.step("a calendar card approved", go_on=True):
        ask_for_card(j, walk, "calendar")
        press_on_card(j, walk, "^Add to calendar", "adding the event")
        j.tree.wait_for(lambda: steps.sends_with(j, "Design review"), "the event at the stand-in", 30)

    with j.step("a Slack card discarded", go_on=True):
        ask_for_card(j, walk, "slack")
        press_on_card(j, walk, "^Discard", "discarding")

    with j.step("settings: a setting changed, left with Esc", go_on=True):
        walk.to("push button", steps.ACCOUNT_MENU)
        walk.press("space")
        walk.press("Down")
        j.tree.wait_for(lambda: focused(j) is not None and "menu item" in label(focused(j)), "the account menu", 10)
        for _ in range(12):
            if label(focused(j)) == "menu item 'Settings'":
                break
            walk.press("Down")
        walk.press("Return")
        sheet = j.tree.find("dialog", "Settings", timeout=15)
        walk.to("check box", re.compile("."))
        before = "checked" in states_of(focused(j))
        walk.press("space")
        j.tree.wait_for(lambda: ("checked" in states_of(focused(j))) != before,
                        "the setting changed", 10)
        walk.press("Escape")
        j.tree.gone("dialog", "Settings", timeout=10)
        j.check(focused(j) is not None, "nothing has the focus after leaving settings")

    with j.step("the new project sheet left with Esc", go_on=True):
        walk.to("push button", "New project")
        walk.press("space")
        j.tree.find("text", re.compile("[Pp]roject"), timeout=10)
        walk.press("Escape")
        j.tree.wait_for(lambda: label(focused(j)) == "push button 'New project'", "the focus back on New project", 10)

    with j.step("the Helpers tour by keyboard", go_on=True):
        walk.to("page tab", "Helpers")
        walk.press("space")
        walk.to("push button", "Start the tour")
        walk.press("space")
        # A step's own button shows once the welcome has given way to the first step.
        first = j.tree.wait_for(lambda: tour_step(j) if next(j.tree.matching("push button", TOUR_ON), None) else None,
                                "the tour's first step", 10)
        walk.to("push button", TOUR_ON)
        walk.press("space")
        j.tree.wait_for(lambda: tour_step(j) not in (None, first), f"the tour on from {first!r}", 10)
        walk.press("Escape")
        j.tree.gone(None, "Helpers tour", timeout=10)

    with j.step("the starter library left with Esc", go_on=True):
        walk.to("page tab", "Discover")
        walk.press("space")
        walk.to("push button", "Browse starter helpers")
        walk.press("space")
        j.tree.find("push button", "Back to Helpers", timeout=10)
        walk.to("text", "Search helpers")
        walk.press("Escape")
        j.tree.gone("push button", "Back to Helpers", timeout=10)
        j.tree.find("push button", "Browse starter helpers", timeout=10)
        j.tree.wait_for(lambda: focused(j) is not None, "a focused control back on Helpers", 10)

    with j.step("every stop showed the focus ring", go_on=True):
        walk.check_seen()
    j.audit("the keyboard walk's last screen")


if __name__ == "__main__":
    sys.exit(journeys.run("journey_keyboard", main, standin_args=("--new-user", "--instance-statuses", STATUSES),
                          onboarded_before=False, accessibility_on=False,
                          app_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}))
