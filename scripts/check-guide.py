#!/usr/bin/env python3
"""Checks that the guide to the internals names only what the tree holds.

Usage: check-guide.py [ROOT [PAGE]]  (the repository's root and
docs/internals.md by default)

Reads every name in backticks on the page and prints one line for each that
the tree does not bear out:
- a path (a name with "/", or a file name with a source file's ending) must
  name a file or folder of the tree: from the root, or continuing a folder
  named before it in the same paragraph or in an earlier item of the same
  list (the folder of an earlier path there, or one that encloses it), or the
  folder of the group heading ("**Group** (`folder`)") above the list;
  "<...>" and "*" stand for any one name;
- `Class::Member` must be defined or declared: a definition "Class::Member("
  at the start of a line, or the member inside the body of the class, struct
  or namespace Class;
- a plain identifier must occur in the tree (in a tracked file or as a name of
  one of its files or folders).
A name is also bound to where the page says it is, and must be defined or
declared there: names followed by a path in parentheses ("`A` and `B`
(`file`)") or "`A` in `file`" are of that file; in a list item that begins
with folders ("- `Folder`: ..."), its other names are of those folders.
Names with spaces are checked by their first word when it is a path; names
with a backslash, of run-time files (.cfg, .qlp, .dll, .exe) and other
texts are not checked. Exits 1 when it printed anything, else 0.
"""
import os
import re
import subprocess
import sys

PAGE = "docs/internals.md"

# File endings of the tree's own files; a name without "/" is a path only with
# one of these.
TREE_SUFFIXES = (".c", ".cpp", ".h", ".rc", ".def", ".py", ".sh", ".cmake", ".txt", ".md", ".png")
CODE_SUFFIXES = (".c", ".cpp", ".h")

SPAN = re.compile(r"`([^`]+)`")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
QUALIFIED = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)+$")
GROUP_HEADING = re.compile(r"^\*\*[^*]+\*\*(?: \(`([^`]+)`\))?\s*$")
LIST_ITEM = re.compile(r"^\s*(- |\d+\. )")
# The texts between two names, with their white space made single blanks:
# what joins the names of a run that a following path binds ("`A`, `B` and
# `C` (`file`)"), what opens the paths, what binds one name ("`A` in
# `file`"), and what joins two paths.
RUN_JOINS = {",", "and", "or", ", and", ", or"}
OPENS_PATHS = "("
IN_PATH = "in"
PATH_JOIN = ","
# Leading folders of a list item: "- `A`, `B`: ...".
LEADING_FOLDERS = re.compile(r"^\s*(?:- |\d+\. )((?:`[^`]+`(?:, )?)+):")


class Tree:
    """The tracked files of a repository and what they say."""

    def __init__(self, root):
        self.root = root
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True, text=True)
        self.files = sorted(name for name in listed.stdout.split("\0") if name)
        self.folders = set()
        for name in self.files:
            parent = os.path.dirname(name)
            while parent and parent not in self.folders:
                self.folders.add(parent)
                parent = os.path.dirname(parent)
        self.file_set = set(self.files)
        self.components = set()
        for name in self.files:
            self.components.update(name.split("/"))
            self.components.add(os.path.splitext(os.path.basename(name))[0])
        self._texts = {}
        self._words = None

    def exists(self, path):
        return path in self.file_set or path in self.folders

    def is_folder(self, path):
        return path in self.folders

    def text(self, path):
        if path not in self._texts:
            try:
                with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as source:
                    self._texts[path] = source.read()
            except OSError:
                self._texts[path] = ""
        return self._texts[path]

    def words(self):
        if self._words is None:
            self._words = set(self.components)
            for name in self.files:
                if not name.endswith(".png") and not name.endswith(".ico"):
                    self._words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", self.text(name)))
        return self._words

    def under(self, folder):
        """The files of folder and its sub-folders, or the file itself."""
        if folder in self.file_set:
            return [folder]
        return [name for name in self.files if name.startswith(folder + "/")]

    def find(self, pattern):
        """The files and folders that pattern names, "*" standing for any one name."""
        if "*" not in pattern:
            return [pattern] if self.exists(pattern) else []
        names = re.compile("^%s$" % re.escape(pattern).replace(r"\*", "[^/]+"))
        return [path for path in sorted(self.file_set | self.folders) if names.match(path)]


