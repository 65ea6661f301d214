#!/usr/bin/python3
"""A returning user whose network goes away mid-session (the stand-in stopped): approving a card says
the network is the problem, and once the stand-in is back on the same port the card can be retried and
the send arrives."""

import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402

NETWORK = re.compile(r"(?i)\b(network|internet|offline|reach|connection)\b")
# Texts that send the user to fix something that is not broken.
WRONG_CAUSE = re.compile(r"(?i)not connected|open integrations")
# The card, and a text of what the stand-in's card sends.
CARDS = (("slack", "The release is out"), ("mail", "the quarterly numbers are in the shared folder"))


def approve_offline(j, kind):
    tree = j.tree
    card = steps.card(j, kind)
    before = set(tree.texts())
    tree.press("push button", "Approve & send", within=card)

    def said():
        new = [t for t in tree.texts() if t not in before]
        return new if any(NETWORK.search(t) or WRONG_CAUSE.search(t) for t in new) else None
    new = tree.wait_for(said, f"what the {kind} card says about the failed send", 30)
    print(f"  the {kind} card says: {[t for t in new if NETWORK.search(t) or WRONG_CAUSE.search(t)]!r}")
    wrong = [t for t in new if WRONG_CAUSE.search(t)]
    j.check(not wrong, f"offline, the {kind} card blames something else: {wrong!r}")


def retry(j, kind, text):
    tree = j.tree
    card = steps.card(j, kind)
    button = tree.find("push button", re.compile(r"^(Retry|Try again|Approve & send)$"), within=card)
    tree.press(node=button)
    tree.wait_for(lambda: steps.sends_with(j, text), f"the {kind} send at the stand-in after the retry", 30)


def main(j):
    with j.step("sign in through the development opener"):
        steps.start_signed_in(j)
    for kind, text in CARDS:
        with j.step(f"Ondi drafts a {kind} card"):
            if j.standin.process.poll() is not None:
                j.standin.restart()
            steps.ask_for_card(j, kind)
        with j.step("the network goes away"):
            j.standin.stop()
        with j.step(f"approving the {kind} card offline says the network is the problem", go_on=True):
            approve_offline(j, kind)
        with j.step("the network comes back"):
            j.standin.restart()
        with j.step(f"the {kind} card is retried and sent", go_on=True):
            retry(j, kind, text)


if __name__ == "__main__":
    sys.exit(journeys.run("journey_offline", main))
