"""Wayland: the application on a headless KWin, its keys given by the desktop's global shortcuts portal, with the
keys a person who never chose one gets there. Tab in the compositor gives the account menu's button the focus,
and Space or Enter opens its menu, whose items the tree reads. The assistant key (Right Alt on this US layout)
held in the compositor while the microphone says a sentence: the words show in the thread; Escape over the held
key cancels the turn. KDE never fires Super alone, so the dictation key is F8 by default: held with a Wayland text field
focused, the words arrive in it, with an ending the clean-up adds whose characters a US keyboard lacks (pasted),
and the image that was on the clipboard is there again afterwards. Prints the time from each key's release to
the words shown beside the bare recogniser's decode of the same audio. Over the password field nothing is typed
and nothing goes out for clean-up; with the clipboard empty, the paste waits on no clipboard read; started again
without wl-clipboard, a dictation the layout cannot type ends with the panel saying what to install.

Then the same on a German layout, keys pressed by their place on the keyboard so that the compositor applies its
own layout: Right Alt is AltGr there, so the assistant key is F9; F9 held starts the turn, and AltGr still types.

    /usr/bin/python3 tests/journeys/journey_wayland.py --build-dir build
"""

import json
import os
import subprocess
import sys
import time

import journey
import sound
import steps
import targets
import wayland
from desktop import wait_until
from shown import ShownEvents, first_seen, shows, words_pattern
from tree import children_of, focus_watch, name_of, role_of, states_of
from tree import text_of as tree_text
from steps import chats_sent

ASSISTANT_KEY = "Alt_R"
# The product's dictation key under KDE, which never fires Super alone.
DICTATION_KEY = "F8"
ASK = sound.SENTENCES["voice"]
CANCELLED = sound.SENTENCES["dinner"]
SAID = sound.SENTENCES["dictation"]
# What the stand-in's clean-up ends every dictation with: é, à and € are on no US keyboard.
ENDING = " — à bientôt, 5 €"
# What the person had copied before dictating: an image, offered under its own type only.
SECURE_FIELD = "Can't type here — this field blocks dictation"
NO_CLIPBOARD = "Couldn't type or copy it — install wl-clipboard to dictate here"
# What the panel says once a dictation ends, whatever became of its words.
DICTATION_ENDED = r"^Typed it in$|^Copied to clipboard$|^Couldn't type|^Can't type here"
# How much longer than the bare decode a paste over an empty clipboard may take from release to words: the
# clipboard read it once waited on took 3 s, a dictation without it some tenths of a second.
EMPTY_CLIPBOARD_SLACK = 2.0
# The layout of the run, set for the German run this script starts after the US one.
LAYOUT = os.environ.get("QUILLSTEAD_JOURNEY_LAYOUT", "us")
ENVIRONMENT = dict(os.environ)  # before the journey's private desktop changes it
IMAGE = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                      "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201d6a8"
                      "a4b80000000049454e44ae426082")


def clipboard(*arguments):
    return subprocess.run(["wl-paste", *arguments], capture_output=True, timeout=10)


def kde_component():
    """KDE's list entry of the hold keys (kglobalaccel): its name and its shortcut ids."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(interface, method, argument):
        return bus.call_sync("org.kde.kglobalaccel", "/component/quillstead", interface, method,
                             GLib.Variant("(s)", (argument,)), None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    name = call("org.freedesktop.DBus.Properties", "GetAll", "org.kde.kglobalaccel.Component")["friendlyName"]
    return name, sorted(call("org.kde.kglobalaccel.Component", "shortcutNames", "default"))


def reassign_in_kde(shortcut_id, text, qt_key):
    """As KDE's shortcut settings do for another program's shortcut: the key of one of Ondi's entries changed."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "setForeignShortcut",
                  GLib.Variant("(asai)", (["quillstead", shortcut_id, "Ondi", text], [qt_key])), None,
                  Gio.DBusCallFlags.NONE, 5000, None)


