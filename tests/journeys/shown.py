"""When a text showed: the accessibility events that show one, noted with the time each arrived, and the
walks of the tree that find it. The journeys that time the spoken words take these."""

import re
import time

import tree
from desktop import wait_until
from gi.repository import Atspi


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
            if regex.search(name if name is not None else tree.text_of(node)) and descends(node, within):
                return at
        return None


def descends(node, root):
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
