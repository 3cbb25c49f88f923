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
  tools      tools/*, bench/*
Math is a leaf: it uses only the basic types header, and any layer may use it.

usage: check-layers.py [--root DIR]
"""
import os
import re
import sys

MODULE_ROOTS = ["Math", "Platform", "ClassLibrary", "ApplicationLibrary", "Source", "tools", "bench"]
LAYERS = ["platform", "core", "filesystem", "services", "extended", "middleware", "game", "tools"]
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
    """Returns (targets defined, gw_ targets the code links, gw_ targets only tests link)."""
    text = strip_comments(open(path, encoding="utf-8").read())
    defined = set(re.findall(r"\b(?:gw_add_module|add_executable|add_library|gw_add_bench)\s*\(\s*([A-Za-z0-9_]+)", text))
    code = gw_names(calls(text, ["gw_add_module", "target_link_libraries", "gw_add_bench", "add_executable"]))
    tests = gw_names(calls(text, ["gw_add_tests", "gw_add_fuzzer"]))
    return defined, code - defined, tests - defined - code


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
    for m in mods:
        defined, code, tests = parse_cmake(os.path.join(root, m, "CMakeLists.txt"))
        for t in defined:
            target_dir[t] = m
        named[m] = code
        named_tests[m] = tests

    def resolve(names, m):
        return {target_dir[t] for t in names if t in target_dir and target_dir[t] != m}

    deps = {m: resolve(named[m], m) for m in mods}
    # Tests and fuzz harnesses may also use what their test programs link, the writers
    # in tools/ among them.
    test_deps = {m: resolve(named_tests[m], m) for m in mods}
    errors = []

    # Declared dependencies never point to a higher layer.
    for m in mods:
        lm = layer_of(m)
        for d in sorted(deps[m]):
            ld = layer_of(d)
            if ld == "leaf":
                continue
            if lm == "leaf" or LAYERS.index(ld) > LAYERS.index(lm):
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
                    tm = owner(target, mods)
                    if tm is None or tm in allowed:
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
