#!/usr/bin/env python3
"""Tests of the guide's name check: which names and paths of a page it
refuses, how a path continues the folders named before it, where a name is
bound to a file or a folder, and what it prints over a small repository."""
import os
import unittest

from ScriptTestSupport import load_script, repository, run_main

check = load_script("check-guide.py", "check_guide")

# A small tree: a face and its implementation in two folders, a procedure in
# a namespace with a helper it calls, and a script.
FILES = {
    "Source/Storage/Faces/IResourceManager.h":
        "#pragma once\nclass IResourceManager\n{\npublic:\n    virtual bool SaveResourceStream() = 0;\n};\n",
    "Source/Storage/Manager/ResourceManager.h":
        "#pragma once\nclass ResourceManager : public IResourceManager\n{\n"
        "    bool SaveResourceStream() override;\n    int mLock;\n};\n",
    "Source/Storage/Manager/ResourceManagerIO.cpp":
        '#include "Source/Storage/Manager/ResourceManager.h"\n\n'
        "bool ResourceManager::SaveResourceStream()\n{\n    return true;\n}\n",
    "VKShell/Update/VKShellUpdate.cpp":
        "namespace VKShellUpdate\n{\n\nint UpdateProc(int window)\n{\n    FetchServerVersions();\n"
        "    return 0;\n}\n\n}\n",
    "VKShell/Update/VKShellUpdateServer.cpp":
        "namespace VKShellUpdate\n{\n\nbool FetchVersion(int version)\n{\n    return version != 0;\n}\n\n"
        "void FetchServerVersions()\n{\n    FetchVersion(1);\n}\n\n}\n",
    "scripts/run.sh": "echo run\n",
}


def with_page(root, page):
    path = os.path.join(root, check.PAGE)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(page)


class PageFaults(unittest.TestCase):
    IO = "Source/Storage/Manager/ResourceManagerIO.cpp"
    SERVER = "VKShell/Update/VKShellUpdateServer.cpp"
    # (page text, the faults printed without the page's name)
    CASES = [
        # A member where the page says it is, and one of another class there.
        ("`ResourceManager::SaveResourceStream` (`%s`)\n" % IO, []),
        ("`IResourceManager::SaveResourceStream` (`%s`)\n" % IO,
         ["1: `IResourceManager::SaveResourceStream`: is not defined or declared in %s" % IO]),
        # Without a place: declared in its class's body, or nowhere.
        ("`IResourceManager::SaveResourceStream` and `ResourceManager::mLock`\n", []),
        ("`IResourceManager::LoadResource`\n",
         ["1: `IResourceManager::LoadResource`: is defined or declared nowhere in the tree"]),
        ("`VKShellUpdate::UpdateProc` (`VKShell/Update/VKShellUpdate.cpp`)\n", []),
        # Paths: missing, continuing a folder named before, or one that encloses it.
        ("`Source/Storage/Manager/ResourceManagerMount.cpp`\n",
         ["1: `Source/Storage/Manager/ResourceManagerMount.cpp`: no such file or folder in the tree"]),
        ("`%s` and `ResourceManager.h`, then `Faces/IResourceManager.h`\n" % IO, []),
        ("`ResourceManager.h`\n", ["1: `ResourceManager.h`: no such file or folder in the tree"]),
        ("`VKShell/<folder>/VKShellUpdate.cpp`, `Source/*/Manager`\n", []),
        ("`VKShell/*/Missing.cpp`\n", ["1: `VKShell/*/Missing.cpp`: no such file or folder in the tree"]),
        # The folders of a paragraph do not reach the next one; a list's items carry them on.
        ("See `%s`.\n\nThen `ResourceManager.h`.\n" % IO,
         ["3: `ResourceManager.h`: no such file or folder in the tree"]),
        ("1. `%s`\n2. `ResourceManager.h`\n" % IO, []),
        # A run of names before a file in parentheses, and "in": defined there, not only called.
        ("`FetchServerVersions` and `FetchVersion` (`%s`)\n" % SERVER, []),
        ("`UpdateProc`,\n  `FetchServerVersions` and `FetchVersion` (`%s`)\n" % SERVER,
         ["1: `UpdateProc`: is not defined or declared in %s" % SERVER]),
        ("`FetchServerVersions` in `VKShell/Update/VKShellUpdate.cpp`\n",
         ["1: `FetchServerVersions`: is not defined or declared in VKShell/Update/VKShellUpdate.cpp"]),
        # A group's folders and the names of each.
        ("**Storage** (`Source/Storage`)\n- `Manager`: `ResourceManager` and `ResourceManagerIO.cpp`.\n"
         "- `Faces`: `ResourceManager`.\n- `Pack`: packs.\n",
         ["3: `ResourceManager`: is not defined or declared in Source/Storage/Faces",
          "4: `Pack`: no such file or folder in the tree"]),
        # Plain words, commands, and what is not the tree's.
        ("`UpdateProc` and `NoSuchThing`\n", ["1: `NoSuchThing`: occurs nowhere in the tree"]),
        ("`scripts/run.sh --again`, `scripts/test.sh --again`\n",
         ["1: `scripts/test.sh --again`: no such file or folder in the tree"]),
        ("`QLBTConfig.cfg`, `VKShell\\ShellConfig.cfg`, `-u`, `Common/...`, `.qlp`\n", []),
    ]

    def test_cases(self):
        root = repository(self, FILES)
        for page, faults in self.CASES:
            with self.subTest(page=page):
                with_page(root, page)
                self.assertEqual(check.faults_of(root), ["%s:%s" % (check.PAGE, fault) for fault in faults])


class WholePage(unittest.TestCase):
    def test_a_true_page_passes(self):
        root = repository(self, FILES)
        with_page(root, "# Guide\n\n`ResourceManager::SaveResourceStream` (`%s`)\n" % PageFaults.IO)
        self.assertEqual(run_main(check, root), (0, ""))

    def test_each_fault_is_named_with_its_line(self):
        root = repository(self, FILES)
        with_page(root, "# Guide\n\nThe road:\n1. `IResourceManager::SaveResourceStream` (`%s`)\n"
                        "2. `Source/Storage/Pack/PackArchive.cpp`\n" % PageFaults.IO)
        code, printed = run_main(check, root)
        self.assertEqual(code, 1)
        self.assertEqual(printed.splitlines(), [
            "docs/internals.md:4: `IResourceManager::SaveResourceStream`: is not defined or declared in %s"
            % PageFaults.IO,
            "docs/internals.md:5: `Source/Storage/Pack/PackArchive.cpp`: no such file or folder in the tree",
        ])


if __name__ == "__main__":
    unittest.main()
