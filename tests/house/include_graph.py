#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The plan of the includes of src/, checked against the house plan.

- No circle of files: a file and its own header (x.cpp, x.h) are one room;
  no room reaches itself again through the includes.
- Every include between folders points down the floors of design.md
  (FLOORS below, top first); the documented exceptions are EXCEPTIONS.
- No platform file holds a Romanian word (the words live in ui/messages).

Usage: include_graph.py SOURCE_DIR [--words]   (exit 1 with every fault listed)
Without --words the first two are checked; with it, only the third.
"""
import os
import re
import sys

# The floors, top first, as design.md draws them.
FLOORS = ["shell", "lesson", "records", "exchange", "acquisition", "breath", "analysis", "network", "ui", "platform"]
# The arrows up that design.md names (folder -> folder).
EXCEPTIONS = {("network", "breath")}
# Romanian words of the program's messages and screens that an English
# comment or a C++ name never uses.
ROMANIAN = """
fisier fisierul fisiere deschide poate este sunt lipseste deteriorat antet gresit gresita
incomplete niciun inexistent prea mare memorie insuficienta eroare scrierea suma segmente
neacceptata inregistrare semnal semnalul retea reteaua salvat salvare tiparit imprimanta refuza lucrarea
convertorul raspunde arhiva frecventa esantionare afara domeniului durata iesire corect definiti
intai exista calcul filtrare lupa indicatii optiuni folosire urmarire analiza comenzi aplicatii
""".split()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    """Every source file under root, as a path relative to it."""
    for d, _, files in os.walk(root):
        for f in files:
            if f.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(d, f), root)


def room(path):
    """The room of a file: its path without the extension."""
    return os.path.splitext(path)[0]


def graph(root):
    """The rooms and the includes between them: {room: {room: file that includes}}."""
    arrows = {}
    for f in sources(root):
        text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
        for target in INCLUDE.findall(text):
            if os.path.exists(os.path.join(root, target)) and room(target) != room(f):
                arrows.setdefault(room(f), {})[room(target)] = f
    return arrows


def circles(arrows):
    """The groups of rooms that reach each other (Tarjan's strongly connected components)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in arrows.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(arrows):
        if v not in index:
            visit(v)
    return found


def arrows_up(arrows):
    """The includes between folders that do not point down the floors."""
    faults = []
    for a, targets in sorted(arrows.items()):
        for b, f in sorted(targets.items()):
            fa, fb = a.split("/")[0], b.split("/")[0]
            if fa == fb or (fa, fb) in EXCEPTIONS:
                continue
            if fa not in FLOORS or fb not in FLOORS:
                faults.append(f"{f}: folder {fa if fa not in FLOORS else fb} is on no floor of the plan")
            elif FLOORS.index(fa) >= FLOORS.index(fb):
                faults.append(f"{f} includes {b} (up from {fa} to {fb})")
    return faults


def romanian_in_platform(root):
    """Each platform file and line that holds a Romanian word."""
    faults = []
    words = re.compile(r"\b(" + "|".join(ROMANIAN) + r")\b", re.I)
    for f in sorted(sources(root)):
        if not f.startswith("platform/"):
            continue
        for n, line in enumerate(open(os.path.join(root, f), encoding="utf-8", errors="replace"), 1):
            m = words.search(line)
            if m:
                faults.append(f"{f}:{n}: Romanian word '{m.group(1)}'")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "src"
    arrows = graph(root)
    if "--words" in sys.argv[2:]:
        faults = romanian_in_platform(root)
    else:
        faults = [f"circle of files: {' -> '.join(g)}" for g in circles(arrows)]
        faults += arrows_up(arrows)
    for f in faults:
        print(f)
    print(f"{sum(len(t) for t in arrows.values())} includes between {len(arrows)} rooms: "
          f"{'no fault' if not faults else str(len(faults)) + ' faults'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
