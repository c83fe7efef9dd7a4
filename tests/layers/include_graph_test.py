#!/usr/bin/env python3
"""Every include in src/ follows the layer table of src/CMakeLists.txt.

A file may include its own layer's folders and those of the layers below it
(transitively); the layers below a layer come earlier in the table, so the
graph of layers has no cycle. Usage: include_graph_test.py SRC_FOLDER
"""
import pathlib
import re
import sys


def layer_table(cmake_text):
    order = re.search(r"set\(REZARO_LAYERS ([^)]*)\)", cmake_text).group(1).split()
    def listed(layer, kind):
        found = re.search(r"set\(rezaro_%s_%s([^)]*)\)" % (layer, kind), cmake_text)
        return found.group(1).split() if found else []
    return order, {l: listed(l, "folders") for l in order}, {l: listed(l, "below") for l in order}


def reachable(layer, below):
    seen, todo = set(), [layer]
    while todo:
        for lower in below[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def main():
    src = pathlib.Path(sys.argv[1])
    order, folders, below = layer_table((src / "CMakeLists.txt").read_text())
    faults = []
    for layer in order:
        for lower in below[layer]:
            if lower not in order[: order.index(layer)]:
                faults.append(f"layer {layer} stands on {lower}, which is not below it")
    layer_of = {folder: layer for layer in order for folder in folders[layer]}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".def") or path.parent.name not in layer_of:
            continue
        layer = layer_of[path.parent.name]
        allowed = {layer} | reachable(layer, below)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            included = re.match(r'\s*#\s*include\s+"([a-z_]+)/', line)
            if not included:
                continue
            target = layer_of.get(included.group(1))
            if target is None:
                faults.append(f"{path}:{number}: includes {included.group(1)}/, in no layer")
            elif target not in allowed:
                faults.append(f"{path}:{number}: {layer} includes {included.group(1)}/ ({target})")
    unlisted = {p.name for p in src.iterdir() if p.is_dir()} - set(layer_of)
    faults += [f"src/{folder} is in no layer" for folder in sorted(unlisted)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
