"""The built application and the stand-in backend, started as `scripts/run --devbackend` starts them
but with a stand-in that outlives the application, so a journey can quit and start again against the
same server, or stop the server on purpose and bring it back on the same port."""

import json
import os
import signal
import subprocess
import urllib.request

from desktop import wait_until

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class StandIn:
    def __init__(self, build_dir, folder, args=()):
        self.binary = os.path.join(build_dir, "tools", "devbackend", "quillstead-devbackend")
        self.folder = folder
        self.args = list(args)
        self.process = None
        self.base = None
        self.starts = 0

    def start(self, port=0):
        self.starts += 1
        path = os.path.join(self.folder, f"standin-{self.starts}.log")
        with open(path, "wb") as log:
            self.process = subprocess.Popen([self.binary, "--port", str(port), *self.args], stdout=log,
                                            stderr=subprocess.STDOUT)
        # Its first line is the address it listens on.
        line = wait_until("the stand-in's address", lambda: self._first_line(path), timeout=10)
        if not line.startswith("http://"):
            raise RuntimeError(f"the stand-in did not start on port {port}: {line!r}")
        self.base = line
        return self

    def _first_line(self, path):
        with open(path, errors="replace") as log:
            line = log.readline()
        if line.endswith("\n"):
            return line.strip()
        if self.process.poll() is not None:
            return f"(ended with status {self.process.returncode}) {line}"
        return None

    @property
    def port(self):
        return int(self.base.rsplit(":", 1)[1])

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def restart(self):
        """Back on the port it had (a fresh server, as after a restart of the service)."""
        port = self.port
        self.stop()
        wait_until(f"port {port} free again", lambda: self._try_start(port), timeout=30, interval=0.5)
        return self

    def _try_start(self, port):
        try:
            self.start(port)
            return True
        except RuntimeError:
            return False

    def requests(self):
        """Every request it answered since it started: {method, path, query, body}."""
        with urllib.request.urlopen(self.base + "/__dev/requests", timeout=10) as answer:
            return json.load(answer)


class App:
    """One run of the application. The profile folder is kept between runs of the same journey."""

    def __init__(self, build_dir, standin, profile, folder, onboarded_before=True, extra_env=None, settings=None):
        self.build_dir = build_dir
        self.standin = standin
        self.profile = profile
        self.folder = folder
        self.extra_env = dict(extra_env or {})
        # Its own temporary folder: the recordings folder is made there, and another instance on this
        # computer empties the shared one in /tmp when it starts.
        self.temp = os.path.join(folder, "tmp")
        self.run = None
        self.pid = None
        self.log_path = None
        self.runs = 0
        # As on a computer where this user finished onboarding before (scripts/xvfb-session.sh seeds the same),
        # with the settings the journey gives.
        stored = dict({"didCompleteOnboarding.dev-user-1": "true"} if onboarded_before else {}, **(settings or {}))
        if stored:
            config = os.path.join(profile, "config", "Quillstead")
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "Quillstead.conf"), "w") as conf:
                conf.write("[General]\n" + "".join(f"{key}={value}\n" for key, value in stored.items()))

    def environment(self):
        # The journey's own settings last: one may put a proxy between the application and the stand-in.
        return dict(os.environ, QUILLSTEAD_DEV_PROFILE=self.profile, QUILLSTEAD_SKIP_BUILD="1",
                    BUILD_DIR=self.build_dir, QUILLSTEAD_DEVBACKEND_URL=self.standin.base,
                    TMPDIR=self.temp) | self.extra_env

    def start(self):
        self.runs += 1
        os.makedirs(self.temp, mode=0o700, exist_ok=True)
        self.log_path = os.path.join(self.folder, f"app-{self.runs}.log")
        log = open(self.log_path, "wb")
        self.run = subprocess.Popen([os.path.join(ROOT, "scripts", "run"), "--devbackend"], stdout=log,
                                    stderr=subprocess.STDOUT, env=self.environment())
        self.pid = wait_until("application process", self._child_pid, timeout=30)
        return self

    def _child_pid(self):
        if self.run.poll() is not None:
            raise RuntimeError("scripts/run ended before the application started:\n" + self.log())
        try:
            with open(f"/proc/{self.run.pid}/task/{self.run.pid}/children") as children:
                for pid in children.read().split():
                    with open(f"/proc/{pid}/comm") as comm:
                        if comm.read().strip() == "quillstead":
                            return int(pid)
        except OSError:
            pass
        return None

    def running(self):
        return self.run is not None and self.run.poll() is None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except (OSError, TypeError):
            return ""

    def wait_log(self, text, timeout=60):
        def seen():
            if text in self.log():
                return True
            if not self.running():
                raise RuntimeError(f"the application ended while waiting for {text!r}")
            return False
        wait_until(f"{text!r} in the application log", seen, timeout=timeout)

    def start_again_beside(self):
        """A second start while this one runs, from the same desktop session: the executable with the
        environment the running one was given."""
        with open(f"/proc/{self.pid}/environ", "rb") as environ:
            env = dict(entry.split(b"=", 1) for entry in environ.read().split(b"\0") if b"=" in entry)
        return subprocess.run([os.path.join(self.build_dir, "quillstead")], env=env, capture_output=True,
                              timeout=30)

    def wait_ended(self, timeout=30):
        wait_until("the application to quit", lambda: not self.running(), timeout=timeout)
        return self.run.returncode

    def stop(self):
        """Only what this run started: the application under scripts/run, then scripts/run."""
        if not self.running():
            return
        if self.pid:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.run.wait(timeout=10)
        except subprocess.TimeoutExpired:
            if self.pid:
                try:
                    os.kill(self.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.run.kill()
            self.run.wait()
