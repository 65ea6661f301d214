"""Other applications' windows that dictation types into, started inside the journey's private display
and read back, each as a person would check what arrived:

    with TypingTarget(build_dir) as target:    # quillstead-typing-target: its message field
    with Terminal(folder) as target:           # XTerm: every byte it sends its program, in a file
    with Entry() as target:                    # a GTK entry (zenity --entry)
    with PasswordEntry() as target:            # a GTK password field (zenity --password)
        target.focus()                         # its window active, its field focused
        ... dictate ...
        target.arrived()                       # the text that arrived so far (see each class)

A target is started by start() (or `with`), which returns once its window is mapped, and ended by
stop(), which ends only the process it started. The display is the caller's $DISPLAY; xdotool finds
and activates the windows (by their unique title).
"""

import json
import shutil
import subprocess
import threading
import time
from pathlib import Path

from desktop import wait_until


class TargetError(RuntimeError):
    pass


def missing_tools(*tools):
    return [tool for tool in ("xdotool",) + tools if shutil.which(tool) is None]


def _xdotool(*arguments, timeout=20):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise TargetError("xdotool {} failed: {}".format(" ".join(arguments), result.stderr.strip()))
    return result.stdout.strip()


class Target:
    """A window of another process with one text field."""

    title = ""

    def __init__(self):
        self.process = None
        self.window = None

    def command(self):
        raise NotImplementedError

    def start(self, timeout=20.0):
        if self.process is not None:
            return self
        self.process = subprocess.Popen(self.command(), stdin=self._stdin(), stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self._started()
        self.window = wait_until("window {!r}".format(self.title), self._find_window, timeout=timeout,
                                 error=TargetError)
        return self

    def _stdin(self):
        return subprocess.DEVNULL

    def _started(self):
        pass

    def _find_window(self):
        if self.process.poll() is not None:
            raise TargetError("{} ended at start (status {})".format(self.command()[0], self.process.returncode))
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^{}$".format(self.title)],
                                capture_output=True, text=True, timeout=10)
        windows = result.stdout.split()
        return int(windows[-1]) if windows else None

    def focus(self):
        """Its window becomes the active one (the keyboard's), with its field focused."""
        _xdotool("windowactivate", "--sync", str(self.window))
        wait_until("window {!r} active".format(self.title), lambda: self.active(), timeout=10, interval=0.05,
                   error=TargetError)

    def active(self):
        return _xdotool("getactivewindow") == str(self.window)

    def arrived(self):
        raise NotImplementedError

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        self.process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class TypingTarget(Target):
    """quillstead-typing-target: a Qt window of notes with a password field and a message field that
    holds `initial`. It reports the message field's text on each change."""

    title = "Trip to Lisbon \u2014 Notes"
    initial = "Hi Ana, "

    def __init__(self, build_dir):
        super().__init__()
        self.program = Path(build_dir) / "tools" / "typingtarget" / "quillstead-typing-target"
        self._field = self.initial
        self.password_length = len("hunter2")  # the filled password field's, as the window last said
        self.changed_at = None  # time.monotonic() of the field's last change
        self._reported_window = None
        self.reported_active = False  # what the window last said of having the keyboard
        self._lock = threading.Lock()

    def command(self):
        if not self.program.exists():
            raise TargetError("{} is not built (target quillstead-typing-target)".format(self.program))
        return [str(self.program)]

    def _stdin(self):
        return subprocess.PIPE

    def _started(self):
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            try:
                what, value = json.loads(line)
            except ValueError:
                continue
            with self._lock:
                if what == "window":
                    self._reported_window = int(value)
                elif what == "active":
                    self.reported_active = bool(value)
                elif what == "field":
                    self._field = value
                    self.changed_at = time.monotonic()
                elif what == "password":
                    self.password_length = int(value)

    def _find_window(self):
        if self.process.poll() is not None:
            raise TargetError("the typing target ended at start (status {})".format(self.process.returncode))
        with self._lock:
            return self._reported_window

    def focus(self):
        super().focus()
        # Focused anew, so that an accessibility listener that came late hears of it.
        self.process.stdin.write(b"focus\n")
        self.process.stdin.flush()

    def active(self):
        # Qt's top-level is the window the manager activates, which may be its frame's client.
        return int(_xdotool("getactivewindow")) == self.window

    def field(self):
        with self._lock:
            return self._field

    def arrived(self):
        """What was added to the message field after "Hi Ana, " (the whole field if that was changed)."""
        text = self.field()
        return text[len(self.initial):] if text.startswith(self.initial) else text

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=3)
            except (OSError, subprocess.TimeoutExpired):
                pass
        super().stop()


class Terminal(Target):
    """XTerm (its own window class, as a person starts it) running a program that writes every byte
    the terminal sends it to a file: the tty raw, so a paste chord XTerm does not know arrives as
    its control character (Ctrl+V as "\\x16", which a person sees as "^V") instead of being edited
    away. The tty echoes what arrives, so a screenshot shows it too."""

    title = "Journey terminal"

    def __init__(self, folder):
        super().__init__()
        self.file = Path(folder) / "terminal-received.txt"

    def command(self):
        self.file.parent.mkdir(parents=True, exist_ok=True)
        self.file.write_bytes(b"")
        script = "stty raw echo; printf 'Type here:\\r\\n'; exec cat > {}".format(_quoted(self.file))
        return ["xterm", "-title", self.title, "-geometry", "80x10", "-e", "sh", "-c", script]

    def received(self):
        """The bytes the terminal sent its program."""
        try:
            return self.file.read_bytes()
        except OSError:
            return b""

    def arrived(self):
        """What arrived as text, control characters shown as a person sees them ("^V")."""
        return "".join(_caret(c) for c in self.received().decode("utf-8", errors="replace"))


def _caret(char):
    code = ord(char)
    if code < 0x20 and char not in "\t":
        return "^" + chr(code + 0x40)
    if code == 0x7F:
        return "^?"
    return char


def _quoted(path):
    return "'" + str(path).replace("'", "'\\''") + "'"


class Entry(Target):
    """A GTK entry: zenity asks for a line of text and prints it when Return is pressed."""

    title = "Journey entry"

    def command(self):
        return ["zenity", "--entry", "--title", self.title, "--text", "Type a note:", "--width", "420"]

    def submit(self, timeout=10.0):
        """Presses Return in its window and returns the text zenity printed: what the field held."""
        self.focus()
        _xdotool("key", "Return")
        try:
            out, _ = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise TargetError("{} did not answer after Return".format(self.title)) from error
        self._answer = out.decode("utf-8", errors="replace").rstrip("\n")
        return self._answer

    def arrived(self):
        """The field's text; the window is closed by reading it (Return), so read it once."""
        if self.process is None or self.process.poll() is not None:
            return getattr(self, "_answer", "")
        return self.submit()


class PasswordEntry(Entry):
    """A GTK password field (zenity --password), read the same way: what it held when Return was pressed."""

    title = "Journey password"

    def command(self):
        return ["zenity", "--password", "--title", self.title]


def targets_missing(build_dir=None):
    """The programs the targets need that are not installed or built (empty when all are)."""
    missing = missing_tools("xterm", "zenity")
    if build_dir is not None and not (Path(build_dir) / "tools" / "typingtarget" / "quillstead-typing-target").exists():
        missing.append("quillstead-typing-target (not built)")
    return missing


