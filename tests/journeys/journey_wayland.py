"""Wayland: the application on a headless KWin, its keys given by the desktop's global shortcuts portal. The
assistant key (Right Alt) held in the compositor while the microphone says a sentence: the words show in the
thread; Escape over the held key cancels the turn. The dictation key held with a Wayland text field focused:
the words arrive in it, with an ending the clean-up adds whose characters a US keyboard lacks (pasted). KDE's
shortcuts take no Super key alone, so the dictation key is one a user there would choose: F8.

    /usr/bin/python3 tests/journeys/journey_wayland.py --build-dir build
"""

import sys
import time

import journey
import sound
import steps
import targets
import wayland
from desktop import wait_until
from journey_voice import chats_sent, shows, words_pattern

ASSISTANT_KEY = "Alt_R"
# KDE's global shortcuts take no Super key alone, and a hold key on Ctrl takes the Ctrl of every paste
# chord: the user has chosen F8 to dictate (its key code).
DICTATION_KEY = "F8"
DICTATION_KEY_CODE = 100
ASK = sound.SENTENCES["voice"]
CANCELLED = sound.SENTENCES["dinner"]
SAID = sound.SENTENCES["dictation"]
# What the stand-in's clean-up ends every dictation with: é, à and € are on no US keyboard.
ENDING = " — à bientôt, 5 €"


class WaylandTypingTarget(targets.TypingTarget):
    """The typing target drawn by the compositor: the newest window has the focus, and the window asks for it
    again itself (Wayland lets no other program activate a window)."""

    def focus(self):
        self.process.stdin.write(b"focus\n")
        self.process.stdin.flush()
        time.sleep(0.5)

    def active(self):
        return True


def walk(j, server):
    folder = j.shots.folder
    keyboard = j.desktop.portal_keyboard()

    with j.step("sign in on Wayland: the thread opens"):
        steps.start_signed_in(j)
        main = j.tree.find("frame", "Ondi")
        content = j.tree.find(role="layered pane", within=main, timeout=30)
        j.app.wait_log("global keys: the desktop portal", timeout=30)

    def panel_showing(text):
        def probe():
            return next((w for w in j.tree.windows() if w != main and shows(w, text)), None)
        return lambda: wait_until(f"{text} on the panel", probe, timeout=20, interval=0.02)

    ask = sound.speak(ASK, folder, "ask")
    with j.step("holding Right Alt in the compositor, the panel listens while the microphone speaks"):
        sound.say_holding(server, ASSISTANT_KEY, ask, f"{folder}/ask-heard.wav",
                          when_held=panel_showing(r"^LISTENING$"), keyboard=keyboard)

    with j.step("released: the words show in the thread"):
        j.tree.wait_text(words_pattern(ASK), within=content, timeout=60)
        j.check(any(all(w in b.lower() for w in ASK.key_words) for b in chats_sent(j)),
                "the stand-in was not asked about the spoken words")

    cancelled = sound.speak(CANCELLED, folder, "cancelled")
    with j.step("Escape over the held key cancels the turn: nothing is sent", go_on=True):
        before = len(chats_sent(j))
        sound.say_holding(server, ASSISTANT_KEY, cancelled, f"{folder}/cancelled-heard.wav",
                          when_held=panel_showing(r"^LISTENING$"), before_release=lambda: keyboard.tap("Escape"),
                          keyboard=keyboard)
        j.tree.gone(name="LISTENING", timeout=10)
        time.sleep(3)  # what a sent turn would take to reach the stand-in
        j.check(len(chats_sent(j)) == before, "the cancelled turn reached the stand-in")

    said = sound.speak(SAID, folder, "said")
    # Open past the step, so that its screenshot shows what arrived.
    target = WaylandTypingTarget(j.build_dir).start()
    try:
        with j.step("dictated into a Wayland text field: the words arrive, with characters a US keyboard lacks"):
            target.focus()
            sound.say_holding(server, DICTATION_KEY, said, f"{folder}/dictation-heard.wav",
                              when_held=panel_showing(r"^DICTATING$"), keyboard=keyboard)
            try:
                wait_until("the dictated words and their ending in the field",
                           lambda: SAID.is_heard_in(target.arrived()) and target.arrived().endswith(ENDING),
                           timeout=60, interval=0.05)
            finally:
                print(f"wayland: the field reads {target.field()!r}", flush=True)
    finally:
        target.stop()

if __name__ == "__main__":
    sys.exit(journey.run("journey_wayland", sound.with_sound(walk), standin_args=("--dictation-ending", ENDING),
                         desktop_class=wayland.WaylandDesktop, check_tools=wayland.check_tools,
                         settings={"Quillstead.hotkey.dictationKeyCode": DICTATION_KEY_CODE}))