def dictated_transcripts(j):
    """The transcripts the stand-in was asked to clean up, in order."""
    return [json.loads(r["body"]).get("transcript", "") for r in j.standin.requests()
            if r["method"] == "POST" and r["path"] == "/chat/dictation"]


class WaylandTypingTarget(targets.TypingTarget):
    """The typing target drawn by the compositor: the newest window has the focus, and the window asks for it
    again itself (Wayland lets no other program activate a window)."""

    def focus(self):
        self.process.stdin.write(b"focus\n")
        self.process.stdin.flush()
        wait_until("the typing target's window to have the keyboard", lambda: self.reported_active, timeout=10,
                   interval=0.02)

    def active(self):
        return self.reported_active

    def focus_password(self):
        self.process.stdin.write(b"password\n")
        self.process.stdin.flush()
        wait_until("the typing target's window to have the keyboard", lambda: self.reported_active, timeout=10,
                   interval=0.02)


def panel_showing(j, main, text):
    def probe():
        return next((w for w in j.tree.windows() if w != main and shows(w, text)), None)
    return lambda: wait_until(f"{text} on the panel", probe, timeout=20, interval=0.02)


def without_wl_clipboard(folder):
    """A PATH of links to every program on this one but wl-copy and wl-paste."""
    bin_folder = os.path.join(folder, "no-wl-clipboard")
    os.makedirs(bin_folder, exist_ok=True)
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            link = os.path.join(bin_folder, name)
            if name in ("wl-copy", "wl-paste") or os.path.lexists(link):
                continue
            os.symlink(os.path.join(directory, name), link)
    return bin_folder


def focused():
    node = focus_watch().focused()
    return node if node is not None and "focused" in states_of(node) else None


def label(node):
    return f"{role_of(node)} {name_of(node)!r}" if node is not None else "nothing"


def tab_to(j, keyboard, role, name, limit=80):
    """Tab in the compositor until the control has the focus, as the tree's focus events tell it."""
    passed = []
    for _ in range(limit):
        node = focused()
        if node is not None and role_of(node) == role and name_of(node) == name:
            return node
        passed.append(label(node))
        keyboard.tap("Tab")
        j.tree.wait_for(lambda: focused() is not None and focused() != node,
                        f"the focus to move on from {label(node)} with Tab", 5)
    raise AssertionError(f"{role} {name!r} is not on the Tab chain; it passed {passed[-20:]!r}")


def open_menu(j, keyboard, opening, how):
    """The items of the menu `opening` opens over the focused button, read once Down has moved into it."""
    opening()
    keyboard.tap("Down")
    item = j.tree.wait_for(lambda: focused() if focused() is not None and role_of(focused()) == "menu item" else None,
                           f"item of the menu {how} opened, focused by Down", 10)
    menu = item
    while menu is not None and role_of(menu) not in ("menu", "popup menu"):
        menu = menu.parent
    return [name_of(child) for child in children_of(menu) if role_of(child) == "menu item"] if menu else []


def hold_downs(j):
    """How many hold-key presses the application logged."""
    return j.app.log().count(" down (")


def check_no_stall(j):
    """The hang monitor's own word: the window's thread never waited on the compositor during the sign-in."""
    stalls = [line for line in j.app.log().splitlines() if "main thread recovered after" in line]
    j.check(not stalls, f"the window stalled during the first sign-in: {stalls}")


