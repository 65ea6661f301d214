"""A person who uses only the keyboard: the focus is found where the focus events put it, moved by Tab,
and each control it stops on must look focused (its pixels differ from when the focus has gone on). No
pointer and no accessibility actions: only keys."""

import re
import subprocess

from tree import describe, extents, focus_watch, keys, matches, name_of, role_of, states_of

# The ring is drawn just outside the control: its band is looked at with the control.
RING = 4


def focused(j):
    node = focus_watch().focused()
    return node if node is not None and "focused" in states_of(node) else None


def area(node):
    box = extents(node)
    return (box.x - RING, box.y - RING, box.width + 2 * RING, box.height + 2 * RING)


def grab(box):
    x, y, width, height = box
    return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{max(0, x)}+{max(0, y)}",
                           "+repage", "rgb:-"], capture_output=True, timeout=30, check=True).stdout


class Walk:
    """Tab stops one after another, each checked to look focused while it has the focus."""

    def __init__(self, j):
        self.j = j
        self.unseen = []
        # The ring shows once the keyboard has moved: the stop a screen starts on is looked at from the
        # first key on.
        self.moved = False

    def step(self, chord="Tab"):
        """Moves the focus on with `chord`; the stop it leaves must have looked focused."""
        before = focused(self.j)
        box = area(before) if before is not None else None
        shown = grab(box) if self.moved and box and box[2] > 0 and box[3] > 0 else None
        keys(chord)
        self.moved = True
        self.j.tree.wait_for(lambda: focused(self.j) is not None and focused(self.j) != before,
                             f"the focus to move on from {label(before)} with {chord}", 5)
        if shown is not None and grab(self._now(before, box)) == shown:
            self.unseen.append(label(before))
        return focused(self.j)

    @staticmethod
    def _now(node, box):
        """Where the control left stands now: a view that scrolled the next stop into view may have put that
        stop where the one left was, drawn focused as well."""
        try:
            moved = area(node)
        except Exception:
            return box
        return moved if moved[2:] == box[2:] and moved[0] >= 0 and moved[1] >= 0 else box

    def to(self, role, name, chord="Tab", limit=80):
        """Tab (or `chord`) until the focus is on the control; fails with the stops it passed."""
        passed = []
        for _ in range(limit):
            node = focused(self.j)
            if node is not None and matches(node, role, name):
                return node
            passed.append(label(node))
            self.step(chord)
        raise AssertionError(f"{describe(role, name)} is not on the Tab chain; it passed {passed[-20:]!r}")

    def press(self, chord="space"):
        keys(chord)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def check_seen(self):
        self.j.check(not self.unseen, f"stops that did not look focused: {self.unseen!r}")
        self.unseen = []


def label(node):
    return f"{role_of(node)} {name_of(node)!r}" if node is not None else "nothing"


def named(pattern):
    return re.compile(pattern)
