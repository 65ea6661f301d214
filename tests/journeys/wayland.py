"""A private Wayland desktop for one journey: a headless KWin with its desktop portals on the journey's own
session bus, in place of the virtual X server. Keys are pressed as a person's would be, through the remote
desktop portal (the compositor hands them to the focused window and to its global shortcuts); screenshots come
from KWin's screenshot interface.

KWin keeps the shortcuts a program asked for in the home folder, so the home, the runtime folder and what the
portals are started with are the desktop's own: keys stored by an earlier run never win over this one's."""

import os
import shutil
import subprocess
import time

from gi.repository import Gio, GLib

import desktop
from desktop import Desktop, skip, wait_until

KWIN = "/usr/bin/kwin_wayland"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
PORTALS = ("/usr/libexec/xdg-desktop-portal", "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde")

# X11 keysyms of the keys the journeys hold or press.
KEYSYMS = {"Alt_R": 0xFFEA, "Alt_L": 0xFFE9, "Super_R": 0xFFEC, "Super_L": 0xFFEB, "Control_R": 0xFFE4,
           "Control_L": 0xFFE3, "Shift_L": 0xFFE1, "Escape": 0xFF1B, "Return": 0xFF0D, "F5": 0xFFC2, "F8": 0xFFC5,
           "Tab": 0xFF09, "Down": 0xFF54, "space": 0x20}


def check_tools():
    missing = [tool for tool in (KWIN, *PORTALS) if not os.access(tool, os.X_OK)]
    if missing:
        skip(f"{', '.join(os.path.basename(tool) for tool in missing)} not installed")
    if not os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"):
        skip("qt6-wayland is not installed")
    desktop.check_tools(display_tools=("convert", "dbus-update-activation-environment", "wl-copy", "wl-paste"))


class WaylandDesktop(Desktop):
    """The X desktop's bus, accessibility bus, sound, notifications and keyring, on a headless KWin."""

    # The portal frontend and KDE's backend, and what they start in turn; never the machine's keyring (the
    # portal's secret backend), whose first-use prompt nobody can answer here.
    bus_services = ("org.freedesktop.portal.Desktop", "org.freedesktop.impl.portal.desktop.kde",
                    "org.freedesktop.impl.portal.PermissionStore", "org.freedesktop.portal.Documents",
                    "ca.desrt.dconf")

    def __init__(self, accessibility_on=True, size="1920x1080", keyring="unlocked"):
        super().__init__(accessibility_on=accessibility_on, size=size, keyring=keyring)
        self.keyboard = None

    def _start_display(self):
        # The installed binary carries a file capability a sandbox may refuse to start (EPERM); a copy has none.
        kwin = os.path.join(self.folder, "kwin_wayland")
        shutil.copy(KWIN, kwin)
        width, height = self.size.split("x")
        socket = "wayland-journey"
        os.environ.pop("DISPLAY", None)
        os.environ.update(XDG_CURRENT_DESKTOP="KDE", XDG_SESSION_TYPE="wayland",
                          # Screenshots without a desktop file that grants them.
                          KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1",
                          # Without its checks KWin takes seconds to answer a client that connects, as a
                          # busy compositor may: a start that connects then holds up the running window.
                          KWIN_WAYLAND_NO_PERMISSION_CHECKS="1")
        self._spawn("kwin", [kwin, "--virtual", "--no-lockscreen", "--socket", socket, "--width", width,
                             "--height", height], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        wait_until("the compositor's socket",
                   lambda: os.path.exists(os.path.join(os.environ["XDG_RUNTIME_DIR"], socket)), timeout=20)
        os.environ.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        # The portals are started by the bus on demand, with the bus's environment, not this process's.
        names = ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "HOME",
                 "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")
        subprocess.run(["dbus-update-activation-environment", *(f"{name}={os.environ[name]}" for name in names)],
                       check=True, timeout=20)

    def _start_window_manager(self):
        pass  # KWin is the window manager too

    def portal_keyboard(self):
        if self.keyboard is None:
            self.keyboard = PortalKeyboard()
        return self.keyboard

    def screenshot(self, path):
        return capture_workspace(path)