def walk(j, server):
    folder = j.shots.folder
    keyboard = j.desktop.portal_keyboard()

    with j.step("sign in on Wayland: the thread opens"):
        steps.start_signed_in(j)
        main = j.tree.find("frame", "Ondi")
        content = j.tree.find("filler", "Main pane", within=main, timeout=30)
        j.app.wait_log("global keys: the desktop portal", timeout=30)

    with j.step("the first sign-in never held the window's thread up", go_on=True):
        check_no_stall(j)

    with j.step("the keys are ones KDE delivers, and the window names them"):
        j.app.wait_log("dictation key: Right Super never reaches Ondi on this desktop — F8 by default", timeout=10)
        j.app.wait_log("grabbed", timeout=30)
        j.app.wait_log("setGlobalKeys: Global keys: Desktop portal — Available", timeout=30)
        j.tree.wait_text(r"hold Right Alt", within=main, timeout=20)
        wanted = ("Ondi", ["dictate:ALT+F8", "dictate:F8", "talk:Alt_R"])
        wait_until("KDE's list naming Ondi's keys and no others", lambda: kde_component() == wanted, timeout=10)

    with j.step("the account menu: Tab gives its button the focus; Space, Enter and its accessibility action open it",
                go_on=True):
        button = tab_to(j, keyboard, "push button", steps.ACCOUNT_MENU)
        openings = {"Space": lambda: keyboard.tap("space"), "Enter": lambda: keyboard.tap("Return"),
                    "its accessibility action": lambda: button.queryAction().doAction(0)}
        for how, opening in openings.items():
            items = open_menu(j, keyboard, opening, how)
            j.check("Settings" in items and "Log out" in items, f"the menu {how} opened reads {items!r}")
            keyboard.tap("Escape")
            j.tree.wait_for(lambda: focused() == button, f"the focus back on the account button after {how}", 10)

    def panel_showing(text):
        return globals()["panel_showing"](j, main, text)

    ask = sound.speak(ASK, folder, "ask")
    # When the words showed is when the event that showed them arrived, as the X11 journey measures
    # it: a walk of the thread that finds them comes up to a walk later.
    events = ShownEvents()
    with j.step("holding Right Alt in the compositor, the panel listens while the microphone speaks"):
        ask_held = sound.say_holding(server, ASSISTANT_KEY, ask, f"{folder}/ask-heard.wav",
                                     when_held=panel_showing(r"^LISTENING$"), before_release=events.clear,
                                     keyboard=keyboard)

    with j.step("released: the words show in the thread"):
        held = ask_held
        shown_at = first_seen(events, words_pattern(ASK), content, "the spoken words in the thread")
        j.tree.wait_text(words_pattern(ASK), within=content, timeout=60)
        bare = sound.decode(held.heard, j.build_dir)
        print(f"wayland: from the assistant key's release to the words in the thread: "
              f"{(shown_at - held.released_at) * 1000:.0f} ms; the bare recogniser decodes the "
              f"{bare.audio_seconds:.2f} s heard in {bare.decode_ms:.0f} ms", flush=True)
        j.check(any(all(w in b.lower() for w in ASK.key_words) for b in chats_sent(j)),
                "the stand-in was not asked about the spoken words")

    cancelled = sound.speak(CANCELLED, folder, "cancelled")
    turns_before_cancel = len(chats_sent(j))
    with j.step("Escape over the held key cancels the turn: the panel goes", go_on=True):
        sound.say_holding(server, ASSISTANT_KEY, cancelled, f"{folder}/cancelled-heard.wav",
                          when_held=panel_showing(r"^LISTENING$"), before_release=lambda: keyboard.tap("Escape"),
                          keyboard=keyboard)
        j.tree.gone(name="LISTENING", timeout=10)
        j.app.wait_log("cancelActiveTurn: Esc pressed", timeout=10)

    said = sound.speak(SAID, folder, "said")
    # Open past the step, so that its screenshot shows what arrived.
    target = WaylandTypingTarget(j.build_dir).start()
    try:
        with j.step("dictated into a Wayland text field: exactly the words and their ending, the image back after"):
            subprocess.run(["wl-copy", "--type", "image/png"], input=IMAGE, check=True, timeout=10)
            target.focus()
            held = sound.say_holding(server, DICTATION_KEY, said, f"{folder}/dictation-heard.wav",
                                     when_held=panel_showing(r"^DICTATING$"), keyboard=keyboard)
            try:
                wait_until("the dictated words and their ending in the field",
                           lambda: SAID.is_heard_in(target.arrived()) and target.arrived().endswith(ENDING),
                           timeout=60, interval=0.02)
                arrived_at = time.monotonic()
            finally:
                print(f"wayland: the field reads {target.field()!r}", flush=True)
            bare = sound.decode(held.heard, j.build_dir)
            print(f"wayland: from the dictation key's release to the words in the field: "
                  f"{(arrived_at - held.released_at) * 1000:.0f} ms; the bare recogniser decodes the "
                  f"{bare.audio_seconds:.2f} s heard in {bare.decode_ms:.0f} ms", flush=True)
            # A cancelled turn that went out anyway would have reached the stand-in at its release,
            # before this dictation's clean-up.
            j.check(len(chats_sent(j)) == turns_before_cancel, "the cancelled turn reached the stand-in")
            transcripts = dictated_transcripts(j)
            j.check(len(transcripts) == 1, f"the stand-in cleaned up {len(transcripts)} dictations")
            expected = target.initial + transcripts[-1] + ENDING
            j.check(target.field() == expected, f"the field reads {target.field()!r}, not {expected!r}")
            wait_until("the image back on the clipboard",
                       lambda: clipboard("--type", "image/png").stdout == IMAGE, timeout=10, interval=0.2)

        with j.step("dictated over a password field: refused, nothing typed and nothing sent for clean-up",
                    go_on=True):
            cleanups = len(dictated_transcripts(j))
            field = target.field()
            target.focus_password()
            sound.say_holding(server, DICTATION_KEY, said, f"{folder}/password-heard.wav",
                              when_held=panel_showing(r"^DICTATING$"), keyboard=keyboard)
            # Shown once the dictation ends, however it ends: only then is what it sent known.
            j.tree.wait_text("^" + SECURE_FIELD + "$", timeout=60)
            j.check(target.password_length == len("hunter2"),
                    f"the password field holds {target.password_length} characters, not the 7 it had")
            j.check(target.field() == field, f"the message field changed to {target.field()!r}")
            sent = len(dictated_transcripts(j)) - cleanups
            j.check(sent == 0, f"what was said over the password field went out for clean-up {sent} times")

        with j.step("the clipboard empty, a dictation that pastes its ending waits on no clipboard read", go_on=True):
            subprocess.run(["wl-copy", "--clear"], check=True, timeout=10)
            target.focus()
            before = target.field()
            held = sound.say_holding(server, DICTATION_KEY, said, f"{folder}/empty-clipboard-heard.wav",
                                     when_held=panel_showing(r"^DICTATING$"), keyboard=keyboard)
            wait_until("the dictated words and their ending after what the field held",
                       lambda: len(target.field()) > len(before) and target.field().startswith(before)
                       and target.field().endswith(ENDING), timeout=60, interval=0.02)
            arrived_at = time.monotonic()
            bare = sound.decode(held.heard, j.build_dir)
            taken = arrived_at - held.released_at
            print(f"wayland: over an empty clipboard, from the dictation key's release to the words in the field: "
                  f"{taken * 1000:.0f} ms; the bare recogniser decodes the {bare.audio_seconds:.2f} s heard in "
                  f"{bare.decode_ms:.0f} ms", flush=True)
            j.check(taken < bare.decode_ms / 1000 + EMPTY_CLIPBOARD_SLACK,
                    f"over an empty clipboard the words took {taken:.1f} s, more than {EMPTY_CLIPBOARD_SLACK:.0f} s "
                    f"over the bare decode")
    finally:
        target.stop()

    with j.step("the assistant key changed to F9 in KDE's shortcut settings: the window names F9"):
        reassign_in_kde("talk:Alt_R", "Hold to talk to Ondi", 0x01000038)  # Qt's F9
        j.app.wait_log("assistant key: the desktop triggers it with F9 — named F9", timeout=20)
        j.tree.wait_text(r"hold F9", within=main, timeout=20)

    with j.step("without wl-clipboard, words the layout cannot type: the panel says what to install, not that they "
                "arrived", go_on=True):
        j.app.stop()
        j.app.extra_env["PATH"] = without_wl_clipboard(j.desktop.folder)
        steps.start_again(j)
        main = j.tree.find("frame", "Ondi")
        j.app.wait_log("setGlobalKeys: Global keys: Desktop portal — Available", timeout=30)
        target = WaylandTypingTarget(j.build_dir).start()
        try:
            target.focus()
            sound.say_holding(server, DICTATION_KEY, said, f"{folder}/no-wl-clipboard-heard.wav",
                              when_held=panel_showing(r"^DICTATING$"), keyboard=keyboard)
            told = tree_text(j.tree.wait_text(DICTATION_ENDED, timeout=60))
            j.check(told == NO_CLIPBOARD, f"the panel says {told!r}, not {NO_CLIPBOARD!r}")
        finally:
            target.stop()



