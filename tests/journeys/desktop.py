"""A private desktop for one journey: a virtual X server with a window manager, a session bus with
the accessibility bus switched on as a desktop does, a notification server, and a sound server whose
microphone plays what its speaker is given. Nothing of it reaches the desktop the tests were started from."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import sound

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
KEYRING_DAEMON = "gnome-keyring-daemon"
# The password of the journey's own login keyring.
KEYRING_PASSWORD = "journey"
# Set in the copy of the journey that runs inside its own session bus.
INSIDE = "QUILLSTEAD_JOURNEY_BUS"
# The suite's bus: it starts no service on demand.
TEST_BUS_CONFIG = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "support", "test-session-bus.conf")
MACHINE_SERVICES = "/usr/share/dbus-1/services"


def skip(reason):
    print(f"journey: skipped — {reason} (scripts/install-deps.sh installs it)")
    sys.exit(SKIP)


def check_tools(display_tools=("Xvfb", "openbox", "xdotool", "import")):
    tools = ("dbus-run-session", "gdbus", KEYRING_DAEMON, *display_tools)
    missing = [tool for tool in tools if not shutil.which(tool)] + sound.missing_tools()
    if missing:
        skip(f"{', '.join(missing)} not installed")
    if not os.access(AT_SPI_LAUNCHER, os.X_OK):
        skip("at-spi2-core is not installed")
    try:
        import pyatspi  # noqa: F401 — only whether it is there
    except ImportError:
        skip("python3-pyatspi is not installed (run the journeys with /usr/bin/python3)")


def bus_config(folder, services):
    """A session bus configuration that starts on demand only the named services of this machine (the suite's
    bus starts none): an installed keyring, notification daemon or screen reader never answers in the journey's
    own services' place."""
    service_dir = os.path.join(folder, "services")
    os.makedirs(service_dir, exist_ok=True)
    for name in services:
        source = os.path.join(MACHINE_SERVICES, f"{name}.service")
        if os.path.exists(source):
            shutil.copy(source, service_dir)
    config = os.path.join(folder, "session-bus.conf")
    with open(config, "w") as out:
        out.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  f"<busconfig>\n  <include>{TEST_BUS_CONFIG}</include>\n"
                  f"  <servicedir>{service_dir}</servicedir>\n</busconfig>\n")
    return config


