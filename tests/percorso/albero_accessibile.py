#!/usr/bin/python3
# Writes what assistive tools see of a program through AT-SPI, as JSON on stdout: its top-level
# windows (role, name, screen rectangle, states) and, in each, the controls it holds (push
# buttons, check boxes, tabs, menu items, list rows, texts...) with their names and rectangles.
# Usage: albero_accessibile.py <application name> [depth]; without an application it only wakes
# the accessibility bus up (the program registers with it at its start).
import json
import sys

import pyatspi

CONTROLLI = {"push button", "toggle button", "check box", "radio button", "page tab", "menu item",
             "menu", "combo box", "text", "password text", "list item", "table cell", "tree item",
             "link", "spin button", "slider", "label", "heading", "table row"}


def rettangolo(a):
    try:
        e = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except Exception:
        return [0, 0, 0, 0]


def stati(a):
    s = a.getState()
    return [n for n, v in (("visibile", pyatspi.STATE_SHOWING), ("abilitato", pyatspi.STATE_ENABLED),
                           ("attivo", pyatspi.STATE_ACTIVE), ("modale", pyatspi.STATE_MODAL),
                           ("fuoco", pyatspi.STATE_FOCUSED)) if s.contains(v)]


def controlli(a, profondita, uscita):
    if profondita <= 0:
        return
    for i in range(a.childCount):
        try:
            c = a.getChildAtIndex(i)
        except Exception:
            continue
        if c is None:
            continue
        ruolo = c.getRoleName()
        if ruolo in CONTROLLI:
            uscita.append({"ruolo": ruolo, "nome": c.name or "", "rettangolo": rettangolo(c),
                           "stati": stati(c)})
        controlli(c, profondita - 1, uscita)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    if len(sys.argv) < 2:
        return 0
    profondita = int(sys.argv[2]) if len(sys.argv) > 2 else 14
    finestre = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != sys.argv[1]:
            continue
        for j in range(app.childCount):
            w = app.getChildAtIndex(j)
            if w is None:
                continue
            voci = []
            controlli(w, profondita, voci)
            finestre.append({"ruolo": w.getRoleName(), "nome": w.name or "", "rettangolo": rettangolo(w),
                             "stati": stati(w), "controlli": voci})
    json.dump(finestre, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
