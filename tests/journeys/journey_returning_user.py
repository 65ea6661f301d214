#!/usr/bin/python3
"""A user who finished onboarding on this computer before signs in, talks to Ondi, looks at every
sidebar screen and every settings tab, starts the application a second time while it runs, quits, and
starts again: the thread and its messages are kept and it opens at the newest message."""

import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import shots  # noqa: E402
import steps  # noqa: E402
from tree import NotFound, extents, inside, keys, text_of  # noqa: E402

NOTES = ("Journey note one", "Journey note two", "Journey note three")
# Buttons that show only a symbol: a person finds them by what they draw.
ICON_BUTTONS = ("Attach files", "Talk to Ondi", "Send", "Notifications", "New project")


def content_texts(tree, area):
    return [t for t in tree.texts(within=area) if re.search(r"\w\w", t)]


def screen_shown(tree, screen):
    """The pane beside the sidebar, when it shows that screen: its title first, then content or its
    empty state (words a person can read)."""
    pane = tree.find("filler", "Main pane")
    texts = content_texts(tree, pane)[1:]  # past the pane's own name
    if screen == "Ondi":  # the thread: its conversation under a header with the assistant's name
        titled = screen in texts and next(tree.matching("document frame", "Conversation", within=pane), None) is not None
    else:
        titled = texts[:1] == [screen]
    return pane if titled and len(texts) >= 3 else None


def check_sidebar_screen(j, screen, pointer=True):
    tree = j.tree
    tree.press("page tab", screen, pointer=pointer)
    tree.wait_for(lambda: screen_shown(tree, screen), f"the {screen} screen with content", 15)
    j.audit(screen)


def settings_tabs(tree, sheet):
    """The sheet's tab list: the tabs beside its "SETTINGS" heading."""
    navigation = tree.find("label", "SETTINGS", within=sheet).parent
    return [text_of(tab) for tab in tree.find_all("page tab", within=navigation)]


def check_settings_tab(j, sheet, tab):
    tree = j.tree
    tree.press("page tab", tab, within=sheet, pointer=True)
    # The column right of the tab list: the tab's name as its header, its close button, then the panel.
    column = tree.find("push button", "Close settings", within=sheet).parent
    tree.find("label", tab, within=column)

    def panel_words():
        return [t for t in content_texts(tree, column) if t not in (tab, "Close settings")]
    try:
        words = tree.wait_for(panel_words, f"content in the {tab!r} tab", 15)
    except NotFound:
        raise AssertionError(f"the {tab!r} tab is blank: the sheet shows only its header") from None
    print(f"  {tab}: {words[0][:60]!r} and {len(words) - 1} more texts")
    j.audit(f"Settings, {tab}")


def thread_kept(j):
    """Each message sent and each reply is in the thread, read from its end up to its start as a person
    scrolls it."""
    conversation = j.tree.find("document frame", "Conversation")
    texts = set(j.tree.texts(within=conversation))
    for _ in range(6):
        j.tree.scroll(conversation, -10)
        texts |= set(j.tree.texts(within=conversation))
    missing = [t for note in NOTES for t in (note, "You said: " + note) if t not in texts]
    j.check(not missing, f"the thread lacks {missing!r}")


def newest_shown(j):
    """The last reply of the thread is on the screen, not above or below the conversation's view."""
    tree = j.tree
    newest = tree.wait_text(re.compile("^You said: " + re.escape(NOTES[-1]) + "$"), timeout=30)
    conversation = tree.find("document frame", "Conversation")
    tree.wait_for(lambda: inside(newest, conversation), "the newest reply scrolled into view", 10)


def main(j):
    with j.step("sign in through the development opener"):
        steps.start_signed_in(j)

    with j.step("the icon-only buttons draw their icons", go_on=True):
        blank = []
        for name in ICON_BUTTONS:
            button = j.tree.find("push button", name)
            if shots.ink(extents(button)) < 0.02:
                blank.append(name)
        j.check(not blank, f"these buttons draw nothing: {blank!r}")

    with j.step("talk to Ondi"):
        for note in NOTES:
            steps.send_message(j, note)
        thread_kept(j)

    for screen in steps.SIDEBAR_SCREENS[1:] + steps.SIDEBAR_SCREENS[:1]:
        with j.step(f"sidebar screen {screen}", go_on=True):
            check_sidebar_screen(j, screen)
    with j.step("a sidebar row pressed by a screen reader opens its screen", go_on=True):
        check_sidebar_screen(j, "Tasks", pointer=False)
    j.tree.press("page tab", "Ondi", pointer=True)

    with j.step("open settings"):
        steps.open_account_menu_item(j, "Settings")
        sheet = j.tree.find("dialog", "Settings")
    tabs = settings_tabs(j.tree, sheet)
    j.check(len(tabs) > 1, f"settings shows no tabs: {tabs!r}")
    for tab in tabs:
        with j.step(f"settings tab {tab}", go_on=True):
            check_settings_tab(j, sheet, tab)
    with j.step("close settings"):
        j.tree.press("push button", "Close settings", within=sheet)
        j.tree.gone("dialog", "Settings")

    with j.step("the account menu names its items as written", go_on=True):
        try:
            steps.open_account_menu_item(j, "Help & feedback")
        except NotFound:
            items = [text_of(item) for item in j.tree.find_all("menu item", within=j.tree.popup_menu())]
            keys("Escape")
            raise AssertionError(f"no item \"Help & feedback\" in the account menu: {items!r}") from None
        j.tree.find("dialog", re.compile("[Hh]elp|[Ff]eedback"))
        keys("Escape")

    with j.step("a second start brings the running window forward", go_on=True):
        window = steps.main_window_id(j)
        subprocess.run(["xdotool", "windowminimize", "--sync", window], check=True, timeout=10)
        j.check(window not in steps.visible_windows(j), "the window still shows after minimising it")
        try:
            second = j.app.start_again_beside()
            j.check(j.app.running(), "the running application ended when started a second time")
            j.check(second.returncode == 0, f"the second start ended with status {second.returncode}: "
                    + second.stderr.decode(errors="replace")[-2000:])
            j.tree.wait_for(lambda: window in steps.visible_windows(j) and steps.active_window() == window,
                         "the running window shown and active after the second start", 15)
        finally:
            # Whatever the second start did, the rest of the journey needs the window back.
            subprocess.run(["xdotool", "windowactivate", window], capture_output=True, timeout=10)

    with j.step("quit by closing the window"):
        steps.close_window(j)
        status = j.app.wait_ended(timeout=30)
        j.check(status == 0, f"the application ended with status {status}")

    with j.step("start again: signed in or signing in, the thread is there"):
        j.app.start()
        j.tree.wait_application()
        try:
            j.tree.press("push button", steps.SIGN_IN, timeout=15)
            j.app.wait_log("dev opener: signed in at the stand-in")
        except NotFound:
            pass  # still signed in
        steps.wait_main_window(j)
        steps.put_tips_away(j)

    with j.step("the thread opens at its newest message", go_on=True):
        newest_shown(j)

    with j.step("every message kept"):
        thread_kept(j)


if __name__ == "__main__":
    sys.exit(journeys.run("journey_returning_user", main))
