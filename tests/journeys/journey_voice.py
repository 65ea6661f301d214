"""Voice: the assistant key (Right Alt) held while the microphone says a sentence: the panel shows it
listening, then transcribing, and the words appear in the thread; Escape over the held key cancels
the turn, so nothing is sent; a card the reply carries is approved by holding the key on the panel,
and the stand-in receives what it does. Prints the time from the key's release to the words shown in
the thread beside the bare recogniser's decode time of the same audio.

    /usr/bin/python3 tests/journeys/journey_voice.py --build-dir build
"""

import json
import re
import subprocess
import sys
import time

import journey
import sound
import steps
import tree
from desktop import wait_until
from gi.repository import Atspi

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


class ShownEvents:
    """The accessibility events that show a text, with the time each arrived. The listener only notes
    them: reading a node costs a round trip to the application, and events that wait behind those
    arrive late. They are read afterwards, when a walk of the tree has already found the text."""

    KINDS = ("object:state-changed:showing", "object:property-change:accessible-name", "object:text-changed:insert")

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self._note)
        for kind in self.KINDS:
            self.listener.register(kind)

    def _note(self, event):
        name = event.any_data if isinstance(event.any_data, str) else None
        self.events.append((time.monotonic(), event.source, name))

    def clear(self):
        tree.pump_events()
        self.events.clear()

    def first(self, pattern, within):
        """When the first noted node showing a text matching `pattern` inside `within` showed."""
        regex = re.compile(pattern)
        for at, node, name in self.events:
            if regex.search(name if name is not None else tree.text_of(node)) and inside(node, within):
                return at
        return None


def inside(node, root):
    for _ in range(60):
        if node is None:
            return False
        if node == root:
            return True
        node = node.parent
    return False


def first_seen(events, pattern, within, what, timeout=60.0, walk_every=1.5):
    """When a text matching `pattern` first showed inside `within`: the time the event that showed it
    arrived, else (no such event noted) the time the walk of the tree that found it began. Between
    walks the events are pumped and noted at once; during a walk they wait, so one that arrives then
    is noted up to a walk late."""
    next_walk = time.monotonic()

    def seen():
        nonlocal next_walk
        tree.pump_events()
        if time.monotonic() < next_walk:
            return None
        began = time.monotonic()
        if shows(within, pattern):
            tree.pump_events()
            noted = events.first(pattern, within)
            return noted if noted is not None and noted <= began else began
        next_walk = time.monotonic() + walk_every
        return None

    return wait_until(what, seen, timeout=timeout, interval=0.002, error=AssertionError)


def shows(root, pattern):
    regex = re.compile(pattern)
    return any(regex.search(tree.text_of(node)) for node in tree.walk(root))


def words_pattern(sentence):
    return "(?i)" + "".join(rf"(?=.*\b{re.escape(word)}\b)" for word in sentence.key_words)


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


def walk(j, server):
    # The sentences and what the microphone heard are kept beside the screenshots.
    folder = j.shots.folder
    build = j.build_dir
    events = ShownEvents()

    with j.step("sign in: the thread opens"):
        steps.start_signed_in(j)
        main = j.tree.find("frame", "Ondi")
        # The content beside the sidebar, where the thread shows.
        content = j.tree.find(role="layered pane", within=main, timeout=30)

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

    with j.step("Escape over the held key cancels the turn: the panel goes, nothing is sent"):
        panel.clear()
        sound.say_holding(server, ASSISTANT_KEY, cancelled, f"{folder}/cancelled-heard.wav", when_held=listening,
                          before_release=escape)
        j.check("window" in panel, "the panel never showed LISTENING")
        j.tree.gone(name="LISTENING", timeout=10)
        time.sleep(3)  # what a sent turn would take to reach the stand-in
        j.check(len(chats_sent(j)) == before, "the cancelled turn reached the stand-in")
        j.check(not j.tree.find_all(name=re.compile(words_pattern(CANCELLED))),
                "the cancelled words show in the thread")

    with j.step("said again after the cancel, the sentence is heard and sent", go_on=True):
        panel.clear()
        sound.say_holding(server, ASSISTANT_KEY, cancelled, f"{folder}/after-cancel-heard.wav", when_held=listening)
        try:
            first_seen(events, words_pattern(CANCELLED), content, "the spoken words in the thread")
        except AssertionError as error:
            raise AssertionError(f"{error}; the stand-in was asked {last_asked(j)!r} (the bare recogniser hears "
                                 f"{sound.decode(f'{folder}/after-cancel-heard.wav', build).text!r})") from None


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
