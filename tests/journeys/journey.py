"""One journey: a private desktop, the stand-in and the application, and steps that each leave a
screenshot. A step that fails is reported with the tree and the application log, and the journey
fails; steps marked to go on after a failure let the rest of the journey still be walked."""

import argparse
import contextlib
import os
import shutil
import sys
import traceback

import audit as audit_module
import desktop as desktop_module
from app import ROOT, App, StandIn
from shots import Shots
from tree import AppTree


class StepFailed(Exception):
    pass


class Journey:
    def __init__(self, name, build_dir, desktop, standin, app):
        self.name = name
        self.build_dir = build_dir
        self.desktop = desktop
        self.standin = standin
        self.app = app
        self.shots = Shots(build_dir, name, desktop.screenshot)
        self.failures = []
        self.audit_faults = []
        self._audited = set()
        self._tree = None

    @property
    def tree(self):
        if self._tree is None or self._tree.pid != self.app.pid:
            self._tree = AppTree(self.app.pid)
        return self._tree

    @contextlib.contextmanager
    def step(self, title, go_on=False):
        """`go_on`: a failure is recorded and the journey goes on with its next step."""
        print(f"{self.name}: {title}", flush=True)
        try:
            yield
        except Exception as error:  # noqa: BLE001 — every failure of a step is reported the same way
            self.shots.take(title)
            self._report(title, error)
            if not go_on:
                raise StepFailed(title) from error
        else:
            self.shots.take(title)

    def _report(self, title, error):
        self.failures.append((title, error))
        print(f"{self.name}: FAILED at {title!r}: {error}", file=sys.stderr, flush=True)
        if not isinstance(error, AssertionError):
            traceback.print_exception(error, file=sys.stderr)
        tree_path = self.shots.path(title, ".tree.txt")
        try:
            with open(tree_path, "w") as out:
                out.write(self.tree.dump() if self.app.running() else "(the application is not running)")
            print(f"{self.name}: the tree at that moment is in {tree_path}", file=sys.stderr)
        except Exception as dump_error:  # noqa: BLE001
            print(f"{self.name}: no tree dump ({dump_error})", file=sys.stderr)

    def keep_logs(self):
        """The application's and the stand-in's logs beside the screenshots (the desktop's folder goes)."""
        for log in os.listdir(self.desktop.folder):
            if log.endswith(".log"):
                shutil.copy(os.path.join(self.desktop.folder, log), self.shots.folder)

    def audit(self, screen):
        """What a screen reader meets on the screen shown now, checked; the faults fail the journey at its end,
        so that the walk goes on to the screens after."""
        for fault in audit_module.faults(self.tree, screen):
            # A fault of the window behind a sheet is said once, on the screen where it was first met.
            what = fault.split(": ", 1)[1]
            if what not in self._audited:
                self._audited.add(what)
                self.audit_faults.append(fault)
                print(f"{self.name}: audit: {fault}", file=sys.stderr, flush=True)

    def check(self, condition, message):
        if not condition:
            raise AssertionError(message)


def run(name, body, standin_args=(), onboarded_before=True, accessibility_on=True, app_env=None,
        desktop_class=desktop_module.Desktop, check_tools=desktop_module.check_tools, settings=None,
        keyring="unlocked"):
    """The journey's entry point: `body(journey)` walks it on a `desktop_class` desktop whose keyring is as
    `keyring` says, the application started with the stored `settings`. Exit 0 passed, 77 skipped, 1 failed."""
    parser = argparse.ArgumentParser(description=f"the {name} journey")
    parser.add_argument("--build-dir", default=os.environ.get("BUILD_DIR", os.path.join(ROOT, "build")))
    options = parser.parse_args()
    build_dir = os.path.abspath(options.build_dir)
    desktop_module.enter_private_bus(check_tools, desktop_class.bus_services)
    for binary in ("quillstead", "tools/devbackend/quillstead-devbackend"):
        if not os.access(os.path.join(build_dir, binary), os.X_OK):
            print(f"{name}: {build_dir}/{binary} is not built", file=sys.stderr)
            return 1
    desk = desktop_class(accessibility_on=accessibility_on, keyring=keyring)
    standin = StandIn(build_dir, desk.folder, standin_args)
    app = None
    journey = None
    try:
        desk.start()
        standin.start()
        app = App(build_dir, standin, os.path.join(desk.folder, "profile"), desk.folder,
                  onboarded_before=onboarded_before, extra_env=app_env, settings=settings)
        journey = Journey(name, build_dir, desk, standin, app)
        body(journey)
    except StepFailed:
        pass
    except Exception as error:  # noqa: BLE001 — outside any step: the harness itself
        traceback.print_exception(error, file=sys.stderr)
        if journey is not None:
            journey.failures.append(("(outside a step)", error))
    finally:
        if journey is not None and journey.audit_faults:
            journey.failures.append(("the accessibility audit", AssertionError(
                f"{len(journey.audit_faults)} faults:\n" + "\n".join(journey.audit_faults))))
        failed = journey is None or bool(journey.failures)
        if app is not None:
            if failed:
                print(f"---- {name}: application log (last run) ----", file=sys.stderr)
                print(app.log()[-20000:], file=sys.stderr)
            app.stop()
        standin.stop()
        if journey is not None:
            journey.keep_logs()
        desk.stop()
    if journey is None:
        return 1
    print(f"{name}: screenshots in {journey.shots.folder}")
    if journey.failures:
        print(f"{name}: FAILED steps:", file=sys.stderr)
        for title, error in journey.failures:
            print(f"  - {title}: {str(error).splitlines()[0] if str(error) else type(error).__name__}", file=sys.stderr)
        return 1
    print(f"{name}: passed")
    return 0
