"""The application as a screen reader meets it: controls found by role and accessible name in its
AT-SPI tree, pressed with their own action, typed into with XTest, and read back (texts and states).
Every wait has a time box; what it was waiting for is in the error."""

import re
import subprocess

import pyatspi
from gi.repository import Atspi, GLib

from desktop import wait_until

DEFAULT_TIMEOUT = 20.0


class NotFound(AssertionError):
    pass


def role_of(node):
    try:
        return node.getRoleName()
    except Exception:
        return "?"


def name_of(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def states_of(node):
    try:
        state = node.getState()
    except Exception:
        return set()
    return {pyatspi.stateToString(s) for s in state.getStates()}


def showing(node):
    return "showing" in states_of(node)


def enabled(node):
    return "enabled" in states_of(node) or "sensitive" in states_of(node)


def text_of(node):
    """What the node says: its text, else its name."""
    try:
        text = node.queryText()
        value = text.getText(0, text.characterCount)
        if value:
            return value
    except Exception:
        pass
    return name_of(node)


def pid_of(app):
    try:
        return app.get_process_id()
    except Exception as error:  # noqa: BLE001
        return f"unknown ({error})"


def extents(node):
    """Where the node is on the screen."""
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def inside(node, area):
    """Whether the whole node is within the area on the screen (a row scrolled into view)."""
    box, bounds = extents(node), extents(area)
    return (box.width > 0 and box.height > 0 and box.x >= bounds.x and box.y >= bounds.y
            and box.x + box.width <= bounds.x + bounds.width and box.y + box.height <= bounds.y + bounds.height)


def children_of(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, only_showing=True, depth=0, limit=60):
    """The node and its descendants, depth first; hidden subtrees (other pages of a stack) left out."""
    if node is None or depth > limit:
        return
    yield node
    for child in children_of(node):
        if child is None or (only_showing and not showing(child)):
            continue
        yield from walk(child, only_showing, depth + 1, limit)


def matches(node, role=None, name=None):
    if role is not None and role_of(node) != role:
        return False
    if name is None:
        return True
    actual = name_of(node)
    if isinstance(name, re.Pattern):
        return bool(name.search(actual))
    return actual == name


def describe(role, name):
    shown = name.pattern if isinstance(name, re.Pattern) else name
    return f"{role or 'any role'} {shown!r}" if shown is not None else (role or "anything")


def dump(root, only_showing=True):
    """The tree as indented lines: role, name, text where it differs, states that matter."""
    lines = []

    def visit(node, depth):
        states = states_of(node)
        marks = [s for s in ("focused", "checked", "pressed", "selected") if s in states]
        if "enabled" not in states and "sensitive" not in states:
            marks.append("disabled")
        text = text_of(node)
        name = name_of(node)
        line = f"{'  ' * depth}{role_of(node)} {name!r}"
        if text and text != name:
            line += f" text={text[:120]!r}"
        if marks:
            line += " [" + ",".join(marks) + "]"
        lines.append(line)
        for child in children_of(node):
            if child is not None and (not only_showing or showing(child)):
                visit(child, depth + 1)

    visit(root, 0)
    return "\n".join(lines)


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


class FocusWatch:
    """The last object that took the keyboard focus, as the focus events tell a screen reader: a popup
    menu is reached only this way (it is no child of the application in the tree)."""

    def __init__(self):
        self.last = None
        self.listener = Atspi.EventListener.new(self._on_event)
        self.listener.register("object:state-changed:focused")
        self.listener.register("object:state-changed:selected")

    def _on_event(self, event):
        if event.detail1:
            self.last = event.source

    def focused(self):
        pump_events()
        return self.last


_focus_watch = None


def focus_watch():
    global _focus_watch
    if _focus_watch is None:
        _focus_watch = FocusWatch()
    return _focus_watch


class AppTree:
    """The accessible tree of one process."""

    def __init__(self, pid, timeout=DEFAULT_TIMEOUT):
        self.pid = pid
        self.timeout = timeout
        self.focus_events = focus_watch()

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children_of(desktop):
            try:
                if app is not None and app.get_process_id() == self.pid:
                    # Popups (menus) come and go without the application telling the cache.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    app.clear_cache()
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        app = self.application()
        return [w for w in children_of(app) if w is not None and showing(w)] if app else []

    def wait_application(self, timeout=60):
        return self.wait_for(lambda: self.application() if self.windows() else None,
                          "the application in the accessibility tree", timeout)

    def wait_for(self, probe, what, timeout=None):
        """What the probe returns once it is truthy; NotFound naming `what` after the time box."""
        def pumped():
            pump_events()
            return probe()

        return wait_until(what, pumped, timeout=self.timeout if timeout is None else timeout, interval=0.25,
                          error=NotFound, detail=self._windows_showing)

    def _windows_showing(self):
        app = self.application()
        if app is None:
            return f"windows showing: none; looking for pid {self.pid}; applications: " + ", ".join(
                f"{name_of(a)!r} pid {pid_of(a)}" for a in children_of(pyatspi.Registry.getDesktop(0)))
        return "windows showing: " + (", ".join(f"{role_of(w)} {name_of(w)!r}" for w in self.windows()) or "none")

    def matching(self, role=None, name=None, within=None, only_showing=True):
        roots = [within] if within is not None else self.windows()
        return (node for root in roots for node in walk(root, only_showing) if matches(node, role, name))

    def find_all(self, role=None, name=None, within=None, only_showing=True):
        return list(self.matching(role, name, within, only_showing))

    def find(self, role=None, name=None, within=None, timeout=None, only_showing=True):
        """The first showing node of that role and name (a string, or a compiled pattern to search)."""
        return self.wait_for(lambda: next(self.matching(role, name, within, only_showing), None), describe(role, name),
                          timeout)

    def gone(self, role=None, name=None, within=None, timeout=None):
        self.wait_for(lambda: next(self.matching(role, name, within), None) is None, f"end of {describe(role, name)}",
                   timeout)

    def wait_text(self, pattern, within=None, timeout=None):
        """A showing node whose text or name matches: what a person reads on the screen."""
        regex = re.compile(pattern) if isinstance(pattern, str) else pattern

        def probe():
            roots = [within] if within is not None else self.windows()
            for root in roots:
                for node in walk(root):
                    if regex.search(text_of(node)):
                        return node
            return None
        return self.wait_for(probe, f"text matching {regex.pattern!r}", timeout)

    def texts(self, within=None):
        roots = [within] if within is not None else self.windows()
        return [t for root in roots for t in (text_of(n).strip() for n in walk(root)) if t]

    def wait_enabled(self, node, timeout=None):
        return self.wait_for(lambda: node if enabled(node) else None, f"{describe(role_of(node), name_of(node))} enabled",
                          timeout)

    def press(self, role=None, name=None, within=None, timeout=None, node=None, pointer=False):
        """Finds the control, waits until it is enabled and runs its first action (press, click, toggle);
        with `pointer`, clicks its middle with the mouse instead, as for a button that opens a menu
        (whose action would not return while the menu is open)."""
        node = node or self.find(role, name, within, timeout)
        self.wait_enabled(node, timeout)
        if pointer:
            self.click(node)
            return node
        action = node.queryAction()
        if action.nActions == 0:
            raise AssertionError(f"{describe(role_of(node), name_of(node))} has no action to press")
        action.doAction(0)
        return node

    def click(self, node):
        window = self.window_of(node)
        if window is not None:
            self.activate(window)
        box = extents(node)
        if box.width <= 0 or box.height <= 0:
            raise AssertionError(f"{describe(role_of(node), name_of(node))} has no area to click")
        # No --sync: it waits for a motion that never comes when the pointer is already there.
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "sleep",
                        "0.1", "click", "1"], check=True, timeout=10)

    def scroll(self, node, clicks):
        """The mouse wheel over the node: up for a negative count, down for a positive one."""
        window = self.window_of(node)
        if window is not None:
            self.activate(window)
        box = extents(node)
        button = "4" if clicks < 0 else "5"
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "sleep",
                        "0.1", "click", "--repeat", str(abs(clicks)), "--delay", "30", button], check=True, timeout=30)

    def window_of(self, node):
        """The top-level window the node is in (a card drawn as a frame inside it is not one)."""
        while node is not None and node.parent is not None and role_of(node.parent) != "application":
            node = node.parent
        return node

    def activate(self, window):
        """Brings the top-level window forward and gives it the keyboard, as a click on it would."""
        if "active" in states_of(window):
            return
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid), "--name",
                              f"^{re.escape(name_of(window))}$"], capture_output=True, text=True).stdout.split()
        for window_id in ids:
            subprocess.run(["xdotool", "windowactivate", window_id], capture_output=True, timeout=10)
        self.wait_for(lambda: "active" in states_of(window), f"window {name_of(window)!r} active", 10)

    def popup_menu(self, timeout=None):
        """The open popup menu: the one an item of which has the focus (press Down after opening it), else
        the one the application shows, since a focus event may come late or not at all under load."""
        def probe():
            node = self.focus_events.focused()
            while node is not None and role_of(node) not in ("menu", "popup menu"):
                node = node.parent
            if node is not None:
                return node
            return next((menu for menu in self.matching("popup menu")
                         if next(self.matching("menu item", within=menu), None) is not None), None)
        return self.wait_for(probe, "open popup menu", timeout)

    def press_if_shown(self, role, name, timeout=3):
        """For what shows only some of the time (a tip, a notice): pressed when it is there."""
        try:
            return self.press(role, name, timeout=timeout)
        except NotFound:
            return None

    def focus(self, node):
        window = self.window_of(node)
        if window is not None:
            self.activate(window)
        node.queryComponent().grabFocus()
        self.wait_for(lambda: "focused" in states_of(node), f"focus on {describe(role_of(node), name_of(node))}", 5)

    def type_into(self, node, text, replace=True):
        """Focuses the field and types as a person does (XTest), after selecting what is there."""
        self.focus(node)
        if replace and text_of(node) not in ("", name_of(node)):
            keys("ctrl+a", "BackSpace")
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
        self.wait_for(lambda: text in text_of(node), f"{text!r} in {describe(role_of(node), name_of(node))}", 10)
        return node

    def dump(self):
        app = self.application()
        if app is None:
            return "(the application is not in the accessibility tree)"
        return "\n".join(dump(w) for w in children_of(app) if w is not None)


def keys(*chords):
    """Keys pressed on the X server (XTest), to whatever window has the focus."""
    subprocess.run(["xdotool", "key", "--delay", "60", *chords], check=True)
