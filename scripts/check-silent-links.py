#!/usr/bin/env python3
"""Silent link defaults: the default-bodied virtual methods of the link interfaces that no
installed link overrides, each of which must say at its default why that answer is right.

A lower module reaches a higher one only through a link interface that the program installs
from above; a method whose inline default body no installed link replaces is the running
program's answer. Such a default may stay, but only with its reason written at it.

What counts as a link interface (the rule):
  - every class or struct declared in a header whose file name ends in `Link.h` or `Links.h`
    (the link headers), and
  - every class whose pointer an installer takes: a function named `Set...Link` or
    `Set...Links` declared with a parameter `SomeClass*` (or `SomeClass&`), wherever the
    class itself is declared.
  Files under tests/, fuzz/, bench/ and TestSupport/ folders declare no link interface.

A default: a `virtual` member function (not a destructor, not pure) whose body stands in the
class, `virtual bool IsOn() { return false; }`. Out-of-line bodies are the class's own service
and are not defaults.

An override counts only in a class that derives from the link class, directly, through other
classes, or through template mixins (`template <class Base> class X : public Base`, whose
instantiations `X<Y>` make X derive from Y), declared outside tests, fuzz, bench and
TestSupport folders. A member of such a class with the method's name and `override`, `final`
or `virtual` is an override. When the link class has an installer and nothing outside those
folders calls the installer, the class is never installed and no override counts.

The reason: a comment at the default, either the comment lines directly above the method (no
blank line between) or a comment on one of its own lines, that says `default` and, after a
colon, why, e.g.
      // Default: no downloadable content on this platform.
      virtual bool IsDlcPresent() { return false; }
      virtual void DrawMarker(tl_int32) {}  // default is right: a debug hook
Comments are read as comments: parentheses in them never start a method.

The pending list (scripts/silent-links-pending.txt): the silent defaults without a reason
that are known and still to be done, one `Class::Method` a line under a comment saying what
they are: the link rows the review found that are not yet wired or built, and the link
classes that stand outside the link headers (installed through an installer from a header
of another name), not yet read method by method against their rules. The check lists them
apart and does not fail on them, but it fails on a line that names no silent default
without a reason any more (wired or explained: take the line out), so the list only shrinks,
and on any other silent default without a reason, so no new one comes in unseen.

Modes:
  (none)     list every silent default without a reason and fail when there is one
  --report   the same list, but never fail (CI's mode until every branch carries reasons)
  --list     list every silent default (with or without a reason), never fail
Options: --root DIR (the tree to read, its Source, ApplicationLibrary, ClassLibrary and
Platform folders; the checkout by default); --pending FILE (the pending list;
ROOT/scripts/silent-links-pending.txt by default, none when it does not exist).
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SKIP_DIRS = {'.git', 'build', 'artefacts', 'node_modules'}
# The folders of the tree's sources (the scripts' fixtures and the tools hold no link interface).
SOURCE_ROOTS = {'Source', 'ApplicationLibrary', 'ClassLibrary', 'Platform'}
OUTSIDE = re.compile(r'(^|/)(tests?|fuzz|bench|TestSupport)/')
SOURCE_EXT = ('.h', '.hpp', '.inl', '.cpp', '.cc')
LINK_HEADER = re.compile(r'Links?\.h$')
REASON = re.compile(r'\bdefault\b[^\n]*?:\s*\S', re.I)
INSTALLER = re.compile(r'\bSet\w*Links?\s*\(\s*(?:const\s+)?([\w:]+)\s*[*&]')


def blank_out(text):
    """The text with comments and literals replaced by spaces (newlines kept), so that every
    offset of the result is the same offset of the original."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = ' '
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != '\n':
                    out[k] = ' '
            i = j
        elif text[i] == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            for k in range(i + 1, j - 1):
                if out[k] != '\n':
                    out[k] = ' '
            i = j
        elif text[i] in '"\'':
            q = text[i]
            # a digit separator (1'000) is no literal
            if q == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() and text[i - 1].isdigit():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != q and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            for k in range(i + 1, min(j, n)):
                out[k] = ' '
            i = j + 1
        else:
            i += 1
    return ''.join(out)


