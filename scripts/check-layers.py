#!/usr/bin/env python3
"""Checks that every include of the repository's sources runs down the layers.

Usage: check-layers.py [ROOT]  (the repository's root by default)

Prints one line per include that reaches a layer its own file's layer does not
stand on (one above it, or one beside it), that names a file of a folder
enclosing the including file's folder, or that names a file by its path from
the including file's folder; also every source file that lies in no layer,
every loop of includes between the sources' folders that LOOPS does not hold,
and every entry of LOOPS that holds no loop any more. Exits 1 when it printed
anything, else 0.
"""
import os
import re
import subprocess
import sys

# The layers, bottom first, each with the layers it stands on: a file may
# include its own layer, the layers it stands on and, through them, theirs.
# Each folder is a repository path; a file belongs to the longest folder that
# holds it.
LAYERS = [
    ("ground", ["tessik/include"], []),
    ("foundation", ["Source/Common"], ["ground"]),
    ("resource storage", ["Source/Storage"], ["foundation"]),
    ("network transport", ["Source/Network/Core", "Source/Network/Sockets", "Source/Network/Sessions",
                           "Source/Network/Connections", "Source/Network/Packets", "Source/Network/Helpers",
                           "Source/Network/Statistics", "Source/Network/Faces"], ["foundation"]),
    ("peer-to-peer distribution", ["Source/Network/BT"], ["resource storage", "network transport"]),
    ("HTTP file downloader", ["Source/Network/HTTP"], ["resource storage", "network transport"]),
    ("network factory", ["Source/Network/Factory"], ["peer-to-peer distribution", "HTTP file downloader"]),
    ("lobby protocol", ["qlserver/include"], ["network transport"]),
    ("lobby messaging processor", ["qlserver/clienthelper/QLIP"], ["lobby protocol"]),
    ("lobby client framework", ["qlserver/clienthelper"], ["lobby messaging processor"]),
    # The launcher's folders, each standing on the one before it: the launch
    # settings, the window's face, the languages, the status lines, the context,
    # the lobby link, the update procedure, the window, the entry, and on top
    # the resource scripts of the folder itself.
    ("launcher settings", ["VKShell/Settings"], ["network factory", "lobby client framework"]),
    ("launcher window face", ["VKShell/Face"], ["launcher settings"]),
    ("launcher languages", ["VKShell/Language"], ["launcher window face"]),
    ("launcher status", ["VKShell/Status"], ["launcher languages"]),
    ("launcher context", ["VKShell/Context"], ["launcher status"]),
    ("launcher lobby link", ["VKShell/Lobby"], ["launcher context"]),
    ("launcher update", ["VKShell/Update"], ["launcher lobby link"]),
    ("launcher window", ["VKShell/Window"], ["launcher update"]),
    ("launcher entry", ["VKShell/Entry"], ["launcher window"]),
    ("launcher", ["VKShell"], ["launcher entry"]),
    ("helper DLL", ["helperdll"], ["foundation"]),
    ("tools", ["tools"], ["launcher", "helper DLL"]),
    ("tests and benchmarks", ["tests", "bench"], ["tools"]),
]

# The loops of includes between the sources' folders that stand, each with
# what it is: none today. A loop is refused unless all of its folders lie in
# one entry, so a loop that loses folders still passes; an entry that holds no
# loop is refused too.
LOOPS = []

# Folders whose includes LOOPS does not look at: the tests with their fixtures,
# the benchmarks and the tools.
LOOPS_ASIDE = ["tests", "bench", "tools"]

# Where a quoted include is looked for after the including file's own folder,
# as the build's include paths give them. Sources name every file by its path
# from one of NAMING_ROOTS (the repository's root, the templates' folder, the
# lobby protocol's headers); resource scripts have include paths of their own.
NAMING_ROOTS = ["", "tessik/include", "qlserver/include"]
INCLUDE_ROOTS = NAMING_ROOTS + ["VKShell"]
RESOURCE_SCRIPT = re.compile(r"\.rc$")

