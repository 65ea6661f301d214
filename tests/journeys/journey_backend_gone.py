#!/usr/bin/python3
"""A returning user chats, and while Ondi's reply streams the backend goes away (the stand-in killed
mid-reply, held open halfway so that it dies at a known point): the part that arrived stays shown and
reads as cut off, with how to go on; the window answers and the composer takes text while the backend is
away. The question is kept; once the stand-in is back on the same port, asking again gets a whole reply,
and after a restart of the application every message of the thread is still there."""

import json
import os
import re
from collections import Counter
import signal
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402
from desktop import wait_until  # noqa: E402
from tree import NotFound, role_of, text_of  # noqa: E402

HOLD = "While you stream"  # the stand-in holds its replies to messages that start so
FIRST = "Journey warm-up note"
QUESTION = HOLD + ", where were we?"
SAID = re.compile("^You said: " + re.escape(QUESTION) + "$")
# The snag line of a reply that stopped before it finished, and a few words of how to go on.
SNAG = re.compile(r"hit a snag finishing that")
WAY_ON = re.compile(r"(?i)try again")
# The last paragraph of the stand-in's reply: shown only when the whole reply arrived.
WHOLE_END = re.compile(r"More in .*quarterly plan")
HELD = "holding a reply open"
DRAFT = "Are you still there?"
# A message row's header: who wrote it, then when.
SENDERS = ("You", "Ondi")
TIME = re.compile(r"^\d{1,2}:\d{2}( [AP]M)?$")


def conversation(j):
    return j.tree.find("document frame", "Conversation")


def message_of(j, node):
    """The message row `node` is in: the nearest container that also holds the row's header, who wrote
    it and when."""
    while node is not None and node.parent is not None:
        node = node.parent
        if role_of(node) == "document frame" and node.name == "Conversation":
            return None
        texts = j.tree.texts(within=node)
        if len(texts) > 2 and texts[0] in SENDERS and TIME.match(texts[1]):
            return node
    return None


def thread_messages(j):
    """Each message of the thread as the texts its row shows, read from its end up to its start as a
    person scrolls it: a count of each, the most seen at once (rows scrolled away may leave the tree)."""
    area = conversation(j)
    seen = Counter()

    def read():
        found = (message_of(j, sender) for name in SENDERS for sender in j.tree.find_all("label", name, within=area))
        rows = Counter(tuple(j.tree.texts(within=row)) for row in found if row is not None)
        for row, count in rows.items():
            seen[row] = max(seen[row], count)
    read()
    for _ in range(6):
        j.tree.scroll(area, -10)
        read()
    j.tree.scroll(area, 60)
    return seen


def rows_with(messages, pattern):
    """How many messages show a text that matches: the whole text for a string, a search for a pattern."""
    def shows(texts):
        return any(pattern.search(t) for t in texts) if isinstance(pattern, re.Pattern) else pattern in texts
    return sum(count for texts, count in messages.items() if shows(texts))


def standin_log(j):
    with open(os.path.join(j.standin.folder, f"standin-{j.standin.starts}.log"), errors="replace") as log:
        return log.read()


def kill_standin(j):
    """The server goes away as a crashed or unplugged one does: no goodbye, its connections just end."""
    process = j.standin.process
    process.send_signal(signal.SIGKILL)
    process.wait(timeout=10)


def completions(j):
    return [r for r in j.standin.requests() if r["method"] == "POST" and r["path"] == "/v1/chat/completions"]


def main(j):
    with j.step("sign in and chat"):
        steps.start_signed_in(j)
        steps.send_message(j, FIRST)

    with j.step("ask, and the backend goes away while the reply streams"):
        tree = j.tree
        tree.type_into(tree.find("text", "Message"), QUESTION)
        tree.press("push button", "Send")
        wait_until("the stand-in holding the reply halfway", lambda: HELD in standin_log(j), timeout=60)
        kill_standin(j)

    with j.step("the part that arrived stays shown, marked as cut off, with how to go on"):
        snag = tree.wait_text(SNAG, timeout=60)
        print(f"  the cut reply ends: {text_of(snag)!r}")
        j.check(WAY_ON.search(text_of(snag)), f"the cut-off line does not say how to go on: {text_of(snag)!r}")
        message = message_of(j, snag)
        j.check(message is not None, "the cut-off line is in no message of the thread")
        shown = tree.texts(within=message)
        print(f"  the message shows: {shown!r}")
        j.check(any(SAID.search(t) for t in shown), "the part of the reply that arrived is not shown with its "
                "cut-off line")
        whole = [t for t in shown if WHOLE_END.search(t)]
        j.check(not whole, f"the cut reply shows its end as if it had arrived whole: {whole!r}")

    with j.step("the window answers and the composer takes text while the backend is away"):
        started = time.monotonic()
        tree.find("page tab", "Ondi", timeout=10)
        print(f"  the window answered in {time.monotonic() - started:.2f} s")
        tree.type_into(tree.find("text", "Message"), DRAFT)
        j.check(rows_with(thread_messages(j), QUESTION) == 1,
                "the question sent before the backend went away is no longer in the thread")

    with j.step("the backend comes back; asking again gets the whole reply"):
        j.standin.args = []  # the service restarted as it normally runs: no reply held
        j.standin.restart()
        retry = tree.find_all("push button", re.compile(r"^(Retry|Try again)$"), within=message)
        if retry:
            print("  pressing the cut reply's own retry")
            tree.press(node=retry[0])
        else:
            print("  no retry control on the cut reply: sending the question again, as its text says")
            tree.type_into(tree.find("text", "Message"), QUESTION)
            tree.press("push button", "Send")
        tree.wait_for(lambda: len([t for t in tree.texts(within=conversation(j)) if WHOLE_END.search(t)]) == 2,
                      "the whole reply to the question", 60)
        turns = completions(j)
        j.check(turns, "the stand-in that came back answered no chat turn")
        asked = [m for m in json.loads(turns[-1]["body"])["messages"]
                 if m.get("role") == "user" and QUESTION in json.dumps(m.get("content"))]
        print(f"  the turn sent once the backend came back asks the question {len(asked)} times")
        j.check(len(asked) == 2, "the turn sent once the backend came back lost the question asked before")

    with j.step("the thread holds every message, cut reply and whole reply alike"):
        before = thread_messages(j)
        expected = ((FIRST, 1), ("You said: " + FIRST, 1), (QUESTION, 2), (SNAG, 1), (WHOLE_END, 2))
        wrong = [(text, rows_with(before, text), count) for text, count in expected if rows_with(before, text) != count]
        j.check(not wrong, f"the thread's messages are not as sent and answered (text, shown, sent): {wrong!r}")
        print(f"  {sum(before.values())} messages in the thread")

    with j.step("quit and start again: every message shown is still there"):
        steps.close_window(j)
        j.app.wait_ended()
        steps.start_again(j)
        j.tree.wait_text(WHOLE_END, timeout=60)

        def lost():
            return sorted((before - thread_messages(j)).elements())
        try:
            j.tree.wait_for(lambda: not lost(), "every message of the thread back after the restart", 60)
        except NotFound:
            raise AssertionError(f"after the restart the thread lacks {lost()!r}") from None


if __name__ == "__main__":
    sys.exit(journeys.run("journey_backend_gone", main, standin_args=("--hold-replies-to", HOLD)))