def match_close(text, i, open_ch, close_ch):
    """The offset of the bracket closing the one at i (len(text) when unbalanced)."""
    depth = 0
    for j in range(i, len(text)):
        c = text[j]
        if c == open_ch:
            depth += 1
        elif c == close_ch:
            depth -= 1
            if depth == 0:
                return j
    return len(text)


def split_template_args(s):
    """Top-level arguments of a template argument list (without the angle brackets)."""
    args, depth, cur = [], 0, ''
    for c in s:
        if c in '<([':
            depth += 1
        elif c in '>)]':
            depth -= 1
        if c == ',' and depth == 0:
            args.append(cur)
            cur = ''
        else:
            cur += c
    if cur.strip():
        args.append(cur)
    return [a.strip() for a in args]


def head_name(type_text):
    """The class name a type spells: `ns::Foo<Bar>` -> Foo."""
    t = re.sub(r'\b(const|volatile|typename|class|struct|public|protected|private|virtual)\b', ' ', type_text)
    t = t.split('<', 1)[0].strip()
    return t.split('::')[-1].strip()


CLASS_RE = re.compile(r'\b(class|struct)\s+((?:[A-Z_][A-Z0-9_]*\s+)*)(\w+)\s*(final\s*)?(:(?:[^{;()]|\([^()]*\))*)?\{')
TEMPLATE_RE = re.compile(r'template\s*<')


class ClassDecl:
    def __init__(self, name, path, bases, body_start, body_end, tparams):
        self.name = name
        self.path = path
        self.bases = bases            # [(head name, full text)]
        self.body_start = body_start  # offset just after '{'
        self.body_end = body_end      # offset of the closing '}'
        self.tparams = tparams        # template parameter names (empty for a plain class)


def template_params_before(code, pos):
    """Template parameters of a `template <...>` standing directly before pos."""
    pre = code[max(0, pos - 400):pos]
    m = None
    for m in TEMPLATE_RE.finditer(pre):
        pass
    if not m:
        return []
    start = max(0, pos - 400) + m.start()
    lt = code.find('<', start)
    gt = match_close(code, lt, '<', '>')
    if gt >= pos or code[gt + 1:pos].strip():
        return []
    names = []
    for arg in split_template_args(code[lt + 1:gt]):
        a = arg.split('=', 1)[0].strip()
        mm = re.search(r'(\w+)\s*$', a)
        if mm and re.match(r'(class|typename|template)\b', a) or (mm and re.match(r'[\w:]+\s+\w+$', a)):
            names.append(mm.group(1))
    return names


def find_classes(path, code):
    found = []
    for m in CLASS_RE.finditer(code):
        # `enum class X {` is no class; neither is `friend class X;` (no brace matched)
        before = code[max(0, m.start() - 6):m.start()]
        if re.search(r'enum\s*$', before):
            continue
        brace = m.end() - 1
        end = match_close(code, brace, '{', '}')
        bases = []
        if m.group(5):
            for part in split_template_args(m.group(5)[1:]):
                h = head_name(part)
                if h:
                    bases.append((h, part))
        found.append(ClassDecl(m.group(3), path, bases, brace + 1, end, template_params_before(code, m.start())))
    return found


def members(code, start, end):
    """The member declarations of a class body at its own depth: (statement start, statement
    text, body start or -1, end offset) for each, nested bodies skipped."""
    out = []
    i = start
    stmt_start = start
    while i < end:
        c = code[i]
        if c == '{':
            close = match_close(code, i, '{', '}')
            out.append((stmt_start, code[stmt_start:i], i, close))
            i = close + 1
            # `struct {...} x;` or `= {...};` keep their trailing part in one statement
            j = i
            while j < end and code[j] in ' \t\r\n':
                j += 1
            if j < end and code[j] == ';':
                i = j + 1
            stmt_start = i
            continue
        if c == ';':
            out.append((stmt_start, code[stmt_start:i], -1, i))
            stmt_start = i + 1
        elif c == ':' and re.search(r'\b(public|protected|private)\s*$', code[stmt_start:i]) and code[i + 1:i + 2] != ':':
            stmt_start = i + 1
        i += 1
    return out