class Portal:
    """Calls on the desktop portal, each answered through its request object's Response signal."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.sender = self.bus.get_unique_name()[1:].replace(".", "_")
        self.asked = 0

    def request(self, interface, method, signature, arguments, options, timeout=30):
        self.asked += 1
        token = f"journey{os.getpid()}_{self.asked}"
        path = f"{PORTAL_PATH}/request/{self.sender}/{token}"
        answer = {}

        def on_response(_bus, _sender, _path, _interface, _signal, parameters):
            answer["response"], answer["results"] = parameters.unpack()

        subscription = self.bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response", path, None,
                                                 Gio.DBusSignalFlags.NONE, on_response)
        try:
            options = dict(options, handle_token=GLib.Variant("s", token))
            self.bus.call_sync(PORTAL, PORTAL_PATH, interface, method,
                               GLib.Variant(f"({signature}a{{sv}})", (*arguments, options)), None,
                               Gio.DBusCallFlags.NONE, timeout * 1000, None)
            context = GLib.MainContext.default()

            def answered():
                while context.iteration(False):
                    pass
                return "response" in answer

            wait_until(f"answer from the portal to {interface}.{method}", answered, timeout=timeout, interval=0.01)
        finally:
            self.bus.signal_unsubscribe(subscription)
        if answer["response"] != 0:
            raise RuntimeError(f"the portal refused {interface}.{method} (response {answer['response']})")
        return answer["results"]

    def call(self, interface, method, parameters):
        return self.bus.call_sync(PORTAL, PORTAL_PATH, interface, method, parameters, None, Gio.DBusCallFlags.NONE,
                                  10000, None)


class PortalKeyboard:
    """A keyboard of the remote desktop portal: keys the compositor takes as typed on the keyboard."""

    interface = "org.freedesktop.portal.RemoteDesktop"

    def __init__(self):
        self.portal = Portal()
        # A portal backend started a moment ago may not know the compositor's screen yet, and then refuses.
        for attempt in range(20):
            try:
                self.session = self._start(attempt)
                return
            except RuntimeError:
                if attempt == 19:
                    raise
                time.sleep(0.5)

    def _start(self, attempt):
        session = self.portal.request(self.interface, "CreateSession", "", (), {
            "session_handle_token": GLib.Variant("s", f"journeykeys{os.getpid()}_{attempt}")})
        path = session["session_handle"]
        try:
            self.portal.request(self.interface, "SelectDevices", "o", (path,), {"types": GLib.Variant("u", 1)})
            self.portal.request(self.interface, "Start", "os", (path, ""), {})
        except RuntimeError:
            self.portal.bus.call_sync(PORTAL, path, "org.freedesktop.portal.Session", "Close", None, None,
                                      Gio.DBusCallFlags.NONE, 10000, None)
            raise
        return path

    def key(self, name, pressed):
        keysym = KEYSYMS[name] if name in KEYSYMS else ord(name)
        self.portal.call(self.interface, "NotifyKeyboardKeysym",
                         GLib.Variant("(oa{sv}iu)", (self.session, {}, keysym, 1 if pressed else 0)))

    def down(self, name):
        self.key(name, True)

    def up(self, name):
        self.key(name, False)

    def tap(self, name):
        self.down(name)
        self.up(name)


class PhysicalKeys:
    """The portal's keyboard pressing keys by their place on the keyboard (evdev codes), as a person's keyboard
    does: the compositor reads them with its own layout."""

    # Named by what they are on a US keyboard; on a German one "Y" types z, "Z" types y, "AltGr" is Right Alt.
    CODES = {"Escape": 1, "Q": 16, "Y": 21, "Z": 44, "F8": 66, "F9": 67, "AltGr": 100}

    def __init__(self, keyboard):
        self.keyboard = keyboard

    def key(self, name, pressed):
        self.keyboard.portal.call(self.keyboard.interface, "NotifyKeyboardKeycode",
                                  GLib.Variant("(oa{sv}iu)", (self.keyboard.session, {}, self.CODES[name],
                                                               1 if pressed else 0)))

    def down(self, name):
        self.key(name, True)

    def up(self, name):
        self.key(name, False)

    def tap(self, name):
        self.down(name)
        self.up(name)


def capture_workspace(path):
    """The whole workspace as a PNG at `path`, from KWin's screenshot interface; None where it gives none."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(write_end)
    os.close(write_end)
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
            GLib.Variant("(a{sv}h)", ({}, 0)), None, Gio.DBusCallFlags.NONE, 10000, fds, None)
    except GLib.Error:
        os.close(read_end)
        return None
    fds = None
    with os.fdopen(read_end, "rb") as pipe:
        data = pipe.read()
    results = reply.unpack()[0]
    width, height, stride = results["width"], results["height"], results["stride"]
    if not data or stride != width * 4:
        return None
    # QImage's 32-bit formats in this machine's byte order: blue, green, red, alpha.
    converted = subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", path],
                               input=data, capture_output=True, timeout=30)
    return path if converted.returncode == 0 else None

