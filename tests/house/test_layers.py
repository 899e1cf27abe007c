"""The house has one order of floors: a folder of code includes only from
its own floor or the floors below it, and the arrows between the folders of
one floor form no cycle. Read from every `#include "folder/..."` of the
tree's code (the tests of each folder left out)."""

import os
import re
import shutil
import tempfile
import unittest

# From the ground floor up; a folder of code that is not here is a fault of
# its own, so that a new folder gets its floor.
FLOORS = [
    ("the ground floor", ["text", "time", "gnss", "files", "console"]),
    ("readers", ["yuma", "sem", "rinex", "ubx", "sp3"]),
    ("element sets, orbits and identities", ["tle", "orbit", "omm", "satellites"]),
    ("conversion", ["convert"]),
    ("reports", ["report"]),
    ("the receiver line and the sky", ["receiver", "sky"]),
    ("the station's server", ["station"]),
    ("programs", ["kelbrin", "wimbrell", "dostrup", "gnss-sky", "gnss-station"]),
    ("simulators, benchmarks and fuzzers", ["tools", "bench", "fuzz"]),
]

CODE = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([a-z_0-9-]+)/', re.MULTILINE)
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def floor_of(floors):
    return {folder: level for level, (_, folders) in enumerate(floors) for folder in folders}


def is_build_tree(path):
    """A CMake build folder (build/, build-asan/, ...) holds generated code of no floor."""
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def includes(root, skip=("tests", "build")):
    """(folder, file, line number, included folder) for every include of a
    folder, in each top folder's code outside its tests."""
    found = []
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top in skip or not os.path.isdir(os.path.join(root, top)):
            continue
        if is_build_tree(os.path.join(root, top)):
            continue
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != "tests" and not d.startswith("."))
            for name in sorted(files):
                if not name.endswith(CODE):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    found.append((top, os.path.relpath(path, root), line, match.group(1)))
    return found


def code_folders(root, skip=("tests", "build")):
    """The top folders that hold code outside their tests."""
    folders = set()
    for top in os.listdir(root):
        if top.startswith(".") or top in skip or not os.path.isdir(os.path.join(root, top)):
            continue
        if is_build_tree(os.path.join(root, top)):
            continue
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d != "tests"]
            if any(name.endswith(CODE) for name in files):
                folders.add(top)
                break
    return folders


def cycle_in(arrows):
    """One cycle of folders ["a", "b", "a"] among the arrows, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for to in sorted(arrows.get(node, ())):
            if state.get(to) == "open":
                return path[path.index(to):] + [to]
            if to not in state:
                found = visit(to, path + [to])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(arrows):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def faults(root, floors=FLOORS):
    """Every fault of the house as one line each; none when it stands."""
    floor = floor_of(floors)
    out = []
    for folder in sorted(code_folders(root) - set(floor)):
        out.append("%s/ holds code and stands on no floor" % folder)
    sideways = {}
    for folder, path, line, target in includes(root):
        if target == folder or folder not in floor:
            continue
        if target not in floor:
            out.append("%s:%d includes %s/, which stands on no floor" % (path, line, target))
        elif floor[target] > floor[folder]:
            out.append("%s:%d includes %s/ of %s from %s" % (path, line, target, floors[floor[target]][0],
                                                               floors[floor[folder]][0]))
        elif floor[target] == floor[folder]:
            sideways.setdefault(folder, set()).add(target)
    cycle = cycle_in(sideways)
    if cycle:
        out.append("the includes of one floor run in a circle: %s" % " -> ".join(cycle))
    return out


class TheHouse(unittest.TestCase):

    def test_no_arrow_runs_up_and_no_floor_runs_in_a_circle(self):
        self.assertEqual(faults(ROOT), [])

    def test_the_floors_name_each_folder_once(self):
        named = [folder for _, folders in FLOORS for folder in folders]
        self.assertEqual(len(named), len(set(named)))


class TheCheck(unittest.TestCase):
    """The check itself, on small trees made for it."""

    FLOORS = [("low", ["text", "time"]), ("middle", ["orbit", "tle"]), ("high", ["kelbrin"])]

    def tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        return root

    def test_a_house_that_stands(self):
        root = self.tree({
            "text/a.h": "#pragma once\n",
            "time/b.cpp": '#include "time/b.h"\n#include "text/a.h"\n',
            "orbit/c.cpp": '#include "tle/d.h"\n#include "time/b.h"\n',
            "tle/d.h": '#include "text/a.h"\n',
            "kelbrin/main.cpp": '#include "orbit/c.h"\n',
            # A folder's tests may include what they like.
            "text/tests/a_test.cpp": '#include "kelbrin/main.h"\n',
            "docs/notes.md": '#include "kelbrin/x.h"\n',
            # A build folder's generated code stands on no floor and is no fault.
            "build-asan/CMakeCache.txt": "",
            "build-asan/CMakeFiles/CompilerIdCXX/CMakeCXXCompilerId.cpp": '#include "kelbrin/x.h"\n',
        })
        self.assertEqual(faults(root, self.FLOORS), [])

    def test_an_arrow_up_is_named_with_its_line(self):
        root = self.tree({"tle/d.h": '#pragma once\n\n#include "text/a.h"\n\n#include "kelbrin/run.h"\n',
                          "text/a.h": "", "kelbrin/run.h": ""})
        self.assertEqual(faults(root, self.FLOORS), ["tle/d.h:5 includes kelbrin/ of high from middle"])

    def test_a_circle_on_one_floor(self):
        root = self.tree({"orbit/c.h": '#include "tle/d.h"\n', "tle/d.h": '  #  include "orbit/c.h"\n'})
        self.assertEqual(faults(root, self.FLOORS), ["the includes of one floor run in a circle: orbit -> tle -> orbit"])

    def test_a_folder_on_no_floor(self):
        root = self.tree({"sky/e.cpp": '#include "text/a.h"\n', "text/a.h": '#include "gtest_like/x.h"\n'})
        self.assertEqual(faults(root, self.FLOORS), ["sky/ holds code and stands on no floor",
                                                     "text/a.h:1 includes gtest_like/, which stands on no floor"])


if __name__ == "__main__":
    unittest.main()