def bodies(text, name):
    """The texts between the braces of every "class|struct|namespace|enum|union name ... {" in text."""
    found = []
    for match in re.finditer(r"\b(?:class|struct|namespace|enum|union)\s+%s\b[^;{}()]*\{" % re.escape(name), text):
        depth, start = 1, match.end()
        for position in range(start, len(text)):
            if text[position] == "{":
                depth += 1
            elif text[position] == "}":
                depth -= 1
                if depth == 0:
                    found.append(text[start:position])
                    break
    return found


def defines_qualified(text, name):
    """1 when text defines Class::Member at a line's start or declares Member in the body of Class."""
    owner, member = name.rsplit("::", 1)
    owner_last = owner.split("::")[-1]
    if re.search(r"(?m)^[^\s#/].*\b%s\s*\(" % re.escape(owner_last + "::" + member), text):
        return True
    return any(re.search(r"\b%s\b" % re.escape(member), body) for body in bodies(text, owner_last))


def defines_plain(path, text, name):
    """1 when text (of path) defines or declares name."""
    if not path.endswith(CODE_SUFFIXES):
        return re.search(r"\b%s\b" % re.escape(name), text) is not None
    word = re.escape(name)
    patterns = [
        r"(?m)^[^\s#/][^;\n]*\b%s\s*\(" % word,  # a function, at the start of a line
        r"\b(?:class|struct|enum|union|namespace)\s+%s\b" % word,
        r"(?m)^\s*#\s*define\s+%s\b" % word,
        r"\btypedef\b[^;]*\b%s\s*;" % word,
        r"\busing\s+%s\s*=" % word,
        r"(?m)\b%s\s*(?:=|;|\[|,\s*$)" % word,  # a member, constant or enumerator
    ]
    if path.endswith(".h"):
        patterns.append(r"\b%s\s*\(" % word)  # a member function
    return any(re.search(pattern, text) for pattern in patterns)


class Block:
    """One paragraph or list item: its text with the line each character is on.
    A block that begins a section, a group or a paragraph is fresh: the
    folders named before it do not reach it; the items of a list after it
    carry them on."""

    def __init__(self, first_line, group, fresh):
        self.lines = []
        self.first_line = first_line
        self.group = group
        self.fresh = fresh

    def text(self):
        return "\n".join(self.lines)

    def line_of(self, offset):
        return self.first_line + self.text().count("\n", 0, offset)


