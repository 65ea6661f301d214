"""A person who uses only the keyboard: the focus is found where the focus events put it, moved by Tab,
and each control it stops on must show the focus ring: its colour on the screen in a thin band just
outside the control. No pointer and no accessibility actions: only keys."""

import os
import re
import subprocess

from app import ROOT
from tree import NotFound, describe, extents, focus_watch, keys, matches, name_of, role_of, states_of

# The ring is drawn in a band this wide just outside the control (FocusIndicator::outset).
RING = 4
# Antialiasing blends the ring's edge with the ground.
TOLERANCE = 40
# Of each side's middle third, how much must carry the ring for the side to show it.
COVERED = 0.6


def ring_colour():
    """The ring's colour as the application's design tokens set it."""
    with open(os.path.join(ROOT, "ui", "DesignTokens.cpp"), encoding="utf-8") as tokens:
        found = re.search(r"X\(focusRing,\s*hex\(0x([0-9A-Fa-f]{6})\)\)", tokens.read())
    value = int(found.group(1), 16)
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


RING_COLOUR = ring_colour()


def focused(j):
    node = focus_watch().focused()
    return node if node is not None and "focused" in states_of(node) else None


def grab(x, y, width, height):
    """The screen's pixels in that area, cut at the screen's edges: (left, top, width, height, rgb bytes)."""
    left, top = max(0, x), max(0, y)
    width, height = width - (left - x), height - (top - y)
    ppm = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                          "-depth", "8", "ppm:-"], capture_output=True, timeout=30, check=True).stdout
    # P6, width, height, maximum, then one whitespace byte before the pixels (which may start with another)
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", ppm)
    return left, top, int(header.group(1)), int(header.group(2)), ppm[header.end():]


def ring_sides(node):
    """The sides of the control whose band outside it carries the ring's colour. The middle third of each
    side is looked at, so that a pill's or rounded control's corners do not count against it; a side cut
    by a scroll area or the window's edge shows none."""
    box = extents(node)
    if box.width <= 0 or box.height <= 0:
        return set()
    left, top, width, height, pixels = grab(box.x - RING, box.y - RING, box.width + 2 * RING, box.height + 2 * RING)

    def ringed(x, y):
        if not (left <= x < left + width and top <= y < top + height):
            return False
        at = 3 * ((y - top) * width + (x - left))
        return all(abs(pixels[at + i] - RING_COLOUR[i]) <= TOLERANCE for i in range(3))

    def middle(start, length):
        return range(start + length // 3, start + length - length // 3)

    outside = range(1, RING)
    across, down = middle(box.x, box.width), middle(box.y, box.height)
    probes = {
        "top": [[(x, box.y - d) for d in outside] for x in across],
        "bottom": [[(x, box.y + box.height - 1 + d) for d in outside] for x in across],
        "left": [[(box.x - d, y) for d in outside] for y in down],
        "right": [[(box.x + box.width - 1 + d, y) for d in outside] for y in down],
    }
    return {side for side, lines in probes.items()
            if lines and sum(any(ringed(x, y) for x, y in line) for line in lines) >= COVERED * len(lines)}


def ring_shown(node):
    """Two sides at least: a page tab's ring goes round its whole bar, sharing only the tab's top and bottom."""
    try:
        return len(ring_sides(node)) >= 2
    except Exception:
        return False


class Walk:
    """Tab stops one after another, each checked to look focused while it has the focus."""

    def __init__(self, j):
        self.j = j
        self.unseen = []
        # The ring shows once the keyboard has moved: the stop a screen starts on is looked at from the
        # first key on.
        self.moved = False

    def step(self, chord="Tab"):
        """Moves the focus on with `chord`; the stop it leaves must have shown the ring."""
        before = focused(self.j)
        if before is not None:
            self.look_at(before)
        keys(chord)
        self.moved = True
        self.j.tree.wait_for(lambda: focused(self.j) is not None and focused(self.j) != before,
                             f"the focus to move on from {label(before)} with {chord}", 5)
        return focused(self.j)

    def look_at(self, node):
        """Notes the stop if no ring is drawn round it while it has the focus (once a key has moved it)."""
        if not self.moved:
            return
        try:
            self.j.tree.wait_for(lambda: ring_shown(node), f"the focus ring round {label(node)}", 5)
        except NotFound:
            self.unseen.append(label(node))

    def to(self, role, name, chord="Tab", limit=80):
        """Tab (or `chord`) until the focus is on the control; fails with the stops it passed."""
        passed = []
        for _ in range(limit):
            node = focused(self.j)
            if node is not None and matches(node, role, name):
                self.look_at(node)
                return node
            passed.append(label(node))
            self.step(chord)
        raise AssertionError(f"{describe(role, name)} is not on the Tab chain; it passed {passed[-20:]!r}")

    def press(self, chord="space"):
        keys(chord)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def check_seen(self):
        self.j.check(not self.unseen, f"stops with no focus ring round them: {self.unseen!r}")
        self.unseen = []


def label(node):
    return f"{role_of(node)} {name_of(node)!r}" if node is not None else "nothing"


def named(pattern):
    return re.compile(pattern)
