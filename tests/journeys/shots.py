"""A screenshot of the whole virtual screen after each step: <build>/journeys/<journey>/<NN>-<step>.png."""

import os
import re
import subprocess


class Shots:
    def __init__(self, build_dir, journey):
        self.folder = os.path.join(build_dir, "journeys", journey)
        os.makedirs(self.folder, exist_ok=True)
        for old in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, old))
        self.count = 0

    def path(self, step, suffix):
        return os.path.join(self.folder, f"{self.count:02d}-{slug(step)}{suffix}")

    def take(self, step):
        self.count += 1
        path = self.path(step, ".png")
        result = subprocess.run(["import", "-window", "root", path], capture_output=True, text=True, timeout=30)
        return path if result.returncode == 0 else None


def slug(step):
    return re.sub(r"[^a-z0-9]+", "-", step.lower()).strip("-")[:60]
