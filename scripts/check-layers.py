#!/usr/bin/env python3
"""Checks the module layering: every quoted #include of a module's sources (its tests and
fuzz harnesses included) must name a header of the module itself or of a module that it
declares in its CMakeLists.txt, directly or through the modules it declares; and a module's
code may declare only modules of its own layer or below. Its tests and fuzz harnesses may
also use what their programs declare (the writers in tools/, say). Fails naming file and line.

Layers, lowest first (the README's layout section says the same):
  platform   Platform/*                       the layers in place of the Windows platform
  core       ClassLibrary/Core (gw_core)      kernel, text, utilities, system services, streams
  filesystem ClassLibrary/Core/{IO,Compression,Cipher}
  services   the rest of ClassLibrary/Core    reflection, scripts, logging, resources, graphics
  extended   ClassLibrary/Extended/*
  middleware ApplicationLibrary/*
  game       Source/*
  harness    Source/Harness                   the test harness: reports, scripted blows, screenshots
  tools      tools/*, bench/*
Math is a leaf: it uses only the basic types header, and any layer may use it.

The program (an executable of a game module: its add_executable and target_sources files,
those of the object libraries it links that are defined beside it, and what their
target_link_libraries declare) sits on the harness: its files may include the
harness and it may link it. No other file of a game module may include the harness, even
when its module's program declares it (its tests may, when their test program does). A test
program's link lines (an executable named *_tests) count for that test program alone.

Inside Source/, the game's folders (Source/Chr, Source/Menu ...) stand on floors, which the
README's floor table gives ("| Floor | Folders of Source/ |", lowest first): a file of a
folder may include its own folder's headers and those of folders on its floor or below, and
an include that climbs to a higher floor is refused (tests and fuzz harnesses excepted, which
may use what their programs link). Every folder of Source/ stands on one floor of the table,
and the table names no folder that is missing. No cycle of modules is declared.

usage: check-layers.py [--root DIR]   (DIR holds the tree and its README.md)
"""
import os
import re
import sys

MODULE_ROOTS = ["Math", "Platform", "ClassLibrary", "ApplicationLibrary", "Source", "tools", "bench"]
LAYERS = ["platform", "core", "filesystem", "services", "extended", "middleware", "game", "harness", "tools"]
HARNESS = "Source/Harness"
FILESYSTEM = ("ClassLibrary/Core/IO", "ClassLibrary/Core/Compression", "ClassLibrary/Core/Cipher")
LEAF = "Math"
# The basic types header includes only standard headers: every module may use it.
BASIC_TYPES = "ClassLibrary/Core/Kernel/TLTypes.h"
SOURCE_EXT = (".h", ".hpp", ".inl", ".cpp", ".cc")


def layer_of(mdir):
    if mdir == LEAF or mdir.startswith(LEAF + "/"):
        return "leaf"
    if mdir.startswith("Platform"):
        return "platform"
    if mdir == "ClassLibrary/Core":
        return "core"
    if any(mdir == f or mdir.startswith(f + "/") for f in FILESYSTEM):
        return "filesystem"
    if mdir.startswith("ClassLibrary/Core/"):
        return "services"
    if mdir.startswith("ClassLibrary/Extended"):
        return "extended"
    if mdir.startswith("ApplicationLibrary"):
        return "middleware"
    if mdir == HARNESS or mdir.startswith(HARNESS + "/"):
        return "harness"
    if mdir.startswith("Source"):
        return "game"
    return "tools"


