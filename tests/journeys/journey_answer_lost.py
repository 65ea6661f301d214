#!/usr/bin/python3
"""A returning user approves a mail card once, and the network loses the send's answer after the mail
server took it (a proxy between the application and the stand-in drops the connection before a byte of
the answer): the mail went out once and only once, the card says it may have been sent and where to
check, and offers Try again. Only when the person chooses it is the mail sent again."""

import re
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402
from dropping_proxy import DroppingProxy  # noqa: E402
from tree import text_of  # noqa: E402

SEND = ("POST", "/gmail/v1/users/me/messages/send")
MAIL_TEXT = "the quarterly numbers are in the shared folder"
MAY_HAVE = re.compile(r"may have been sent.*Sent folder", re.S)
# What would be untrue of a send that may have gone through.
UNTRUE = re.compile(r"^(Email sent|SENT|FAILED)$")
# Long enough that a resend below the card (it came within 10 ms of the drop) would have arrived.
SETTLE_SECONDS = 3


def sends(j):
    return steps.sends_with(j, MAIL_TEXT)


def main(j):
    proxy = DroppingProxy(j.standin.port)
    j.app.extra_env["QUILLSTEAD_DEVBACKEND_URL"] = proxy.base
    with j.step("sign in, through a network that will lose one answer"):
        steps.start_signed_in(j)
    with j.step("Ondi drafts a mail card"):
        card = steps.ask_for_card(j, "mail")
    with j.step("approve it once; its answer is lost after the mail server took it"):
        proxy.drop_next(*SEND)
        j.tree.press("push button", "Approve & send", within=card)
        said = j.tree.wait_text(MAY_HAVE, timeout=60)
        print(f"  the card says: {text_of(said)!r}")
        j.check(proxy.dropped == [SEND], f"the proxy dropped {proxy.dropped!r}")
    with j.step("the mail went out once, and the card does not call it sent"):
        time.sleep(SETTLE_SECONDS)
        sent = sends(j)
        j.check(len(sent) == 1, f"one approval reached the mail server {len(sent)} times")
        card = steps.card(j, "mail")
        wrong = [t for t in j.tree.texts(within=card) if UNTRUE.match(t)]
        j.check(not wrong, f"the card says something untrue of a lost answer: {wrong!r}")
    with j.step("Try again is the person's choice, and sends it once more"):
        card = steps.card(j, "mail")
        j.tree.press("push button", "Try again", within=card)
        j.tree.wait_for(lambda: len(sends(j)) == 2, "the send the person chose at the stand-in", 30)
        j.tree.wait_text(re.compile(r"^Email sent$"), within=steps.card(j, "mail"), timeout=30)
    proxy.close()


if __name__ == "__main__":
    sys.exit(journeys.run("journey_answer_lost", main))
