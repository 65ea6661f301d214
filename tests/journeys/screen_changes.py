"""What the application tells a screen reader of its changes while something happens: the objects it shows,
as AT-SPI events, and which objects showed before and after. A screen reader reads through all of them, and
drops what it is told amid a flood."""

import collections

from gi.repository import Atspi

from tree import name_of, pump_events, role_of, walk

SHOWING = "object:state-changed:showing"


def path_of(node):
    try:
        return node.path
    except Exception:
        return None


class ScreenChanges:
    """From `start()` to `stop()`: the process's shows by object, and the showing objects of its windows at
    both ends."""

    def __init__(self, tree):
        self.tree = tree
        self.shows = collections.Counter()
        self.before = {}
        self.after = {}
        self.listener = Atspi.EventListener.new(self._on_event)

    def _showing_now(self):
        return {path_of(node): (role_of(node), name_of(node)[:40]) for root in self.tree.windows()
                for node in walk(root)}

    def start(self):
        self.before = self._showing_now()
        self.listener.register(SHOWING)
        return self

    def _on_event(self, event):
        try:
            if event.source.get_process_id() != self.tree.pid:
                return
        except Exception:
            return
        if event.detail1:
            self.shows[path_of(event.source)] += 1

    def stop(self):
        pump_events()
        self.listener.deregister(SHOWING)
        self.after = self._showing_now()
        return self

    def faults(self, still=()):
        """What a screen reader was told for nothing (objects of a role in `still` aside): an object that showed
        before and is gone (made anew?), an object that shows at the end and was shown twice."""
        found = []
        for path, (role, name) in self.before.items():
            if path not in self.after and role not in still:
                found.append(f"{role} {name!r} showed before and is gone (made again?)")
        for path, count in self.shows.items():
            if count > 1 and path in self.after and self.after[path][0] not in still:
                found.append(f"{self.after[path][0]} {self.after[path][1]!r} shown {count} times")
        return found