def function_name(stmt):
    """The name of the function a member statement declares (None for data, nested types)."""
    s = stmt.strip()
    if re.match(r'(class|struct|union|enum|using|typedef|friend|static_assert)\b', s):
        return None, ''
    paren = -1
    depth = 0
    for k, c in enumerate(s):
        if c == '<':
            depth += 1
        elif c == '>':
            depth = max(0, depth - 1)
        elif c == '(' and depth == 0:
            paren = k
            break
    if paren < 0:
        return None, ''
    m = re.search(r'(~?\w+)\s*$', s[:paren])
    if not m or m.group(1).startswith('operator') or re.search(r'\boperator\s*\S*$', s[:paren]):
        return None, ''
    close = match_close(s, paren, '(', ')')
    return m.group(1), s[close + 1:]


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = {}
        self.code = {}
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith('build') and
                                 (dirpath != root or d in SOURCE_ROOTS))
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXT):
                    full = os.path.join(dirpath, f)
                    rel = os.path.relpath(full, root).replace(os.sep, '/')
                    with open(full, encoding='utf-8', errors='replace') as fh:
                        text = fh.read()
                    self.files[rel] = text
                    self.code[rel] = blank_out(text)
        self.classes = defaultdict(list)
        for rel, code in self.code.items():
            for c in find_classes(rel, code):
                self.classes[c.name].append(c)
        self._children()
        self._installers()

    def _children(self):
        self.children = defaultdict(set)
        mixins = {}  # mixin name -> indexes of its template parameters it derives from
        for name, decls in self.classes.items():
            for d in decls:
                if OUTSIDE.search(d.path):
                    continue
                for h, _ in d.bases:
                    if h in d.tparams:
                        mixins.setdefault(name, set()).add(d.tparams.index(h))
                    else:
                        self.children[h].add(name)
        # every instantiation X<A, ...> of a mixin outside tests makes X derive from A
        if mixins:
            pat = re.compile(r'\b(' + '|'.join(map(re.escape, sorted(mixins))) + r')\s*<')
            for rel, code in self.code.items():
                if OUTSIDE.search(rel):
                    continue
                for m in pat.finditer(code):
                    lt = m.end() - 1
                    gt = match_close(code, lt, '<', '>')
                    args = split_template_args(code[lt + 1:gt])
                    for idx in mixins[m.group(1)]:
                        if idx < len(args):
                            h = head_name(args[idx])
                            if h and h != m.group(1):
                                self.children[h].add(m.group(1))

    def _installers(self):
        self.installed_by = defaultdict(set)   # class -> installer names
        self.installer_called = set()
        for rel, code in self.code.items():
            for m in INSTALLER.finditer(code):
                self.installed_by[head_name(m.group(1))].add(re.match(r'\bSet\w*', m.group(0)).group(0))
        names = set().union(*self.installed_by.values()) if self.installed_by else set()
        if not names:
            return
        call = re.compile(r'(?<![\w:.>])(?:[\w:]*::)?(' + '|'.join(sorted(names)) + r')\s*\(')
        for rel, code in self.code.items():
            if OUTSIDE.search(rel):
                continue
            for m in call.finditer(code):
                # a declaration or definition names a type before the installer: `void SetX(`
                pre = code[max(0, m.start() - 40):m.start()]
                if re.search(r'\bvoid\s+(?:[\w:]*::)?$', pre):
                    continue
                self.installer_called.add(m.group(1))

    def descendants(self, name):
        seen, todo = set(), [name]
        while todo:
            for c in self.children.get(todo.pop(), ()):
                if c not in seen and c != name:
                    seen.add(c)
                    todo.append(c)
        return seen

    def link_classes(self):
        for name, decls in sorted(self.classes.items()):
            for d in decls:
                if OUTSIDE.search(d.path) or not d.path.endswith(('.h', '.hpp')):
                    continue
                if LINK_HEADER.search(os.path.basename(d.path)) or name in self.installed_by:
                    yield d

    def overrides(self, name):
        """Names overridden by installed descendants of the class."""
        if self.installed_by.get(name) and not (self.installed_by[name] & self.installer_called):
            return set()
        names = set()
        for dname in self.descendants(name):
            for d in self.classes.get(dname, []):
                if OUTSIDE.search(d.path):
                    continue
                code = self.code[d.path]
                for st, stmt, body, _ in members(code, d.body_start, d.body_end):
                    fname, tail = function_name(stmt)
                    if not fname or fname.startswith('~'):
                        continue
                    if re.search(r'\b(override|final)\b', tail) or re.match(r'\s*(?:\[\[[^\]]*\]\]\s*)?virtual\b', stmt):
                        names.add(fname)
        return names

    def defaults(self, decl):
        code = self.code[decl.path]
        for st, stmt, body, end in members(code, decl.body_start, decl.body_end):
            if body < 0:
                continue
            if not re.match(r'\s*(?:\[\[[^\]]*\]\]\s*)?virtual\b', stmt):
                continue
            fname, tail = function_name(stmt)
            if not fname or fname.startswith('~'):
                continue
            if re.search(r'=\s*(0|delete|default)\b', tail):
                continue
            first = st + len(stmt) - len(stmt.lstrip())
            yield fname, first, end

    def reason(self, path, first, end):
        """The reason comment at a default: above it or on its lines; None without one."""
        text = self.files[path]
        line_start = text.rfind('\n', 0, first) + 1
        line_end = text.find('\n', end)
        line_end = len(text) if line_end < 0 else line_end
        own = text[line_start:line_end]
        code_own = self.code[path][line_start:line_end]
        comments = [a for a, b in zip(own.split('\n'), code_own.split('\n')) if a != b]
        # the comment lines directly above
        above = []
        k = line_start - 1
        while k > 0:
            prev_start = text.rfind('\n', 0, k) + 1
            line = text[prev_start:k]
            if line.strip() == '' or self.code[path][prev_start:k].strip() != '':
                break
            above.insert(0, line)
            k = prev_start - 1
        for c in [' '.join(above)] + comments:
            if REASON.search(c):
                return c.strip()
        return None

    def line_of(self, path, offset):
        return self.files[path].count('\n', 0, offset) + 1