def blocks_of(page_text):
    """The page's blocks in order, each with the group folder above it."""
    blocks, current, group, fenced, reset = [], None, None, False, True
    for number, line in enumerate(page_text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
            current = None
            continue
        if fenced:
            continue
        heading = GROUP_HEADING.match(line)
        if line.startswith("#") or heading:
            group, current, reset = heading.group(1) if heading else None, None, True
            continue
        if not line.strip():
            current = None
            continue
        if current is None or LIST_ITEM.match(line):
            item = LIST_ITEM.match(line) is not None
            current = Block(number, group, reset or not item)
            reset = False
            blocks.append(current)
        current.lines.append(line)
    return blocks


def is_path(span):
    if " " in span or "\\" in span or "..." in span:
        return False
    return "/" in span or (span.endswith(TREE_SUFFIXES) and not span.startswith("."))


def kind_of(span):
    if is_path(span):
        return "path"
    if QUALIFIED.match(span):
        return "qualified"
    if IDENTIFIER.match(span):
        return "plain"
    first = span.split(" ")[0]
    if " " in span and is_path(first):
        return "command"
    return None


def ancestors(folder):
    while True:
        yield folder
        if not folder:
            return
        folder = os.path.dirname(folder)


class Checker:
    def __init__(self, tree, page):
        self.tree = tree
        self.page = page
        self.faults = []
        self.contexts = []

    def fault(self, line, span, words):
        self.faults.append("%s:%d: `%s`: %s" % (self.page, line, span, words))

    def resolve(self, span, contexts):
        """The tree's paths that span names: from the root, else from a context folder or one above it."""
        pattern = re.sub(r"<[^>]+>", "*", span.rstrip("/"))
        bases = [""]
        for context in contexts:
            bases.extend(base for base in ancestors(context) if base not in bases)
        for base in bases:
            found = self.tree.find(os.path.normpath(os.path.join(base, pattern)) if base else pattern)
            if found:
                return found
        return []

    def check_block(self, block):
        text = block.text()
        spans = [(match.group(1), match.start(), match.end()) for match in SPAN.finditer(text)]
        if block.fresh:
            self.contexts = [block.group] if block.group else []
        contexts = self.contexts
        bound = {}
        leading = LEADING_FOLDERS.match(text)
        leading_end = leading.end() if leading else -1
        for index, (span, start, end) in enumerate(spans):
            kind = kind_of(span) if end > leading_end else "folder"
            if kind in ("path", "command", "folder"):
                name = span.split(" ")[0] if kind == "command" else span
                found = self.resolve(name, contexts)
                if not found:
                    self.fault(block.line_of(start), span, "no such file or folder in the tree")
                    continue
                folder = found[0] if self.tree.is_folder(found[0]) else os.path.dirname(found[0])
                contexts.insert(0, folder)
                self.bind_before(spans, index, found, bound, text)
                if kind == "folder":
                    bound.setdefault("folder", []).extend(found)
        for index, (span, start, end) in enumerate(spans):
            if end <= leading_end:
                continue
            kind = kind_of(span)
            if kind not in ("qualified", "plain"):
                continue
            places = bound.get(index) or bound.get("folder")
            self.check_name(block.line_of(start), span, kind, places)

    def bind_before(self, spans, index, found, bound, text):
        """Binds to found the names that the path at index is said to hold."""
        def between(first, second):
            return " ".join(text[spans[first][2]:spans[second][1]].split())

        def is_name(position):
            return kind_of(spans[position][0]) in ("qualified", "plain")

        if index > 0 and between(index - 1, index) == IN_PATH and is_name(index - 1):
            bound[index - 1] = bound.get(index - 1, []) + found
            return
        # The path opens a parenthesis, or follows paths that opened one.
        first = index
        while first > 0 and between(first - 1, first) == PATH_JOIN and kind_of(spans[first - 1][0]) == "path":
            first -= 1
        if first == 0 or between(first - 1, first) != OPENS_PATHS:
            return
        name = first - 1
        while name >= 0 and is_name(name):
            bound[name] = bound.get(name, []) + found
            if name == 0 or between(name - 1, name) not in RUN_JOINS:
                break
            name -= 1

    def check_name(self, line, span, kind, places):
        if places:
            if not self.held_in(places, span, kind):
                self.fault(line, span, "is not defined or declared in %s" % ", ".join(places))
        elif kind == "qualified":
            if not self.held_in(self.tree.files, span, kind):
                self.fault(line, span, "is defined or declared nowhere in the tree")
        elif span not in self.tree.words():
            self.fault(line, span, "occurs nowhere in the tree")

    def held_in(self, places, span, kind):
        """1 when a file of places (files or folders) defines or declares span, or a name below a folder is span."""
        files = [name for place in places for name in self.tree.under(place)]
        if kind == "qualified":
            owner, member = span.split("::")[-2:]
            code = [name for name in files if name.endswith(CODE_SUFFIXES)]
            return any(defines_qualified(self.tree.text(name), span) for name in code
                       if owner in self.tree.text(name) and member in self.tree.text(name))
        below = {part for place in places for name in self.tree.under(place) for part in name[len(place):].split("/")}
        return span in below or any(defines_plain(name, self.tree.text(name), span) for name in files)


def faults_of(root, page=PAGE):
    """Every fault of the page at root, one line each."""
    checker = Checker(Tree(root), page)
    with open(os.path.join(root, page), encoding="utf-8") as text:
        for block in blocks_of(text.read()):
            checker.check_block(block)
    return checker.faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    page = argv[2] if len(argv) > 2 else PAGE
    faults = faults_of(root, page)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
