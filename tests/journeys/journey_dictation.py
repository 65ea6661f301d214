"""Dictation: the dictation key (right Super) held while the microphone says a sentence, with another
application's field focused: into quillstead-typing-target, XTerm and a GTK entry the words arrive,
and into a password field nothing is typed or sent and the panel says why. Prints, for each target, the time
from the key's release to the words in it beside the bare recogniser's decode time of the same audio.

    /usr/bin/python3 tests/journeys/journey_dictation.py --build-dir build
"""

import sys
import time

import journey
import sound
import steps
import targets
from desktop import wait_until
from shown import shows

DICTATION_KEY = "Super_R"
SAID = sound.SENTENCES["dictation"]
SECURE_FIELD = "Can't type here — this field blocks dictation"


def walk(j, server):
    folder = j.shots.folder
    build = j.build_dir
    missing = targets.targets_missing(build)
    j.check(not missing, f"the dictation targets need: {', '.join(missing)}")

    with j.step("sign in: the application runs in the background of the other windows"):
        steps.start_signed_in(j)
        main = j.tree.find("frame", "Ondi")

    said = sound.speak(SAID, folder, "said")

    def dictating():
        def panel_dictating():
            return next((w for w in j.tree.windows() if w != main and shows(w, r"^DICTATING$")), None)
        wait_until("DICTATING on the panel", panel_dictating, timeout=20, interval=0.02)

    def dictate_into(target, name):
        target.focus()
        return sound.say_holding(server, DICTATION_KEY, said, f"{folder}/{name}-heard.wav", when_held=dictating)

    def report(name, held, arrived_at):
        bare = sound.decode(held.heard, build)
        print(f"dictation: from the key's release to the words in {name}: "
              f"{(arrived_at - held.released_at) * 1000:.0f} ms; the bare recogniser decodes the "
              f"{bare.audio_seconds:.2f} s the microphone heard in {bare.decode_ms:.0f} ms ({bare.text!r}): "
              f"{(arrived_at - held.released_at) * 1000 - bare.decode_ms:.0f} ms more", flush=True)

    def arrival(target, what):
        """When the key words were in the target, polled as they arrive."""
        return wait_until(f"the spoken words in {what}",
                          lambda: time.monotonic() if SAID.is_heard_in(target.arrived()) else None,
                          timeout=60, interval=0.01)

    with j.step("dictated into the typing target: the words arrive in its message field", go_on=True):
        with targets.TypingTarget(build) as target:
            held = dictate_into(target, "typing-target")
            try:
                arrival(target, "the typing target")
            except TimeoutError:
                raise AssertionError(f"the message field holds {target.field()!r} (the bare recogniser hears "
                                     f"{sound.decode(held.heard, build).text!r})") from None
            report("the typing target", held, target.changed_at)

    with j.step("dictated into XTerm: the words arrive at its program", go_on=True):
        with targets.Terminal(folder) as target:
            held = dictate_into(target, "xterm")
            try:
                arrived_at = arrival(target, "XTerm")
            except TimeoutError:
                raise AssertionError(f"XTerm sent its program {target.arrived()!r}") from None
            report("XTerm", held, arrived_at)

    with j.step("dictated into a GTK entry: the words are in it", go_on=True):
        with targets.Entry() as target:
            dictate_into(target, "gtk-entry")
            # Read once the panel says what it did: reading presses Return, which ends the entry.
            j.tree.wait_text(r"^Typed it in$|^Copied to clipboard$|blocks dictation", timeout=60)
            text = target.arrived()
            j.check(SAID.is_heard_in(text), f"the entry holds {text!r} (the bare recogniser hears "
                    f"{sound.decode(f'{folder}/gtk-entry-heard.wav', build).text!r})")

    with j.step("dictated into a password field: nothing is typed, nothing is sent, and the panel says why",
                go_on=True):
        with targets.PasswordEntry() as target:
            cleanups_before = len(dictation_cleanups(j))
            dictate_into(target, "password")
            j.tree.wait_text("^" + SECURE_FIELD + "$", timeout=60)
            text = target.arrived()
            j.check(text == "", f"the password field holds {len(text)} characters")
            sent = len(dictation_cleanups(j)) - cleanups_before
            j.check(sent == 0, f"what was said over the password field went to the server for clean-up {sent} times")


def dictation_cleanups(j):
    """The clean-up requests the stand-in answered: each carries what was said."""
    return [r for r in j.standin.requests() if r["method"] == "POST" and r["path"] == "/chat/dictation"]


if __name__ == "__main__":
    sys.exit(journey.run("journey_dictation", sound.with_sound(walk)))
