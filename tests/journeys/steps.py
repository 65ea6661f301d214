"""Steps more than one journey takes, in the words a person would use for them."""

import re
import subprocess

from tree import keys

SIGN_IN = "Continue with Google"
SIDEBAR_SCREENS = ("Ondi", "Catchup", "Tasks", "Reminders", "Helpers")
ACCOUNT_MENU = "Account, settings, integrations & more"


def sign_in(journey):
    """The sign-in screen's button: the development opener signs in at the stand-in."""
    tree = journey.tree
    tree.wait_application()
    tree.press("push button", SIGN_IN, timeout=60)
    journey.app.wait_log("dev opener: signed in at the stand-in")


def wait_main_window(journey, timeout=60):
    journey.tree.find("check box", "Ondi", timeout=timeout)


def put_tips_away(journey):
    """What a returning user closes on the way in, where it shows."""
    tree = journey.tree
    tree.press_if_shown("push button", "Got it")
    tree.press_if_shown("push button", "Skip tour")
    tree.press_if_shown("push button", "Dismiss", timeout=1)


def send_message(journey, text, timeout=60):
    """Typed into the composer and sent; returns once the stand-in's reply to it shows."""
    tree = journey.tree
    tree.type_into(tree.find("text", "Message"), text)
    tree.press("push button", "Send")
    return tree.wait_text(re.compile("^You said: " + re.escape(text) + "$"), timeout=timeout)


def open_account_menu_item(journey, item):
    """An item of the account menu in the sidebar's footer, opened with the mouse, chosen from the list."""
    tree = journey.tree
    tree.press("push button", ACCOUNT_MENU, pointer=True)
    keys("Down")
    menu = tree.popup_menu()
    tree.press("menu item", item, within=menu)


def close_window(journey):
    """The window manager's close key on the focused window."""
    tree = journey.tree
    tree.activate(tree.find("frame", "Ondi"))
    keys("alt+F4")


def visible_windows(journey, name="^Ondi$"):
    """The ids of the application's windows the X server shows (a minimised one is not among them)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(journey.app.pid), "--name", name],
                           capture_output=True, text=True)
    return found.stdout.split()


def main_window_id(journey):
    windows = visible_windows(journey)
    journey.check(len(windows) == 1, f"expected one main window, the X server shows {windows!r}")
    return windows[0]


def active_window():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()