def find_modules(root):
    mods = []
    for top in MODULE_ROOTS:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
            parts = rel.split("/")
            if "tests" in parts or "fuzz" in parts:
                dirnames[:] = []
                continue
            if "CMakeLists.txt" in filenames:
                mods.append(rel)
    return sorted(mods)


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def calls(text, names):
    """The argument texts of every call of the named CMake commands."""
    out = []
    for m in re.finditer(r"\b(" + "|".join(names) + r")\s*\(", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        out.append(text[m.end():i - 1])
    return out


def gw_names(texts):
    names = set()
    for t in texts:
        names |= set(re.findall(r"\b(gw_[a-z0-9_]+)\b", t))
    return names


def parse_cmake(path):
    """Returns (targets defined, gw_ targets the module's libraries link, gw_ targets only
    tests link, gw_ targets its programs link, the files of its programs relative to the
    module's folder)."""
    text = strip_comments(open(path, encoding="utf-8").read())
    defined = set(re.findall(r"\b(?:gw_add_module|add_executable|add_library|gw_add_bench)\s*\(\s*([A-Za-z0-9_]+)", text))
    # A test program (an executable named *_tests, or one gw_add_tests names) is no program:
    # what its link lines name counts for the test program alone.
    programs = {p for p in re.findall(r"\badd_executable\s*\(\s*([A-Za-z0-9_]+)", text) if not p.endswith("_tests")}

    def first_word(args):
        words = args.split()
        return words[0] if words else ""

    # An object library the program links whose objects are its own (its link files, say) is
    # part of the program: its files are the program's and its link lines the program's.
    for lib in re.findall(r"\badd_library\s*\(\s*([A-Za-z0-9_]+)\s+OBJECT\b", text):
        if any(first_word(a) in programs and lib in a.split()[1:] for a in calls(text, ["target_link_libraries"])):
            programs.add(lib)

    def of_program(args):
        return first_word(args) in programs

    def of_test(args):
        return first_word(args).endswith("_tests")

    linked = calls(text, ["gw_add_module", "target_link_libraries", "gw_add_bench", "add_executable"])
    code = gw_names([a for a in linked if not of_program(a) and not of_test(a)])
    program = gw_names([a for a in linked if of_program(a)])
    test_linked = gw_names([a for a in linked if of_test(a)])
    program_files = set()
    for a in calls(text, ["add_executable", "add_library", "target_sources"]):
        if of_program(a):
            for w in a.split()[1:]:
                if w.endswith(SOURCE_EXT):
                    program_files.add(os.path.normpath(w.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")))
    tests = gw_names(calls(text, ["gw_add_tests", "gw_add_fuzzer"])) | test_linked
    return defined, code - defined, tests - defined - code - program, program - defined, program_files


FLOOR_TABLE = re.compile(r"^\|\s*Floor\s*\|\s*Folders of Source/\s*\|", re.I)


def read_floors(root):
    """The README's floor table: {folder below Source/: floor}, and the faults found in it."""
    try:
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return {}, ["README.md: missing; its floor table gives the floors of the game's folders"]
    start = next((i for i, line in enumerate(lines) if FLOOR_TABLE.match(line)), None)
    if start is None:
        return {}, ["README.md: no floor table (a table headed '| Floor | Folders of Source/ |')"]
    floors, errors = {}, []
    for n, line in enumerate(lines[start + 2:], start + 3):
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not cells[0].isdigit():
            errors.append(f"README.md:{n}: a row of the floor table reads '| N | Folder, Folder ... |'")
            continue
        for name in re.split(r"[,\s]+", cells[1].replace("`", "")):
            name = name.rstrip("/")
            if name.startswith("Source/"):
                name = name[len("Source/"):]
            if not name:
                continue
            if name in floors:
                errors.append(f"README.md:{n}: Source/{name} stands on two floors of the floor table")
            floors[name] = int(cells[0])
    return floors, errors


def game_folders(root):
    """The folders right below Source/ that hold a module."""
    base = os.path.join(root, "Source")
    if not os.path.isdir(base):
        return set()
    out = set()
    for d in os.listdir(base):
        for dirpath, dirnames, filenames in os.walk(os.path.join(base, d)):
            if "CMakeLists.txt" in filenames:
                out.add(d)
                break
    return out


def top_folder(path):
    """The folder right below Source/ of a repository-relative path, or None."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "Source" else None


def declared_cycles(deps):
    """Every cycle of the declared module graph, as the list of its modules (Tarjan)."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(deps.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1 or v in deps.get(v, ()):
                out.append(sorted(group))

    for v in sorted(deps):
        if v not in index:
            visit(v)
    return out


def owner(path, mods):
    """The module whose folder most closely encloses path (a repository-relative path)."""
    best = None
    for m in mods:
        if path == m or path.startswith(m + "/"):
            if best is None or len(m) > len(best):
                best = m
    return best


def check(root):
    mods = find_modules(root)
    target_dir = {}
    named = {}
    named_tests = {}
    named_program = {}
    program_files = {}
    for m in mods:
        defined, code, tests, program, files = parse_cmake(os.path.join(root, m, "CMakeLists.txt"))
        for t in defined:
            target_dir[t] = m
        named[m] = code
        named_tests[m] = tests
        named_program[m] = program
        program_files[m] = {f"{m}/{f}" for f in files}

    def resolve(names, m):
        return {target_dir[t] for t in names if t in target_dir and target_dir[t] != m}

    lib_deps = {m: resolve(named[m], m) for m in mods}
    program_deps = {m: resolve(named_program[m], m) for m in mods}
    deps = {m: lib_deps[m] | program_deps[m] for m in mods}
    # Tests and fuzz harnesses may also use what their test programs link, the writers
    # in tools/ among them.
    test_deps = {m: resolve(named_tests[m], m) for m in mods}
    errors = []

    # The modules' libraries declare no cycle (a program is no library: nothing links it).
    for group in declared_cycles(lib_deps):
        errors.append("declared cycle: the modules " + ", ".join(group) + " declare each other")

    # The game's folders and their floors.
    floors, floor_errors = read_floors(root)
    errors += floor_errors
    present = game_folders(root)
    for d in sorted(present - floors.keys()):
        errors.append(f"Source/{d}: stands on no floor of the README's floor table")
    for d in sorted(floors.keys() - present):
        errors.append(f"README.md: the floor table names Source/{d}, which holds no module")

    # Declared dependencies never point to a higher layer. A game module's program sits on
    # the harness.
    for m in mods:
        lm = layer_of(m)
        for d in sorted(deps[m]):
            ld = layer_of(d)
            if ld == "leaf":
                continue
            top = lm
            if d in program_deps[m] and d not in lib_deps[m] and lm == "game":
                top = "harness"
            if lm == "leaf" or LAYERS.index(ld) > LAYERS.index(top):
                errors.append(f"{m}/CMakeLists.txt: declares {d} ({ld}), above its own layer ({lm})")

    closure = {}

    # Everything a module reaches through its declarations. `path` holds the modules on
    # the way down (a cycle stops there); a closure cut short by a cycle is not kept, so a
    # module's answer does not depend on the order in which the modules are visited.
    def below(m, path=frozenset()):
        if m in closure:
            return closure[m], False
        path = path | {m}
        out = set()
        cut = False
        for d in deps[m]:
            out.add(d)
            if d in path:
                cut = True
                continue
            sub, sub_cut = below(d, path)
            out |= sub
            cut = cut or sub_cut
        if not cut:
            closure[m] = out
        return out, cut

    include_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == "." :
            dirnames[:] = [d for d in dirnames if d in MODULE_ROOTS]
            continue
        for fn in sorted(filenames):
            if not fn.endswith(SOURCE_EXT):
                continue
            rel = f"{rel_dir}/{fn}"
            m = owner(rel, mods)
            if m is None:
                continue
            allowed = below(m)[0] | {m}
            # A game module's own files reach the harness only when they are its program's.
            if layer_of(m) == "game" and rel not in program_files[m]:
                allowed = {d for d in allowed if layer_of(d) != "harness"}
            parts = rel.split("/")
            if "tests" in parts or "fuzz" in parts:
                for d in test_deps[m]:
                    allowed |= below(d)[0] | {d}
            with open(os.path.join(dirpath, fn), encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    hit = include_re.match(line)
                    if not hit:
                        continue
                    inc = hit.group(1)
                    local = os.path.normpath(os.path.join(rel_dir, inc)).replace(os.sep, "/")
                    if os.path.exists(os.path.join(root, local)):
                        target = local
                    elif os.path.exists(os.path.join(root, inc)):
                        target = inc
                    else:
                        continue  # a generated or outside header
                    if target == BASIC_TYPES:
                        continue
                    here, there = top_folder(rel), top_folder(target)
                    if (here and there and here != there and here in floors and there in floors
                            and floors[there] > floors[here] and "tests" not in parts and "fuzz" not in parts):
                        errors.append(f"{rel}:{lineno}: includes {inc}, of Source/{there} (floor {floors[there]}), "
                                      f"which climbs above Source/{here} (floor {floors[here]})")
                    tm = owner(target, mods)
                    if tm is None or tm in allowed:
                        continue
                    if layer_of(tm) == "harness" and layer_of(m) == "game":
                        errors.append(f"{rel}:{lineno}: includes {inc}, of {tm} (harness), which no game module's "
                                      f"file but its program's may include ({m} is a game module)")
                        continue
                    errors.append(f"{rel}:{lineno}: includes {inc}, of {tm} ({layer_of(tm)}), "
                                  f"which {m} ({layer_of(m)}) neither declares nor has below it")
    return errors


def main(argv):
    root = os.getcwd()
    if len(argv) >= 3 and argv[1] == "--root":
        root = argv[2]
    errors = check(os.path.abspath(root))
    for e in errors:
        print(e)
    if errors:
        print(f"layering: {len(errors)} problem(s)")
        return 1
    print("layering: every include is declared and points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
