"""A screenshot of the whole virtual screen after each step: <build>/journeys/<journey>/<NN>-<step>.png."""

import os
import re
import subprocess


class Shots:
    def __init__(self, build_dir, journey, grab):
        """`grab(path)`: the desktop's screenshot of its whole screen."""
        self.grab = grab
        self.folder = os.path.join(build_dir, "journeys", journey)
        os.makedirs(self.folder, exist_ok=True)
        for old in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, old))
        self.count = 0

    def path(self, step, suffix):
        return os.path.join(self.folder, f"{self.count:02d}-{slug(step)}{suffix}")

    def take(self, step):
        self.count += 1
        return self.grab(self.path(step, ".png"))


def slug(step):
    return re.sub(r"[^a-z0-9]+", "-", step.lower()).strip("-")[:60]


def ink(box, inner=0.6):
    """How much the middle of a screen area varies (grey-level standard deviation, 0..1): a control
    that draws its icon or text has some; a blank one (its background alone) has none. The border is
    left out, so a frame or rounded corner alone does not count."""
    width, height = max(1, int(box.width * inner)), max(1, int(box.height * inner))
    x, y = box.x + (box.width - width) // 2, box.y + (box.height - height) // 2
    grab = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", "png:-"],
                          capture_output=True, timeout=30, check=True).stdout
    measured = subprocess.run(["convert", "png:-", "-colorspace", "gray", "-format", "%[fx:standard_deviation]",
                               "info:"], input=grab, capture_output=True, timeout=30, check=True).stdout
    return float(measured.decode().strip() or 0)
