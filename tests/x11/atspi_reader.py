#!/usr/bin/python3
"""A small screen reader over AT-SPI: finds the running Brontelix window, walks what it
exposes and prints what it found as JSON lines on stdout. With --search it presses
"Start search" through the button's action and waits for the notification that the search
ended. Exit 0 when every check held, 1 otherwise (each failure on stderr)."""

import argparse
import json
import sys

import pyatspi
from gi.repository import GLib

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def find_app(name, seconds):
    # The window registers on the bus a moment after it starts.
    loop = GLib.MainLoop()
    found = []

    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and (app.name or "").lower() == name and app.childCount > 0:
                found.append(app)
                loop.quit()
                return False
        return True

    GLib.timeout_add(100, look)
    GLib.timeout_add(seconds * 1000, loop.quit)
    loop.run()
    return found[0] if found else None


def walk(node, depth=0):
    yield node, depth
    # A list's rows are many; a reader asks for them through the table, not as children.
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE_TABLE):
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def focusable_controls(app):
    out = []
    for node, _ in walk(app):
        states = node.getState()
        if (states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)
                and states.contains(pyatspi.STATE_ENABLED)):
            out.append(node)
    return out


def first(app, predicate):
    for node, _ in walk(app):
        if predicate(node):
            return node
    return None


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def check_names(app, translated):
    names = []
    for node in focusable_controls(app):
        name = (node.name or "").strip()
        names.append(name)
        if not name:
            parent = node.parent
            fail("a focusable %s in %s %r has no name (text %r)" % (
                node.getRoleName(), parent.getRoleName() if parent else "nothing",
                parent.name if parent else "", text_of(node)))
    print(json.dumps({"focusable": len(names), "names": names}, ensure_ascii=False))
    if not names:
        fail("no focusable control found")
    if translated and "Start search" in names:
        fail("the names are in English")


def search_and_listen(app, folder_name):
    start = first(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                  and n.name == "Start search")
    if start is None:
        fail('no push button named "Start search"')
        return
    heard = []
    loop = GLib.MainLoop()

    def on_event(event):
        try:
            source = event.source
            role = source.getRoleName()
            name = source.name
        except Exception:  # an object gone meanwhile
            return
        heard.append({"event": event.type, "detail1": event.detail1, "role": role,
                      "name": name})
        if (event.type.startswith("object:state-changed:showing") and event.detail1 == 1
                and source.getRole() in (pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_ALERT)):
            loop.quit()

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing")
    GLib.timeout_add(15000, loop.quit)
    GLib.idle_add(lambda: start.queryAction().doAction(0) and False)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_event, "object:state-changed:showing")
    said = [h for h in heard if h["role"] in ("notification", "alert") and h["detail1"] == 1]
    print(json.dumps({"announced": said}, ensure_ascii=False))
    if not said or "Found" not in (said[-1]["name"] or ""):
        fail("no notification with the count was heard at the end of the search")

    table = first(app, lambda n: n.name == "List of found files")
    if table is None:
        fail('no list named "List of found files"')
        return
    rows = []
    try:
        t = table.queryTable()
        for r in range(t.nRows):
            cell = t.getAccessibleAt(r, 0)
            rows.append({"name": cell.name, "description": cell.description})
    except NotImplementedError:
        for i in range(table.childCount):
            cell = table.getChildAtIndex(i)
            rows.append({"name": cell.name, "description": cell.description})
    print(json.dumps({"rows": rows}, ensure_ascii=False))
    if not any(folder_name in r["name"] and "MiB" in r["name"] for r in rows):
        fail("no row read with its size and path")
    if not all(r["description"].startswith("On disk:") and "Modified:" in r["description"]
               for r in rows):
        fail("a row's description lacks its details")

    bar = first(app, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR)
    if bar is None:
        fail("no status bar")
        return
    texts = []
    for i in range(bar.childCount):
        child = bar.getChildAtIndex(i)
        texts.append({"role": child.getRoleName(), "name": child.name})
    print(json.dumps({"status bar": texts}, ensure_ascii=False))
    labels = [t["name"] for t in texts if t["role"] == "label"]
    # "Files: 2" and "Total size: 270.00 MiB (...)".
    if not any(n.endswith(": 2") for n in labels) or not any("270.00 MiB" in n for n in labels):
        fail("the status bar's count and total are not readable")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--search", metavar="FOLDER_NAME")
    parser.add_argument("--translated", action="store_true",
                        help="the window speaks another language than English")
    args = parser.parse_args()
    app = find_app("brontelix", 15)
    if app is None:
        fail("the window never appeared on the accessibility bus")
        return 1
    check_names(app, args.translated)
    if args.search:
        search_and_listen(app, args.search)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