SOURCE = re.compile(r"\.(c|cpp|h|hpp|inl|rc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def folder_of(path):
    """The layer folder that holds path, or None."""
    best = None
    for _, folders, _ in LAYERS:
        for folder in folders:
            if within(path, folder) and (best is None or len(folder) > len(best)):
                best = folder
    return best


def layer_of(folder):
    for name, folders, _ in LAYERS:
        if folder in folders:
            return name
    raise KeyError(folder)


def stands_on(name):
    """The layers a file of layer name may include: its own and all below it."""
    below = {name}
    for layer, _, bases in LAYERS:
        if layer == name:
            for base in bases:
                below |= stands_on(base)
    return below


def resolve(including, name, files):
    """The repository file an include names, or None (system and generated files)."""
    here = os.path.dirname(including)
    for base in [here] + INCLUDE_ROOTS:
        candidate = os.path.normpath(os.path.join(base, name))
        if candidate in files:
            return candidate
    return None


def naming_fault(source, name, files):
    """Why the include of name does not name its file as sources do, or None."""
    if RESOURCE_SCRIPT.search(source):
        return None
    if any(os.path.join(root, name) in files for root in NAMING_ROOTS):
        return None
    return "names a file by its path from the including folder, not from the repository's root"


def fault_of(source, target):
    """Why source may not include target, or None."""
    source_dir, target_dir = os.path.dirname(source), os.path.dirname(target)
    if source_dir != target_dir and within(source_dir, target_dir):
        return "includes a file of its enclosing folder %s" % target_dir
    source_folder, target_folder = folder_of(source), folder_of(target)
    if source_folder is None or target_folder is None:
        return None  # reported as a file without a layer
    source_layer, target_layer = layer_of(source_folder), layer_of(target_folder)
    if target_layer not in stands_on(source_layer):
        return "reaches from %s (%s) to %s (%s), which it does not stand on" % (
            source_folder, source_layer, target_folder, target_layer)
    return None


def folder_loops(edges):
    """The loops of a folder graph: each set of two or more folders that all reach each other."""
    reached = {}
    for start in edges:
        seen, todo = set(), [start]
        while todo:
            for folder in edges.get(todo.pop(), ()):
                if folder not in seen:
                    seen.add(folder)
                    todo.append(folder)
        reached[start] = seen
    loops = []
    for start in sorted(reached):
        loop = sorted(folder for folder in reached[start] if start in reached.get(folder, ()))
        if len(loop) > 1 and loop not in loops:
            loops.append(loop)
    return loops


def loop_faults(edges, sample):
    """Every loop of edges that no entry of LOOPS holds, and every entry that holds no loop."""
    loops = folder_loops(edges)
    faults = []
    for loop in loops:
        if not any(set(loop) <= set(folders) for folders, _ in LOOPS):
            faults.append("folders include each other in a loop: %s" % ", ".join(loop))
            faults.extend("    %s -> %s: %s" % (a, b, sample[(a, b)]) for a in loop for b in sorted(edges[a])
                          if b in loop)
    for folders, _ in LOOPS:
        if not any(set(loop) <= set(folders) for loop in loops):
            faults.append("LOOPS holds a loop that is gone: %s" % ", ".join(sorted(folders)))
    return faults


def faults_of(root):
    """Every fault of the repository at root, one line each."""
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True, text=True)
    files = set(name for name in listed.stdout.split("\0") if name)
    faults = []
    edges, sample = {}, {}
    for source in sorted(f for f in files if SOURCE.search(f)):
        if folder_of(source) is None:
            faults.append("%s: lies in no layer" % source)
            continue
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                target = match and resolve(source, match.group(1), files)
                if not target:
                    continue
                fault = naming_fault(source, match.group(1), files) or fault_of(source, target)
                if fault:
                    faults.append("%s:%d: %s: %s" % (source, number, match.group(1), fault))
                a, b = os.path.dirname(source), os.path.dirname(target)
                if a != b and not any(within(a, aside) for aside in LOOPS_ASIDE):
                    edges.setdefault(a, set()).add(b)
                    sample.setdefault((a, b), "%s:%d" % (source, number))
    return faults + loop_faults(edges, sample)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = faults_of(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
