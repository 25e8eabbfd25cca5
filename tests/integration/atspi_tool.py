"""Drives the windows of a running program through the accessibility service
(AT-SPI), as a person would: the window is found by its title, a control by
its label.

usage: atspi_tool.py press TITLE LABEL   presses the button (push, toggle or
                                         check box) whose label is LABEL
       atspi_tool.py cells TITLE         prints every cell of the window's
                                         first list, one row a line, the cells
                                         tab-separated
       atspi_tool.py cell TITLE ROW COL  prints the screen point "X Y" at the
                                         middle of one cell
       atspi_tool.py checked TITLE LABEL prints 1 when the button is checked,
                                         else 0
       atspi_tool.py settext TITLE TEXT  replaces the text of the window's
                                         first edit box
       atspi_tool.py where TITLE ROLE    prints the screen point "X Y" of the
                                         top-left of the first control of that
                                         role ("drawing area", ...)

Exit 1 when the window or the control is not (yet) there.
"""
import sys

import pyatspi

BUTTONS = ("push button", "toggle button", "check box", "radio button")


def walk(node, found, depth=0):
    """Calls found(node) on node and below until it answers something."""
    if node is None or depth > 40:
        return None
    try:
        got = found(node)
        if got is not None:
            return got
        for i in range(node.childCount):
            got = walk(node.getChildAtIndex(i), found, depth + 1)
            if got is not None:
                return got
    except Exception:  # a window that went away meanwhile
        pass
    return None


def window(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for j in range(app.childCount):
            top = app.getChildAtIndex(j)
            if top is not None and top.name == title:
                return top
    return None


def button(top, label):
    return walk(top, lambda n: n if n.getRoleName() in BUTTONS and n.name == label else None)


def table(top):
    return walk(top, lambda n: n if n.getRoleName() in ("table", "tree table") else None)


def cell_text(cell):
    """A cell's text: its name, else its parts' (a cell of an icon and a
    text has them as children)."""
    if cell.name:
        return cell.name
    parts = []
    for i in range(cell.childCount):
        child = cell.getChildAtIndex(i)
        if child is not None and child.name:
            parts.append(child.name)
    if not parts:
        try:
            text = cell.queryText()
            parts.append(text.getText(0, text.characterCount))
        except NotImplementedError:
            pass
    return " ".join(parts)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    what, title = sys.argv[1], sys.argv[2]
    top = window(title)
    if top is None:
        return 1
    if what in ("press", "checked"):
        b = button(top, sys.argv[3])
        if b is None:
            return 1
        if what == "checked":
            print(1 if b.getState().contains(pyatspi.STATE_CHECKED) else 0)
            return 0
        action = b.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("click", "press", "activate", "toggle"):
                action.doAction(i)
                return 0
        return 1
    if what == "settext":
        box = walk(top, lambda n: n if n.getRoleName() == "text" else None)
        if box is None:
            return 1
        box.queryEditableText().setTextContents(sys.argv[3])
        return 0
    if what == "where":
        node = walk(top, lambda n: n if n.getRoleName() == sys.argv[3] else None)
        if node is None:
            return 1
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y)
        return 0
    t = table(top)
    if t is None:
        return 1
    tab = t.queryTable()
    if what == "cells":
        for r in range(tab.nRows):
            print("\t".join(cell_text(tab.getAccessibleAt(r, c)) for c in range(tab.nColumns)))
        return 0
    if what == "cell":
        cell = tab.getAccessibleAt(int(sys.argv[3]), int(sys.argv[4]))
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x + box.width // 2, box.y + box.height // 2)
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
