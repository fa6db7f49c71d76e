#!/usr/bin/python3
# Reads Sonaro's main window over AT-SPI, as a screen reader does, and prints what it finds: the
# pop-ups with their value, the buttons with their actions and states. Run it on a desktop session
# (or under xvfb-run and dbus-run-session with at-spi-bus-launcher) while Sonaro runs with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
import sys
import time

import pyatspi


def find_app(name, timeout=30.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0, out=None):
    if out is None:
        out = []
    out.append((depth, node))
    try:
        count = node.childCount
    except Exception:
        return out
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, out)
    return out


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return None
    return [action.getName(i) for i in range(action.nActions)]


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def selected_of(node):
    try:
        sel = node.querySelection()
    except NotImplementedError:
        return None
    return [sel.getSelectedChild(i).name for i in range(sel.nSelectedChildren)]


def describe(node):
    states = node.getState()
    parts = [
        repr(node.name),
        node.getRoleName(),
        "desc=" + repr(node.description),
        "focusable" if states.contains(pyatspi.STATE_FOCUSABLE) else "not-focusable",
    ]
    if states.contains(pyatspi.STATE_FOCUSED):
        parts.append("focused")
    if not states.contains(pyatspi.STATE_ENABLED):
        parts.append("disabled")
    if states.contains(pyatspi.STATE_SELECTED):
        parts.append("selected")
    acts = actions_of(node)
    parts.append("actions=" + repr(acts))
    txt = text_of(node)
    if txt is not None:
        parts.append("text=" + repr(txt))
    val = value_of(node)
    if val is not None:
        parts.append("value=" + repr(val))
    sel = selected_of(node)
    if sel is not None:
        parts.append("selected=" + repr(sel))
    return " | ".join(parts)


def main():
    app = find_app(sys.argv[1] if len(sys.argv) > 1 else "Sonaro")
    if app is None:
        print("no application found")
        return 1
    for depth, node in walk(app):
        try:
            print("  " * depth + describe(node))
        except Exception as e:  # a node that went away while read
            print("  " * depth + "<gone: %s>" % e)
    return 0


if __name__ == "__main__":
    sys.exit(main())
