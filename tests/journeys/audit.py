"""What a screen reader meets on one screen, checked: every control it can reach says what it is (a role
of a control and a name), a choice says it can be checked, a button that shows more says it expands, a
button can be reached by the keyboard, nothing under a modal sheet takes the focus, and two controls side
by side are told apart. Each fault reads `screen: node: what`."""

import re
from collections import defaultdict

from tree import children_of, extents, name_of, role_of, states_of, walk

# Roles that say nothing of what a node does: a node with one of them is not a control.
CONTAINER_ROLES = {"filler", "panel", "layered pane", "frame", "unknown", "redundant object", "section"}
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "page tab", "menu item",
                 "check menu item", "radio menu item", "link", "combo box", "text", "password text", "entry",
                 "spin button", "slider", "list item", "table cell"}
CHOICE_ROLES = {"check box", "radio button", "toggle button", "check menu item", "radio menu item"}
# A name that says the control shows or hides more ("Show full request", "Hide thread"); "Show 10 more"
# pages a list and "Show me around" starts a tour.
DISCLOSURE_NAME = re.compile(r"^(?:(?:show|hide) (?!\d|me |only |all |until |—)\S|(?:read|hide) details|expand$"
                             r"|collapse\b)", re.IGNORECASE)


def actions_of(node):
    try:
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except Exception:
        return []


def description_of(node):
    try:
        return node.description or ""
    except Exception:
        return ""


def label(node):
    name = name_of(node)
    return f"{role_of(node)} {name!r}" if name else f"{role_of(node)} (no name)"


def faults(tree, screen):
    """Every fault on the application's showing windows, as `screen: node: what` lines."""
    found = []
    app = tree.application()
    if app is None:
        return [f"{screen}: the application is not in the accessibility tree"]
    nodes = [node for window in children_of(app) if window is not None and "showing" in states_of(window)
             for node in walk(window)]
    # Qt's bridge to the accessibility bus passes "checkable" on only from Qt 6.5: where no choice at all
    # carries it, the bridge is the one that drops it, and the choices are not asked for it.
    bridge_checkable = any("checkable" in states_of(node) for node in nodes if role_of(node) in CHOICE_ROLES)
    # Under a modal sheet what it covers is out of the keyboard's reach on purpose.
    modal = any(role_of(node) == "dialog" and "modal" in states_of(node) for node in nodes)
    for node in nodes:
        found.extend(f"{screen}: {label(node)}: {what}" for what in node_faults(node, bridge_checkable, modal))
        found.extend(f"{screen}: {what}" for what in sibling_faults(node))
    if modal:
        found.extend(f"{screen}: {label(node)}: {what}" for node, what in behind_modal_faults(app))
    return found


def behind_modal_faults(app):
    """What a modal sheet covers is off the keyboard's way: nothing under it, outside it, takes the focus.
    Yields (node, what)."""
    for window in children_of(app):
        if window is None or "showing" not in states_of(window):
            continue
        # A modal window of its own is kept apart by the window system; a sheet inside a window is ours.
        sheets = [node for node in walk(window)
                  if node is not window and role_of(node) == "dialog" and "modal" in states_of(node)]
        if not sheets:
            continue
        covers = [area_of(sheet) for sheet in sheets]

        def outside(node):
            if node is not window and role_of(node) == "dialog" and "modal" in states_of(node):
                return
            yield node
            for child in children_of(node):
                if child is not None and "showing" in states_of(child):
                    yield from outside(child)
        for node in outside(window):
            states = states_of(node)
            if node is window or "focusable" not in states or not ("enabled" in states or "sensitive" in states):
                continue
            box = area_of(node)
            if box and any(cover and covered(box, cover) for cover in covers):
                yield node, "takes the keyboard focus under a modal sheet"


def area_of(node):
    try:
        box = extents(node)
        return (box.x, box.y, box.width, box.height)
    except Exception:
        return None


def covered(box, cover):
    """The middle of box lies on cover."""
    x, y, w, h = box
    cx, cy, cw, ch = cover
    mx, my = x + w / 2, y + h / 2
    return w > 0 and h > 0 and cx <= mx < cx + cw and cy <= my < cy + ch


def node_faults(node, bridge_checkable=True, under_modal=False):
    role = role_of(node)
    states = states_of(node)
    focusable = "focusable" in states
    actions = [a for a in actions_of(node) if a not in ("SetFocus", "setFocus")]
    control = role in CONTROL_ROLES
    if (focusable or (actions and control)) and not name_of(node).strip() and role not in ("text", "entry"):
        yield "a control with no name"
    if focusable and role in CONTAINER_ROLES:
        yield "takes the keyboard focus but has no role of a control"
    if role in CONTAINER_ROLES and actions:
        yield f"can be pressed ({', '.join(actions)}) but has no role of a control"
    if bridge_checkable and role in CHOICE_ROLES and "checkable" not in states:
        yield "a choice that does not say it can be checked"
    if (not under_modal and role == "push button" and actions and not focusable
            and ("enabled" in states or "sensitive" in states)):
        yield "a button the keyboard cannot reach"
    if role == "image" and not name_of(node).strip():
        yield "an image with no name"
    if role == "push button" and "expandable" not in states and DISCLOSURE_NAME.match(name_of(node).strip()):
        yield "shows or hides more but does not say it expands"


def sibling_faults(parent):
    """Controls side by side with one name and nothing else to tell them apart."""
    by_name = defaultdict(list)
    for child in children_of(parent):
        if child is None or "showing" not in states_of(child) or role_of(child) not in CONTROL_ROLES:
            continue
        name = name_of(child).strip()
        if name and not description_of(child).strip():
            by_name[(role_of(child), name)].append(child)
    for (role, name), same in by_name.items():
        if len(same) > 1:
            yield f"{len(same)} side by side: {role} {name!r}, with nothing to tell them apart"
