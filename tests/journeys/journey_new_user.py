#!/usr/bin/python3
"""A new user: sign-in through the development opener, every onboarding screen with "Allow" pressed
for accessibility and notifications, the practices walked past, Google, Slack and Microsoft connected,
provisioning while the instance is still being made, the tour to its end; then, without a restart, a
mail card edited and approved, a calendar card approved and a Slack card discarded, checked against
what the stand-in got; a new project's tile names what was connected."""

import re
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources

import journey as journeys  # noqa: E402
import steps  # noqa: E402

# The instance is still being made while the walk goes through onboarding (read every 4 s from the
# permissions screen on), then runs.
STATUSES = ",".join(["provisioning"] * 12 + ["running"])
# What the stand-in's cards say (its usage text), and the body the person writes instead.
MAIL_AS_DRAFTED = "the quarterly numbers are in the shared folder"
EDITED_MAIL = "Hi Ann, the numbers moved: I will send the final sheet on Friday."
SLACK_AS_DRAFTED = "The release is out"


def shown(j, step, timeout=60):
    j.app.wait_log(f"onboarding: showing the {step} step", timeout=timeout)


def spoken_practice(j, which):
    """The hook for a practice with spoken audio ("voice": the Ondi key held while the microphone says
    the line; "dictation": the dictation key into the practice field). Nothing plays yet: False, and
    the journey walks past the practice as a person who skips it does."""
    return False


def skip_practice(j):
    # The practice offers its skip after a while, for a person who cannot or will not speak.
    j.tree.press("push button", "Having trouble? Skip for now", timeout=40)


def edit_and_approve_mail(j):
    tree = j.tree
    card = steps.ask_for_card(j, "mail")
    tree.press("push button", "Edit", within=card)
    tree.type_into(tree.find("text", "Email text", within=card), EDITED_MAIL)
    tree.press("push button", "Approve & send", within=card)
    tree.wait_for(lambda: steps.sends_with(j, EDITED_MAIL), "the edited mail at the stand-in", 30)
    j.check(not steps.sends_with(j, MAIL_AS_DRAFTED), "the stand-in got the mail as drafted, not as edited")


def approve_calendar(j):
    card = steps.ask_for_card(j, "calendar")
    j.tree.press("push button", "Add to calendar", within=card)
    j.tree.wait_for(lambda: steps.sends_with(j, "Design review"), "the event at the stand-in", 30)


def discard_slack(j):
    card = steps.ask_for_card(j, "slack")
    j.tree.press("push button", "Discard", within=card)
    j.tree.gone("push button", "Approve & send", within=card, timeout=10)
    j.check(not steps.sends_with(j, SLACK_AS_DRAFTED), "the discarded Slack message reached the stand-in")


def main(j):
    with j.step("sign in through the development opener"):
        j.app.start()
        steps.sign_in(j)
        shown(j, "aboutYou")

    with j.step("about you"):
        j.tree.type_into(j.tree.find("text", "What do you do?"), "Head of Operations")
        j.tree.press("radio button", "Work")
        j.tree.press("push button", "Continue")
        shown(j, "permissions")

    with j.step("allow accessibility"):
        j.tree.press("push button", "Allow Accessibility")
        j.tree.gone("push button", "Allow Accessibility")
        j.check(j.desktop.accessibility_enabled(), "the desktop's accessibility is still off after Allow")

    with j.step("allow notifications"):
        # With the desktop's notification server answering there may be nothing to ask.
        j.tree.press_if_shown("push button", "Allow Notifications")
        j.tree.gone("push button", "Allow Notifications")
        allowed = j.tree.find_all("label", "✓ Allowed")
        j.check(len(allowed) == 3, f"not every permission reads allowed: {len(allowed)} of 3")

    with j.step("permissions done"):
        j.tree.press("push button", "Continue")
        shown(j, "gesture")

    with j.step("the voice practice, walked past"):
        if not spoken_practice(j, "voice"):
            skip_practice(j)
        # Skipping the voice practice goes past the dictation practice too.
        shown(j, "connections")
    with j.step("the dictation practice, where it shows"):
        if not spoken_practice(j, "dictation") and "showing the dictation" in j.app.log():
            skip_practice(j)

    with j.step("connections"):
        j.tree.find("label", "Where do you work?")
        # A new account has nothing connected until the person connects it (the development opener
        # follows each authorisation page).
        for name in ("Google", "Slack", "Microsoft"):
            j.tree.press("push button", f"Connect {name}")
        j.tree.wait_for(lambda: len(j.tree.find_all("label", "✓ Connected")) >= 3,
                        "Google, Slack and Microsoft connected", 60)
        j.tree.press("push button", "Done")
        shown(j, "provisioning")

    with j.step("provisioning, until the instance runs"):
        j.app.wait_log("enterIdle: idle", timeout=120)

    with j.step("what Ondi learned, sent to the background"):
        # It covers the whole window, the tour too, until it goes.
        j.app.wait_log("getting to know you: shown", timeout=30)
        reading = j.tree.find("dialog", "Getting to know you")
        j.tree.press("push button", re.compile("^(Continue in the background|Done)$"), within=reading)
        j.tree.gone("dialog", "Getting to know you")
        steps.wait_main_window(j)

    with j.step("the tour to its end"):
        j.tree.press("push button", "Show me around")
        for _ in range(20):
            tour = j.tree.find("dialog", "Tour")
            if next(j.tree.matching("push button", "Finish", within=tour), None) is not None:
                j.tree.press("push button", "Finish", within=tour)
                break
            where = j.tree.find("label", re.compile(r"^\d+ OF \d+$"), within=tour).name
            j.tree.press("push button", "Next", within=tour)
            j.tree.wait_for(lambda: next(j.tree.matching("label", where), None) is None, f"the tour past {where}", 10)
        else:
            raise AssertionError("the tour never offered Finish")
        j.tree.gone("dialog", "Tour")

    with j.step("a mail card edited and approved", go_on=True):
        edit_and_approve_mail(j)
    with j.step("a calendar card approved", go_on=True):
        approve_calendar(j)
    with j.step("a Slack card discarded", go_on=True):
        discard_slack(j)
    with j.step("a new project's tile names what was connected", go_on=True):
        j.tree.press("push button", "New project")
        j.tree.type_into(j.tree.find("text", "Project name"), "Website redesign")
        j.tree.press("push button", "Create project")
        j.tree.find("label", "Slack · Google · Microsoft", timeout=30)


if __name__ == "__main__":
    # The desktop starts with accessibility off, so that onboarding asks for it; the application shows
    # its tree to the journey all the same, as it would to a screen reader the person runs.
    sys.exit(journeys.run("journey_new_user", main, standin_args=("--new-user", "--instance-statuses", STATUSES),
                          onboarded_before=False, accessibility_on=False,
                          app_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}))