def enter_private_bus(check=check_tools, services=()):
    """Runs this journey again inside a session bus of its own that starts on demand only `services`; returns
    only in that copy."""
    if os.environ.get(INSIDE):
        return
    check()
    env = dict(os.environ, **{INSIDE: "1"})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    folder = tempfile.mkdtemp(prefix="quillstead-journey-bus-")
    # A group of its own: what the bus starts on demand (a desktop portal) outlives the bus, holding the test
    # runner's output open, and goes with the group once the journey ends.
    bus = subprocess.Popen(["dbus-run-session", f"--config-file={bus_config(folder, services)}", "--",
                            sys.executable, *sys.argv], env=env, start_new_session=True)

    def end_group(*_):
        try:
            os.killpg(bus.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass

    signal.signal(signal.SIGTERM, lambda *_: (end_group(), sys.exit(1)))
    signal.signal(signal.SIGINT, lambda *_: (end_group(), sys.exit(1)))
    status = bus.wait()
    end_group()
    shutil.rmtree(folder, ignore_errors=True)
    sys.exit(status)


def wait_until(what, test, timeout=20.0, interval=0.1, error=TimeoutError, detail=None):
    """What `test` returns once it is truthy, else `error` naming `what` (and `detail()`, what was there
    instead). The test runs once more after the deadline: a slow last sleep does not lose an answer."""
    deadline = time.monotonic() + timeout
    while True:
        result = test()
        if result:
            return result
        if time.monotonic() > deadline:
            shown = f" ({detail()})" if detail is not None else ""
            raise error(f"no {what} after {timeout:.0f} s{shown}")
        time.sleep(interval)


class Desktop:
    """Started by start(), ended by stop(): every process it started, by id, and its folder. `keyring` is how the
    journey's own login keyring is at the start: "unlocked", or "locked" (its unlock prompt cannot be answered
    here, as a person who does not answer it)."""

    # What the journey's bus may start on demand: nothing; the desktop starts what it needs itself.
    bus_services = ()

    def __init__(self, accessibility_on=True, size="1920x1080", keyring="unlocked"):
        self.accessibility_on = accessibility_on
        self.size = size
        self.keyring = keyring
        self.folder = tempfile.mkdtemp(prefix="quillstead-journey-")
        self.processes = []
        self.sound = None
        self.env = {}

    def _spawn(self, name, argv, env=None, **kwargs):
        log = open(os.path.join(self.folder, f"{name}.log"), "wb")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, env=env or os.environ,
                                   start_new_session=True, **kwargs)
        self.processes.append((name, process))
        return process

    def start(self):
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        os.environ.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                          XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        self._start_keyring()
        self._start_display()
        self._start_accessibility_bus()
        self._start_window_manager()
        self._start_sound(runtime, home)
        self._start_notifications()
        self.env = {key: os.environ[key] for key in self.display_environment if key in os.environ}
        self.env.update(HOME=home, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=os.environ[
            "DBUS_SESSION_BUS_ADDRESS"], **self.sound.env())
        return self

    # What the programs of this desktop need to draw on it.
    display_environment = ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE")

    def _start_display(self):
        read_end, write_end = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb gave no display: " + self.log("xvfb"))
        os.environ["DISPLAY"] = f":{number}"
        # The suite runs with Qt's offscreen platform; the Qt programs of this desktop draw on its display.
        os.environ["QT_QPA_PLATFORM"] = "xcb"

    def _start_window_manager(self):
        self._spawn("openbox", ["openbox", "--sm-disable"])

    def screenshot(self, path):
        """The whole screen as a PNG at `path`; None where it could not be taken."""
        result = subprocess.run(["import", "-window", "root", path], capture_output=True, text=True, timeout=30)
        return path if result.returncode == 0 else None

    def _start_accessibility_bus(self):
        # The launcher keeps the accessibility switch in GSettings, whose usual store is a service this bus does not
        # start: in the launcher's own memory it holds for the run and touches no settings of the machine's.
        self._spawn("at-spi-bus", [AT_SPI_LAUNCHER, "--launch-immediately"],
                    env=dict(os.environ, GSETTINGS_BACKEND="memory"))
        # Asked before the launcher holds its name, the session bus would start a second one.
        wait_until("accessibility bus launcher on the session bus", lambda: subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"],
            capture_output=True, text=True).stdout.strip() == "(true,)")
        wait_until("accessibility bus", lambda: self._bus_call("org.a11y.Bus.GetAddress"))
        if self.accessibility_on:
            self.set_accessibility(True)

    def _bus_call(self, method, *args):
        result = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                 "/org/a11y/bus", "--method", method, *args], capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def set_accessibility(self, on):
        """The switch a desktop's accessibility setting turns."""
        self._bus_call("org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                       "<true>" if on else "<false>")

    def accessibility_enabled(self):
        return self._bus_call("org.freedesktop.DBus.Properties.Get", "org.a11y.Status", "IsEnabled") == "(<true>,)"

    def _start_sound(self, runtime, home):
        self.sound = sound.SoundServer(runtime, home, os.path.join(self.folder, "pulseaudio.log")).start()
        # Every program started from here on, the application among them, hears its microphone.
        os.environ.update(self.sound.env())

    def _start_keyring(self):
        """The desktop's keyring, as a login session unlocks it: a login collection made with the password on
        stdin, in this desktop's home."""
        daemon = self._spawn("keyring", [KEYRING_DAEMON, "--foreground", "--unlock", "--components=secrets"],
                             stdin=subprocess.PIPE)
        daemon.stdin.write(KEYRING_PASSWORD.encode())
        daemon.stdin.close()
        wait_until("the keyring's login collection", lambda: self._secrets_call(
            "/org/freedesktop/secrets/collection/login", "org.freedesktop.DBus.Properties.Get",
            "org.freedesktop.Secret.Collection", "Locked") == "(<false>,)")
        if self.keyring == "locked":
            self._secrets_call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                               "['/org/freedesktop/secrets/collection/login']")
            wait_until("the login collection locked", lambda: self.keyring_locked())

    def keyring_locked(self):
        return self._secrets_call("/org/freedesktop/secrets/collection/login", "org.freedesktop.DBus.Properties.Get",
                                  "org.freedesktop.Secret.Collection", "Locked") == "(<true>,)"

    def unlock_keyring(self):
        """As the person does with their desktop's keyring tool: the login collection unlocked with its password."""
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def call(interface, method, signature, args):
            return bus.call_sync("org.freedesktop.secrets", "/org/freedesktop/secrets", interface, method,
                                 GLib.Variant(signature, args), None, Gio.DBusCallFlags.NONE, 10000, None).unpack()
        # A session lives as long as the connection that opened it: both calls go over this one.
        session = call("org.freedesktop.Secret.Service", "OpenSession", "(sv)", ("plain", GLib.Variant("s", "")))[1]
        call("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword", "(o(oayays))",
             ("/org/freedesktop/secrets/collection/login", (session, b"", KEYRING_PASSWORD.encode(), "text/plain")))
        wait_until("the login collection unlocked", lambda: not self.keyring_locked())

    def keyring_items(self):
        """The labels of the login collection's items (readable while it is unlocked)."""
        return self._secrets_call("/org/freedesktop/secrets/collection/login", "org.freedesktop.DBus.Properties.Get",
                                  "org.freedesktop.Secret.Collection", "Items") or ""

    def _secrets_call(self, path, method, *args):
        result = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                                 path, "--method", method, *args], capture_output=True, text=True, timeout=30)
        return result.stdout.strip() if result.returncode == 0 else None

    def _start_notifications(self):
        self.notifications_record = os.path.join(self.folder, "notifications.jsonl")
        self._spawn("notifications", [sys.executable, os.path.join(HERE, "notifications.py"), self.notifications_record])
        wait_until("notification server", lambda: subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
             "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.GetServerInformation"],
            capture_output=True).returncode == 0)

    def notifications(self):
        """What the desktop was asked to show, in order."""
        try:
            with open(self.notifications_record) as record:
                return [json.loads(line) for line in record]
        except OSError:
            return []

    def log(self, name):
        try:
            with open(os.path.join(self.folder, f"{name}.log"), errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def stop(self):
        if self.sound is not None:
            self.sound.stop()
        for _name, process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for _name, process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.stop_strays()
        shutil.rmtree(self.folder, ignore_errors=True)

    def stop_strays(self):
        """Services the journey's bus started on demand outlive it when they hang (the document portal on its
        FUSE mount): they hold the test's output open, so the run waits on them. Every process started with
        this desktop's folder in its environment goes, and every mount under the folder is let go."""
        folder = self.folder.encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if folder not in environ.read():
                        continue
                os.kill(int(entry), signal.SIGKILL)
            except (OSError, ProcessLookupError):
                continue
        try:
            with open("/proc/mounts") as mounts:
                points = [line.split()[1] for line in mounts if line.split()[1].startswith(self.folder)]
        except OSError:
            points = []
        for point in points:
            for unmount in (["fusermount3", "-uz", point], ["umount", "-l", point]):
                if shutil.which(unmount[0]) and subprocess.run(unmount, capture_output=True).returncode == 0:
                    break
