"""Voice: the assistant key (Right Alt) held while the microphone says a sentence: the panel shows it
listening, then transcribing, and the words appear in the thread; Escape over the held key cancels
the turn, so nothing is sent; a card the reply carries is approved by holding the key on the panel,
and the stand-in receives what it does. Prints the time from the key's release to the words shown in
the thread beside the bare recogniser's decode time of the same audio.

    /usr/bin/python3 tests/journeys/journey_voice.py --build-dir build
"""

import re
import subprocess
import sys
import time

import journey
import sound
import steps
from desktop import wait_until
from shown import ShownEvents, first_seen, shows, words_pattern
from steps import chats_sent, last_asked

ASSISTANT_KEY = "Alt_R"
# What the user says; the stand-in echoes it ("You said: ...") in its reply.
ASK = sound.SENTENCES["voice"]
# Said and then cancelled: it must reach neither the thread nor the stand-in.
CANCELLED = sound.SENTENCES["dinner"]
# The stand-in answers this with a calendar card of that title.
CARD_ASK = sound.SENTENCES["dictation"]
# What the stand-in's calendar card answers: a message starting so.
CARD_PHRASE = "schedule a meeting"
CARD_TITLE = "Design review"


def walk(j, server):
    # The sentences and what the microphone heard are kept beside the screenshots.
    folder = j.shots.folder
    build = j.build_dir
    events = ShownEvents()

    with j.step("sign in: the thread opens"):
        steps.start_signed_in(j)
        main = j.tree.find("frame", "Ondi")
        # The content beside the sidebar, where the thread shows.
        content = j.tree.find("filler", "Main pane", within=main, timeout=30)

    ask = sound.speak(ASK, folder, "ask")
    panel = {}

    def listening():
        # The panel is a small window of its own: found without walking the main window, so the
        # sentence starts about when a person would start speaking.
        def panel_listening():
            return next((w for w in j.tree.windows() if w != main and shows(w, r"^LISTENING$")), None)
        panel["window"] = wait_until("LISTENING on the panel", panel_listening, timeout=20, interval=0.02)

    with j.step("holding Right Alt, the panel listens while the microphone speaks"):
        held = sound.say_holding(server, ASSISTANT_KEY, ask, f"{folder}/ask-heard.wav", when_held=listening,
                                 before_release=events.clear)
        j.check("window" in panel, "the panel never showed LISTENING")

    with j.step("released: the panel transcribes, then the words show in the thread"):
        # The panel's tree is small: walked without a pause, a text it shows for a moment is not missed.
        transcribing = first_seen(events, r"^Transcribing…$", panel["window"], '"Transcribing…" on the panel',
                                  timeout=20, walk_every=0)
        shown = first_seen(events, words_pattern(ASK), content, "the spoken words in the thread")
        j.check(transcribing <= shown, "the words showed before the panel said it was transcribing")
        j.tree.wait_text(words_pattern(ASK), timeout=30)
        j.check(any(all(w in b.lower() for w in ASK.key_words) for b in chats_sent(j)),
                "the stand-in was not asked about the spoken words")
    bare = sound.decode(held.heard, build)

    def after_release(at):
        return f"{(at - held.released_at) * 1000:.0f} ms"
    print(f"voice: from the key's release: \"Transcribing…\" {after_release(transcribing)}, the words in the "
          f"thread {after_release(shown)}; the bare recogniser decodes the "
          f"{bare.audio_seconds:.2f} s the microphone heard in {bare.decode_ms:.0f} ms ({bare.text!r}): "
          f"{(shown - held.released_at) * 1000 - bare.decode_ms:.0f} ms more", flush=True)

    card_ask = sound.speak(CARD_ASK, folder, "card-ask")
    offered = False
    with j.step("a spoken ask whose reply carries a calendar card: the panel offers it", go_on=True):
        panel.clear()
        turns = len(chats_sent(j))
        sound.say_holding(server, ASSISTANT_KEY, card_ask, f"{folder}/card-heard.wav", when_held=listening)
        # Asked anything else, the stand-in answers with no card: no use waiting for one.
        wait_until("the spoken ask at the stand-in", lambda: len(chats_sent(j)) > turns, timeout=60)
        asked = last_asked(j) or ""
        # The stand-in's calendar card: its title on the panel.
        try:
            j.check(asked.lower().startswith(CARD_PHRASE), "the ask was not heard")
            first_seen(events, "^" + CARD_TITLE + "$", panel["window"], "calendar card on the panel")
        except AssertionError as error:
            raise AssertionError(f"{error}; the stand-in was asked {asked!r} (the bare recogniser hears "
                                 f"{sound.decode(f'{folder}/card-heard.wav', build).text!r})") from None
        offered = True

    # Without a card on the panel there is nothing to approve (the step before says why).
    with j.step("holding Right Alt on the panel approves the card: the stand-in books the event", go_on=True):
        j.check(offered, "no card was offered")
        before = len(steps.sends_with(j, CARD_TITLE))
        hold_key(ASSISTANT_KEY, 1.2)
        wait_until(f"{CARD_TITLE!r} event at the stand-in", lambda: len(steps.sends_with(j, CARD_TITLE)) > before,
                   timeout=30, interval=0.2, error=AssertionError)

    cancelled = sound.speak(CANCELLED, folder, "cancelled")
    before = len(chats_sent(j))

    def escape():
        press_key("Escape")

    with j.step("Escape over the held key cancels the turn: the panel goes"):
        panel.clear()
        sound.say_holding(server, ASSISTANT_KEY, cancelled, f"{folder}/cancelled-heard.wav", when_held=listening,
                          before_release=escape)
        j.check("window" in panel, "the panel never showed LISTENING")
        j.tree.gone(name="LISTENING", timeout=10)
        j.app.wait_log("cancelActiveTurn: Esc pressed", timeout=10)
        j.check(not j.tree.find_all(name=re.compile(words_pattern(CANCELLED))),
                "the cancelled words show in the thread")

    # A cancelled turn that went out anyway would reach the stand-in at its release, before the sentence
    # said again: one turn since the cancel shows that it never did.
    with j.step("said again after the cancel, the sentence is heard and sent, and only it", go_on=True):
        panel.clear()
        sound.say_holding(server, ASSISTANT_KEY, cancelled, f"{folder}/after-cancel-heard.wav", when_held=listening)
        try:
            first_seen(events, words_pattern(CANCELLED), content, "the spoken words in the thread")
        except AssertionError as error:
            raise AssertionError(f"{error}; the stand-in was asked {last_asked(j)!r} (the bare recogniser hears "
                                 f"{sound.decode(f'{folder}/after-cancel-heard.wav', build).text!r})") from None
        wait_until("the sentence said again at the stand-in", lambda: len(chats_sent(j)) > before, timeout=60,
                   interval=0.2, error=AssertionError)
        j.check(len(chats_sent(j)) == before + 1,
                f"{len(chats_sent(j)) - before} turns reached the stand-in since the cancel, not 1")


def press_key(key):
    subprocess.run(["xdotool", "key", key], check=True, timeout=10)


def hold_key(key, seconds):
    subprocess.run(["xdotool", "keydown", key], check=True, timeout=10)
    try:
        time.sleep(seconds)
    finally:
        subprocess.run(["xdotool", "keyup", key], check=True, timeout=10)


if __name__ == "__main__":
    sys.exit(journey.run("journey_voice", sound.with_sound(walk)))
