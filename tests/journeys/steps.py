"""Steps more than one journey takes, in the words a person would use for them."""

import base64
import json
import re
import subprocess

from tree import NotFound, keys, role_of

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
    journey.tree.find("page tab", "Ondi", timeout=timeout)


def put_tips_away(journey):
    """What a returning user closes on the way in, where it shows."""
    tree = journey.tree
    tree.press_if_shown("push button", "Got it")
    tree.press_if_shown("push button", "Skip tour")
    tree.press_if_shown("push button", "Dismiss", timeout=1)


def start_signed_in(journey):
    """A returning user's start: the application started, signed in, its main window open with the tips
    put away."""
    journey.app.start()
    sign_in(journey)
    wait_main_window(journey)
    put_tips_away(journey)


def start_again(journey):
    """After a quit: the application started again, signed in still or signing in, its main window open
    with the tips put away."""
    journey.app.start()
    journey.tree.wait_application()
    try:
        journey.tree.press("push button", SIGN_IN, timeout=15)
        journey.app.wait_log("dev opener: signed in at the stand-in")
    except NotFound:
        pass  # still signed in
    wait_main_window(journey)
    put_tips_away(journey)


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
    # Down moves into the menu, as a person would before choosing.
    keys("Down")
    menu = tree.popup_menu(timeout=15)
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


# The stand-in's cards (its usage text): what to ask for, and the heading the card shows.
CARDS = {"mail": "EMAIL", "calendar": "CALENDAR EVENT", "slack": "SLACK"}


def ask_for_card(journey, kind, timeout=60):
    """A message that the stand-in answers with a proposal card of that kind; returns the card."""
    tree = journey.tree
    before = len(tree.find_all("label", CARDS[kind]))
    tree.type_into(tree.find("text", "Message"), "dev card: " + kind)
    tree.press("push button", "Send")
    tree.wait_for(lambda: len(tree.find_all("label", CARDS[kind])) > before, f"a new {kind} card", timeout)
    return card(journey, kind)


def card(journey, kind):
    """The newest card of that kind: the frame around its heading."""
    tree = journey.tree
    node = tree.find_all("label", CARDS[kind])[-1]
    while node is not None and role_of(node) != "frame":
        node = node.parent
    journey.check(node is not None, f"the {kind} card's heading is in no frame")
    return node


def decoded_bodies(request):
    """A request's body as text, and any base64 "raw" message inside it (a mail's MIME) decoded too."""
    texts = [request["body"]]
    try:
        raw = json.loads(request["body"]).get("raw")
    except (ValueError, AttributeError):
        raw = None
    if isinstance(raw, str):
        texts.append(base64.urlsafe_b64decode(raw + "=" * (-len(raw) % 4)).decode(errors="replace"))
    return texts


# Where the conversation itself goes (the turns and the stored thread): every card's text passes there.
CONVERSATION_PATHS = ("/chat/", "/v1/chat/")


def sends_with(journey, text):
    """The requests the stand-in answered, beside the conversation's own, whose body carries the text:
    what a card sent."""
    return [r for r in journey.standin.requests() if r["method"] in ("POST", "PUT", "PATCH")
            and not r["path"].startswith(CONVERSATION_PATHS) and any(text in body for body in decoded_bodies(r))]


def chats_sent(j):
    """The chat turns the stand-in was asked to answer (each with the thread so far)."""
    return [r["body"] for r in j.standin.requests() if r["method"] == "POST" and r["path"] == "/v1/chat/completions"]


def last_asked(j):
    """The user's words of the last chat turn the stand-in answered."""
    for body in reversed(chats_sent(j)):
        messages = json.loads(body).get("messages", [])
        for message in reversed(messages):
            if message.get("role") == "user":
                return message.get("content")
    return None
