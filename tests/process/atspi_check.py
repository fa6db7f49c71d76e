#!/usr/bin/python3
# What a screen reader can do with Sonaro over the desktop's accessibility bus (AT-SPI), checked
# from outside as a screen reader does it: read the row each pop-up shows, choose a row through the
# pop-up's list, press and focus the buttons, and read the Archive Manager's rows. (Keys typed with
# xdotool under Xvfb did not reach the program here, so the keys are checked by the program's own
# tests only.) Sonaro must be running
# with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the bus; atspi_check.sh starts everything. Its Archive
# is expected to hold a folder "Test Folder" and a song "Tune". Prints one line per check, then
# "N passed, N failed"; exits non-zero when a check failed.
import shutil
import subprocess
import sys
import time

import pyatspi

from atspi_probe import describe, find_app, walk

results = {"passed": 0, "failed": 0}


def check(what, ok, detail=""):
    results["passed" if ok else "failed"] += 1
    print(("PASS " if ok else "FAIL ") + what + ("" if ok else ": " + detail), flush=True)


def wait_for(fn, timeout=10.0):
    """The first true value fn returns within the time, else None; errors count as not yet."""
    end = time.time() + timeout
    while True:
        try:
            value = fn()
            if value:
                return value
        except Exception:
            pass
        if time.time() >= end:
            return None
        time.sleep(0.05)


def find(root, name, role=None):
    for _, node in walk(root):
        try:
            if node.name == name and (role is None or node.getRoleName() == role):
                return node
        except Exception:
            pass
    return None


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:  # no text at all
        return None


def actions_of(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise RuntimeError("no action " + name)


def has_state(node, state):
    return node.getState().contains(state)


def focus_window(title):
    """Gives a window of that title the X input focus, as a window manager would; False when the
    tool for it is missing."""
    if not shutil.which("xdotool"):
        return False
    ids = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True).stdout.split()
    for wid in ids:
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], capture_output=True)
    return bool(ids)


def main():
    app = find_app("Sonaro")
    if app is None:
        print("no Sonaro on the accessibility bus")
        return 2
    frame = wait_for(lambda: find(app, "Untitled", "frame"), 30)
    score = wait_for(lambda: find(frame, "Score", "text"), 30)
    if score is None:
        print("no main window")
        return 2
    can_focus = focus_window("Untitled") and wait_for(lambda: has_state(frame, pyatspi.STATE_ACTIVE))

    # The pop-ups tell the row they show as their text.
    shown = {
        "Start Instrument": "Grand Piano",
        "Base Note": "Crochet",
        "Insert Volume Tag": "-100-",
        "Insert Tempo Tag": "-80-",
        "Insert Instrument Tag": "-Grand Piano-",
    }
    for name, row in shown.items():
        pop = find(frame, name, "combo box")
        got = pop and wait_for(lambda: text_of(pop) or None, 5)
        check("pop-up %r shows %r" % (name, row), got == row, "text %r" % got)

    # A song, so that the buttons it enables are enabled.
    score.queryEditableText().insertText(0, "C4,", 3)
    wait_for(lambda: text_of(score) == "C4,")

    # Every button that is enabled can be pressed and focused; the piano keys are among them.
    buttons = [n for _, n in walk(frame) if n.getRoleName() == "push button"]
    enabled = [b for b in buttons if has_state(b, pyatspi.STATE_ENABLED)]
    keys = [b for b in enabled if b.name in ("C2", "C4", "A5", "F sharp 5", "C7")]
    check("the piano keys are buttons", len(keys) == 5, "found %r" % [k.name for k in keys])
    lacking = [describe(b) for b in enabled
               if not ({"Press", "ShowMenu"} & set(actions_of(b)) and has_state(b, pyatspi.STATE_FOCUSABLE))]
    check("%d enabled buttons can all be pressed and focused" % len(enabled), not lacking, "; ".join(lacking))

    # Choosing a row through the list: the row's toggle, the list's selection.
    pop = find(frame, "Start Instrument", "combo box")
    rows = pop.getChildAtIndex(0)
    selected = [rows.getChildAtIndex(i).name for i in range(rows.childCount)
                if has_state(rows.getChildAtIndex(i), pyatspi.STATE_SELECTED)]
    check("the closed list selects the row shown", selected == ["Grand Piano"], "selected %r" % selected)
    do_action(rows.getChildAtIndex(3), "Toggle")
    got = wait_for(lambda: text_of(pop) if text_of(pop) == "Honky-tonk Piano" else None, 5)
    check("a row's toggle chooses it", got is not None, "text %r" % text_of(pop))
    rows.queryTable().addRowSelection(5)
    got = wait_for(lambda: text_of(pop) if text_of(pop) == "Chorused Piano" else None, 5)
    check("the list's selection chooses the row", got is not None, "text %r" % text_of(pop))

    # Pressing: a key writes its note, Insert Bar its bar, a volume row its tag.
    def writes(what, act, written):
        before = text_of(score)
        act()
        got = wait_for(lambda: text_of(score).startswith(before) and written in text_of(score)[len(before):], 5)
        check(what, got is not None, "score %r after %r" % (text_of(score), before))

    writes("a piano key's press writes its note", lambda: do_action(find(frame, "C4", "push button"), "Press"), "C4")
    writes("Insert Bar's press writes a bar", lambda: do_action(find(frame, "Insert Bar", "push button"), "Press"),
           "\u2022")
    score.queryEditableText().insertText(score.queryText().characterCount, ",", 1)
    wait_for(lambda: text_of(score).endswith(","))
    volume = find(frame, "Insert Volume Tag", "combo box").getChildAtIndex(0)
    writes("a volume row chosen through the list writes its tag",
           lambda: do_action(volume.getChildAtIndex(92), "Toggle"), "v+2v")  # the row "102"

    # Focusing: a key takes the focus from the screen reader.
    if can_focus:
        key_c4 = find(frame, "C4", "push button")
        key_c4.queryComponent().grabFocus()
        got = wait_for(lambda: has_state(key_c4, pyatspi.STATE_FOCUSED), 5)
        check("a piano key takes the focus", got is not None, describe(key_c4))
        rows_focused = [n.name for _, n in walk(frame)
                        if n.getRoleName() == "list item" and has_state(n, pyatspi.STATE_FOCUSED)]
        check("no row of a closed list claims the focus", not rows_focused, repr(rows_focused))
    else:
        print("SKIP focusing: no window manager nor xdotool to give the window the focus")

    # The Archive Manager: rows say what they are, the help button has a name, Return opens a
    # folder and Esc closes the window.
    manager_item = find(frame, "Archive Manager", "menu item")
    do_action(manager_item, "Press")
    manager = wait_for(lambda: find(app, "Archive Manager", "frame"), 10)
    check("the Archive Manager opens", manager is not None)
    if manager is None:
        return 1
    rows = wait_for(lambda: find(manager, "Songs and Folders"), 5)
    said = {}
    if rows is not None:
        for i in range(rows.childCount):
            row = rows.getChildAtIndex(i)
            said[row.name] = row.description
    check("the rows say a folder from a song", said == {"Test Folder": "Folder", "Tune": "Song"}, repr(said))
    help_button = find(manager, "Help", "push button")
    check("the help button is named", help_button is not None and "Press" in actions_of(help_button),
          help_button and describe(help_button))
    return 1 if results["failed"] else 0


if __name__ == "__main__":
    rc = main()
    print("%d passed, %d failed" % (results["passed"], results["failed"]))
    sys.exit(rc)
