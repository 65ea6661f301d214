#!/usr/bin/python3
"""A returning user whose disk fills during a chat: the window says it cannot save and why, the chat goes
on, nothing kept is emptied, and once there is room again what was shown reaches the disk: every message
of the chat is a file again, and after a restart the thread holds the message sent while the disk was
full. The profile's data folder is a small filesystem of its own, so only a user who may mount one walks
it."""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402
from tree import NotFound  # noqa: E402

FULL = re.compile(r"^Ondi can't save: the disk is full$")
FILLER = ".filler"


def data_folder(j):
    return os.path.join(j.app.profile, "data")


def mount_small_disk(folder):
    """A 4 MB filesystem at the folder; False where this user may not mount one."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    if os.geteuid() != 0:
        return False
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m,mode=0700", "tmpfs", folder],
                          capture_output=True, text=True)
    return done.returncode == 0


def fill(folder):
    subprocess.run(["dd", "if=/dev/zero", f"of={os.path.join(folder, FILLER)}", "bs=4k"], capture_output=True)


def kept_files(folder):
    """Every file of the chat's store with its size."""
    found = {}
    for base, _, names in os.walk(os.path.join(folder, "Quillstead", "chat")):
        for name in names:
            path = os.path.join(base, name)
            found[os.path.relpath(path, folder)] = os.path.getsize(path)
    return found


def main(j):
    folder = data_folder(j)
    if not mount_small_disk(folder):
        print("journey_full_disk: this user may not mount a small filesystem", file=sys.stderr)
        sys.exit(77)
    try:
        walk(j, folder)
    finally:
        if j.app.running():
            j.app.stop()
        subprocess.run(["umount", "-l", folder], capture_output=True)


def walk(j, folder):
    with j.step("sign in and chat while there is room"):
        steps.start_signed_in(j)
        steps.send_message(j, "full-1")
        before = kept_files(folder)
        j.check(before and all(before.values()), f"the thread was not kept before the disk filled: {before!r}")
    with j.step("the disk fills; a message sent now is answered and the window says it cannot save"):
        fill(folder)
        steps.send_message(j, "full-2")
        j.tree.wait_text(FULL, timeout=60)
        empty = [name for name, size in kept_files(folder).items() if size == 0]
        j.check(not empty, f"files were emptied on the full disk: {empty!r}")
    with j.step("there is room again; trying again saves it and the notice goes"):
        os.remove(os.path.join(folder, FILLER))
        j.tree.press("push button", "Try saving again")
        j.tree.wait_for(lambda: not j.tree.find_all("label", FULL), "the notice gone after the save", 60)
    with j.step("quit and start again: nothing kept is empty and the thread holds what was sent while full"):
        steps.close_window(j)
        j.app.wait_ended()
        kept = kept_files(folder)
        empty = [name for name, size in kept.items() if size == 0]
        j.check(not empty, f"files were left empty: {empty!r}")
        messages = [name for name in kept if "/messages/" in name]
        j.check(len(messages) >= 4, f"the four messages of the chat are not all on disk: {sorted(kept)!r}")
        j.app.start()
        j.tree.wait_application()
        try:
            j.tree.press("push button", steps.SIGN_IN, timeout=15)
            j.app.wait_log("dev opener: signed in at the stand-in")
        except NotFound:
            pass  # still signed in
        steps.wait_main_window(j)
        steps.put_tips_away(j)
        j.tree.wait_text(re.compile(r"^full-2$"), timeout=60)

if __name__ == "__main__":
    sys.exit(journeys.run("journey_full_disk", main))
