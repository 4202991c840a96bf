#!/usr/bin/python3
# Walks the program's windows as a screen reader sees them, through the AT-SPI accessibility
# bus: prints each window's tree (role, name, description; what is not showing is left out)
# and the name changes announced while it presses Next, types an answer and saves. Not a test;
# run it by hand after changing the windows (the README's Accessibility section tells how):
#   dbus-run-session -- tests/a11y/atspi_walk.sh build/app/ui/duetto-meetings
import sys
import time

import pyatspi
from gi.repository import GLib

heard = []


def remember(event):
    source = event.source
    try:
        if event.type.startswith("object:property-change:accessible-name") and source.getRoleName() != "push button":
            heard.append(f"name of {source.getRoleName()} -> {source.name!r}")
        elif event.type.startswith("object:state-changed:focused") and event.detail1:
            heard.append(f"focus: {source.getRoleName()} {source.name!r} ({source.description!r})")
    except Exception:
        pass


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def dump(node, depth=0, out=None):
    if depth > 0 and not showing(node):
        return
    role = node.getRoleName()
    name = node.name or ""
    description = node.description or ""
    interesting = role not in ("filler", "panel", "scroll bar", "scroll pane", "viewport") or name
    if interesting:
        line = "  " * depth + f"[{role}] {name!r}"
        if description:
            line += f" — {description!r}"
        print(line)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1)


def find(node, predicate):
    if predicate(node):
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        found = find(child, predicate)
        if found is not None:
            return found
    return None


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        context.iteration(False)
        time.sleep(0.02)


def press(node):
    # A command that opens a modal dialog answers only when the dialog closes: the time-out
    # is expected there, and the dialog is open meanwhile.
    action = node.queryAction()
    index = 0
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "Press"):
            index = i
    try:
        action.doAction(index)
    except GLib.GError:
        pass


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and "duetto" in (app.name or "").lower():
                return app
        time.sleep(0.2)
    sys.exit("the program did not appear on the accessibility bus")


def main():
    pyatspi.setTimeout(1500, 15000)
    pyatspi.Registry.registerEventListener(remember, "object:property-change:accessible-name",
                                           "object:state-changed:focused")
    app = application()
    pump(1.0)
    window = app.getChildAtIndex(0)
    print(f"== {window.getRoleName()} {window.name!r}")
    dump(window)

    editor = find(window, lambda n: n.getRoleName() == "text" and (n.name or "").startswith("Answer to"))
    nxt = find(window, lambda n: n.getRoleName() == "push button" and n.name == "Next question")
    print("\n== Next question, then typing and File › Save (Ctrl+S)")
    press(nxt)
    pump(0.8)
    editor.queryEditableText().insertText(0, "Plan the course. ", 17)
    pump(0.8)
    save = find(window, lambda n: n.getRoleName() == "menu item" and n.name == "Save")
    press(save)
    pump(0.8)
    for line in heard:
        print("  heard: " + line)

    print("\n== File › Past Meetings...")
    press(find(window, lambda n: n.getRoleName() == "menu item" and (n.name or "").startswith("Past Meetings")))
    pump(1.5)
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.name == "Past Meetings":
            print(f"== {top.getRoleName()} {top.name!r}")
            dump(top)
            press(find(top, lambda n: n.getRoleName() == "push button" and n.name == "Close"))
    pump(0.5)
    for title, item in (("User Details", "User Details"), ("About", "About...")):
        print(f"\n== {title}")
        press(find(window, lambda n, item=item: n.getRoleName() == "menu item" and n.name == item))
        pump(1.5)
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is not None and top is not window and showing(top):
                dump(top)
                button = find(top, lambda n: n.getRoleName() == "push button" and n.name in ("Cancel", "OK"))
                if button is not None:
                    press(button)
        pump(0.5)


if __name__ == "__main__":
    main()
