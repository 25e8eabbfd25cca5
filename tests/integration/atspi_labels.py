"""Prints the text of every label in the windows of one program, one a line,
as the accessibility service (AT-SPI) reports it: the words a dialog shows,
read back without a screenshot.

usage: atspi_labels.py PROGRAM-NAME
"""
import sys

import pyatspi


def labels(node, out):
    try:
        role = node.getRoleName()
        if role == "label" and node.name:
            out.append(node.name)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                labels(child, out)
    except Exception:  # a window that went away meanwhile
        pass


def main():
    want = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == want:
            labels(app, out)
    for text in out:
        print(text)
    return 0 if out else 1


if __name__ == "__main__":
    sys.exit(main())
