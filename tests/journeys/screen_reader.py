"""The desktop's screen reader, Debian's Orca, run on the journey's desktop with its speech sent to its
debug log: what it says is read back from the lines it logs for each utterance. Its preferences are its
own in the desktop's folder, so that none of the machine's are read or written."""

import json
import os
import re
import subprocess

from desktop import wait_until

ORCA = "/usr/bin/orca"
# An utterance runs over as many lines as it has, up to the voice that ends it.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\{", re.S)
# Orca writes its debug log through a file of its own buffering, a page at a time: started through this, the
# log is written line by line, so that each utterance can be read as it is made. Orca also counts every Orca
# of the same user on the machine as its rival (it refuses to start beside one, and its --replace kills
# them all, a person's own screen reader too): here only an Orca of the journey's own session counts, so it
# starts beside any other without ending it.
LAUNCHER = """
import builtins, os, runpy, sys
log = sys.argv[sys.argv.index('--debug-file') + 1]
plain_open = builtins.open
def open_log_by_line(file, mode='r', *args, **kwargs):
    if file == log and 'w' in mode and not args:
        kwargs.setdefault('buffering', 1)
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_log_by_line
def orcas_of_this_session():
    mine = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with plain_open('/proc/%%s/comm' %% entry) as comm:
                named_orca = comm.read().strip() == 'orca'
            same_session = os.getsid(int(entry)) == os.getsid(0)
        except OSError:
            continue
        if named_orca and same_session:
            mine.append(int(entry))
    return mine
sys.argv[0] = '%s'
script = runpy.run_path('%s', run_name='orca_script')
script['main'].__globals__['otherOrcas'] = orcas_of_this_session
sys.exit(script['main']())
""" % (ORCA, ORCA)


def available():
    return os.access(ORCA, os.X_OK)


class ScreenReader:
    def __init__(self, desktop):
        self.folder = os.path.join(desktop.folder, "orca")
        self.log_path = os.path.join(desktop.folder, "orca-debug.log")
        self.desktop = desktop
        self.process = None
        self._read = 0

    def start(self):
        os.makedirs(self.folder, exist_ok=True)
        # Speech off: what it would say is only logged; no sound, and no speech service is started.
        with open(os.path.join(self.folder, "user-settings.conf"), "w") as prefs:
            json.dump({"general": {"enableSpeech": False, "enableBraille": False,
                                   "enableTutorialMessages": False, "onlySpeakDisplayedText": False},
                       "profiles": {"default": {"profile": ["Default", "default"]}}, "pronunciations": {},
                       "keybindings": {}}, prefs)
        log = open(os.path.join(self.desktop.folder, "orca.log"), "wb")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", LAUNCHER, "-u", self.folder, "--debug-file", self.log_path, "-d", "braille"],
            stdout=log, stderr=subprocess.STDOUT, env=dict(os.environ, **self.desktop.env),
            start_new_session=True)
        wait_until("the screen reader listening", lambda: "SPEECH" in self._text() or self.process.poll() is not None,
                   timeout=60)
        if self.process.poll() is not None:
            raise RuntimeError("the screen reader ended at its start: " + self._text()[-3000:])
        return self

    def _text(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def said(self):
        """Every utterance so far, in order."""
        return [m.group(1) for m in SPOKEN.finditer(self._text())]

    def mark(self):
        """What is said from here on is what `since` reads."""
        self._read = len(self.said())

    def since(self):
        return self.said()[self._read:]

    def wait_said(self, pattern, what, timeout=30):
        """The first utterance after the mark that matches `pattern`; fails with what was said instead."""
        def heard():
            return next((utterance for utterance in self.since() if re.search(pattern, utterance, re.S)), None)

        return wait_until(f"utterance of the screen reader saying {what}", heard, timeout=timeout, interval=0.2,
                          error=AssertionError, detail=lambda: f"it said {self.since()[-12:]!r}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


class OutsideOrca:
    """A process named as the screen reader, in a session of its own outside the journey's desktop: what a
    person's own running Orca looks like to another Orca. The journey's screen reader must leave it alone."""

    SLEEPER = "import ctypes, time\nctypes.CDLL('libc.so.6').prctl(15, b'orca', 0, 0, 0)\ntime.sleep(3600)\n"

    def __init__(self):
        self.process = None

    def start(self):
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", self.SLEEPER], start_new_session=True,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("the outside screen reader named", lambda: self._named() or self.process.poll() is not None)
        return self

    def _named(self):
        try:
            with open(f"/proc/{self.process.pid}/comm") as comm:
                return comm.read().strip() == "orca"
        except OSError:
            return False

    def alive(self):
        return self.process.poll() is None and self._named()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