def read_pending(path):
    """The pending list's `Class::Method` lines by name, with their line numbers."""
    out = {}
    with open(path, encoding='utf-8') as fh:
        for number, line in enumerate(fh, 1):
            text = line.split('#', 1)[0].strip()
            if text:
                out[text] = number
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    g = ap.add_mutually_exclusive_group()
    g.add_argument('--report', action='store_true', help='print the defaults without a reason, never fail')
    g.add_argument('--list', action='store_true', help='print every silent default, never fail')
    ap.add_argument('--pending', help='the pending list (default: ROOT/scripts/silent-links-pending.txt)')
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    tree = Tree(root)
    pending_path = args.pending or os.path.join(root, 'scripts', 'silent-links-pending.txt')
    pending = read_pending(pending_path) if os.path.exists(pending_path) else {}
    silent, unexplained = [], []
    for decl in tree.link_classes():
        over = tree.overrides(decl.name)
        for fname, first, end in tree.defaults(decl):
            if fname in over:
                continue
            where = '%s:%d' % (decl.path, tree.line_of(decl.path, first))
            why = tree.reason(decl.path, first, end)
            silent.append((where, decl.name, fname, why))
            if why is None:
                unexplained.append((where, decl.name, fname))
    waiting = [u for u in unexplained if '%s::%s' % (u[1], u[2]) in pending]
    unexplained = [u for u in unexplained if '%s::%s' % (u[1], u[2]) not in pending]
    named = {'%s::%s' % (w[1], w[2]) for w in waiting}
    stale = sorted((line, key) for key, line in pending.items() if key not in named)
    summary = 'silent link defaults: %d, %d without a reason' % (len(silent), len(unexplained))
    if pending:
        summary += ', %d pending' % len(waiting)
    if args.list:
        for where, cls, fname, why in silent:
            key = '%s::%s' % (cls, fname)
            print('%s: %s%s' % (where, key, '' if why else '  [pending]' if key in named else '  [no reason]'))
        print(summary)
        return 0
    for where, cls, fname in unexplained:
        print('%s: %s::%s is silent (no installed link overrides it) and its default gives no reason '
              '(a comment at it: "Default: why this answer is right")' % (where, cls, fname))
    for line, key in stale:
        print('%s:%d: %s is no silent default without a reason any more: take it out of the pending list'
              % (os.path.relpath(pending_path, root), line, key))
    print(summary)
    if (unexplained or stale) and not args.report:
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