class GermanDesktop(wayland.WaylandDesktop):
    """The Wayland desktop with KDE's layout set to German, for the compositor and for the application alike."""

    def _start_display(self):
        for config in (os.environ["XDG_CONFIG_HOME"], os.path.join(self.folder, "profile", "config")):
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "kxkbrc"), "w") as kxkbrc:
                kxkbrc.write("[Layout]\nLayoutList=de\nUse=true\n")
        super()._start_display()


def walk_german(j, server):
    folder = j.shots.folder
    keys = wayland.PhysicalKeys(j.desktop.portal_keyboard())

    with j.step("sign in on a German layout"):
        steps.start_signed_in(j)
        main = j.tree.find("frame", "Ondi")
        content = j.tree.find("filler", "Main pane", within=main, timeout=30)
        j.app.wait_log("setGlobalKeys: Global keys: Desktop portal — Available", timeout=30)

    with j.step("the first sign-in never held the window's thread up", go_on=True):
        check_no_stall(j)

    with j.step("Right Alt is AltGr here: the assistant key is F9, and the window names it", go_on=True):
        j.app.wait_log("assistant key: Right Alt never reaches Ondi on this desktop — F9 by default", timeout=30)
        j.tree.wait_text(r"hold F9", within=main, timeout=20)

    ask = sound.speak(ASK, folder, "ask")
    with j.step("F9 held by its place on the keyboard: the panel listens, and the words show in the thread",
                go_on=True):
        sound.say_holding(server, "F9", ask, f"{folder}/ask-heard.wav", when_held=panel_showing(j, main, r"^LISTENING$"),
                          keyboard=keys)
        j.tree.wait_text(words_pattern(ASK), within=content, timeout=60)

    target = WaylandTypingTarget(j.build_dir).start()
    try:
        with j.step("AltGr types in another application and starts nothing: Y, AltGr+Q and Z give z@y", go_on=True):
            target.focus()
            downs = hold_downs(j)
            keys.tap("Y")
            keys.down("AltGr")
            keys.tap("Q")
            keys.up("AltGr")
            keys.tap("Z")
            wanted = target.initial + "z@y"
            try:
                wait_until("z@y in the field", lambda: target.field() == wanted, timeout=10, interval=0.02)
            finally:
                print(f"wayland (German): the field reads {target.field()!r}", flush=True)
            j.check(hold_downs(j) == downs, "AltGr started a hold")
    finally:
        target.stop()


def main():
    standin = ("--dictation-ending", ENDING)
    if LAYOUT == "de":
        return journey.run("journey_wayland_de", sound.with_sound(walk_german), standin_args=standin,
                           desktop_class=GermanDesktop, check_tools=wayland.check_tools)
    us = journey.run("journey_wayland", sound.with_sound(walk), standin_args=standin,
                     desktop_class=wayland.WaylandDesktop, check_tools=wayland.check_tools)
    if us == 77:
        return us
    # A desktop of its own: the layout is read when the compositor starts.
    german = subprocess.run([sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                            env=dict(ENVIRONMENT, QUILLSTEAD_JOURNEY_LAYOUT="de")).returncode
    print(f"journey_wayland: US layout {'passed' if us == 0 else 'failed'}, German layout "
          f"{ {0: 'passed', 77: 'skipped'}.get(german, 'failed') }", flush=True)
    return us if us != 0 else (0 if german == 77 else german)


if __name__ == "__main__":
    sys.exit(main())
