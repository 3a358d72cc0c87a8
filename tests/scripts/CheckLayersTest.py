#!/usr/bin/env python3
"""Tests of the include layer check: which includes it refuses, how it finds
the file an include names, which folder loops it refuses, and what it prints
over a small repository. The check's own list of loops is replaced by the
cases' own, so the cases hold whatever that list says today."""
import unittest
from unittest import mock

from ScriptTestSupport import load_script, repository, run_main

check = load_script("check-layers.py", "check_layers")


class FaultOf(unittest.TestCase):
    # (including file, included file, the words of its fault or None when allowed)
    CASES = [
        ("Source/Network/Core/NetworkManager.cpp", "Source/Network/BT/Session/BTSession.h", "does not stand on"),
        ("Source/Network/Sessions/NetworkSession.cpp", "Source/Network/HTTP/HTTPDownloader.h", "does not stand on"),
        ("Source/Network/Factory/NetworkFactory.cpp", "Source/Network/BT/Session/BTSession.h", None),
        ("Source/Network/Factory/NetworkFactory.cpp", "Source/Network/HTTP/HTTPDownloader.h", None),
        ("Source/Network/BT/Downloader/BTDownloader.cpp", "Source/Network/HTTP/HTTPDownloader.h", "does not stand on"),
        ("Source/Network/HTTP/HTTPDownloader.cpp", "Source/Network/BT/Session/BTSession.h", "does not stand on"),
        ("Source/Network/BT/Tasks/Task.cpp", "Source/Storage/Manager/ResourceManager.h", None),
        ("Source/Network/Core/NetworkManager.cpp", "Source/Storage/Manager/ResourceManager.h", "does not stand on"),
        ("Source/Network/HTTP/HTTPDownloader.h", "Source/Storage/Download/IFileDownloader.h", None),
        ("Source/Storage/Download/ResourceDownloader.cpp", "Source/Network/Core/INetworkManager.h", "does not stand on"),
        ("Source/Common/Text/String.cpp", "Source/Storage/Manager/ResourceManager.h", "does not stand on"),
        ("tessik/include/Common/Array.h", "Source/Common/Diagnostics/Trace.h", "does not stand on"),
        ("tessik/include/Common/Key.h", "Source/Common/Text/String.h", "does not stand on"),
        ("Source/Common/Diagnostics/Assert.cpp", "tessik/include/Common/Array.h", None),
        ("helperdll/HelperFiles.cpp", "tessik/include/Common/Array.h", None),
        ("qlserver/include/Protocol/QLUID.h", "qlserver/clienthelper/QLIP/QLIPProcessor.h", "does not stand on"),
        ("qlserver/clienthelper/QLIP/QLIPProcessor.cpp", "qlserver/clienthelper/Client/BaseClient.h", "does not stand on"),
        ("qlserver/clienthelper/Framework/ClientFramework.cpp", "qlserver/clienthelper/QLIP/QLIPProcessor.h", None),
        ("qlserver/clienthelper/Framework/ClientFramework.cpp", "qlserver/clienthelper/CP/ChatClient.h", None),
        ("qlserver/clienthelper/CP/ChatClient.cpp", "qlserver/clienthelper/Client/BaseClient.h", None),
        ("qlserver/clienthelper/AP/AccountClient.cpp", "VKShell/Lobby/VKShellLobby.h", "does not stand on"),
        ("qlserver/clienthelper/EP/ExchangeClient.cpp", "Source/Storage/Manager/ResourceManager.h", "does not stand on"),
        ("qlserver/clienthelper/IS/IPC_Client.cpp", "Source/Network/Sockets/Address.h", None),
        ("VKShell/Window/Controls/VKShellControl.cpp", "helperdll/HelperFiles.h", "does not stand on"),
        ("helperdll/HelperFiles.cpp", "VKShell/Context/VKShellContext.h", "does not stand on"),
        ("helperdll/HelperFiles.cpp", "Source/Storage/Pack/PackArchive.h", "does not stand on"),
        ("tools/Tracker/TrackerMain.cpp", "helperdll/HelperFiles.h", None),
        ("VKShell/Update/VKShellUpdate.cpp", "Source/Network/BT/Session/IBTSession.h", None),
        ("VKShell/Update/VKShellUpdate.cpp", "VKShell/Face/IShellWindow.h", None),
        ("VKShell/Status/VKShellStatus.cpp", "VKShell/Face/IShellWindow.h", None),
        ("VKShell/Face/IShellWindow.h", "VKShell/Context/VKShellContext.h", "does not stand on"),
        ("VKShell/Context/VKShellContext.cpp", "VKShell/Window/Controls/VKShellControl.h", "does not stand on"),
        ("VKShell/Lobby/VKShellLobby.cpp", "VKShell/Update/VKShellUpdate.h", "does not stand on"),
        ("VKShell/Window/Dialog/VKShellWindow.cpp", "VKShell/Lobby/VKShellLobby.h", None),
        ("VKShell/Window/Dialog/VKShellWindow.cpp", "VKShell/Entry/VKShellDialog.h", "does not stand on"),
        ("VKShell/Entry/VKShellDialog.cpp", "VKShell/Window/Dialog/VKShellWindow.h", None),
        ("tools/Lobby/LobbyStandIn.cpp", "tests/Support/LoopbackServer.h", "does not stand on"),
        ("tests/qlserver/ChatTest.cpp", "tools/Lobby/LobbyStandIn.h", None),
        ("bench/P2PBench.cpp", "tests/Support/TestClock.h", None),
        ("Source/Common/Diagnostics/Monitor/MonitorWindow.cpp", "Source/Common/Diagnostics/Trace.h",
         "enclosing folder"),
        ("Source/Common/Monitor/MonitorWindow.cpp", "Source/Common/Diagnostics/Trace.h", None),
        ("tests/Network/BT/BTSessionTest.cpp", "tests/Network/Support/NetworkTestSupport.h", None),
        ("tests/Network/BT/BTSessionTest.cpp", "tests/Network/NetworkTestHelpers.h", "enclosing folder"),
    ]

    def test_cases(self):
        for source, target, words in self.CASES:
            with self.subTest(source=source, target=target):
                fault = check.fault_of(source, target)
                if words is None:
                    self.assertIsNone(fault)
                else:
                    self.assertIsNotNone(fault)
                    self.assertIn(words, fault)


class Resolve(unittest.TestCase):
    FILES = {
        "Source/Common/Diagnostics/Trace.h",
        "Source/Common/Text/String.h",
        "tessik/include/Common/Array.h",
        "qlserver/include/Protocol/QLUID.h",
        "VKShell/resource.h",
    }
    # (including file, the name it includes, the file found or None)
    CASES = [
        ("Source/Common/Text/String.cpp", "String.h", "Source/Common/Text/String.h"),
        ("Source/Common/Text/String.cpp", "../Diagnostics/Trace.h", "Source/Common/Diagnostics/Trace.h"),
        ("Source/Storage/Pack/Pack.cpp", "Source/Common/Text/String.h", "Source/Common/Text/String.h"),
        ("Source/Storage/Pack/Pack.cpp", "Common/Array.h", "tessik/include/Common/Array.h"),
        ("qlserver/clienthelper/QLIP/QLUID.cpp", "Protocol/QLUID.h", "qlserver/include/Protocol/QLUID.h"),
        ("VKShell/VKShell.rc", "resource.h", "VKShell/resource.h"),
        ("Source/Storage/Pack/Pack.cpp", "windows.h", None),
    ]

    def test_cases(self):
        for source, name, found in self.CASES:
            with self.subTest(source=source, name=name):
                self.assertEqual(check.resolve(source, name, self.FILES), found)


class NamingFault(unittest.TestCase):
    FILES = Resolve.FILES
    # (including file, the name it includes, whether the name is refused)
    CASES = [
        ("Source/Common/Text/String.cpp", "Source/Common/Text/String.h", False),
        ("Source/Storage/Pack/Pack.cpp", "Common/Array.h", False),
        ("qlserver/clienthelper/QLIP/QLUID.cpp", "Protocol/QLUID.h", False),
        ("Source/Common/Text/String.cpp", "String.h", True),
        ("Source/Common/Text/String.cpp", "../Diagnostics/Trace.h", True),
        ("VKShell/VKShell.rc", "resource.h", False),
    ]

    def test_cases(self):
        for source, name, refused in self.CASES:
            with self.subTest(source=source, name=name):
                self.assertEqual(check.naming_fault(source, name, self.FILES) is not None, refused)


def includes(*names):
    return "".join('#include "%s"\n' % name for name in names)


class FolderLoops(unittest.TestCase):
    # Three folders of the foundation: Text and Memory include each other,
    # Files includes Text, Memory includes Files when the case says so.
    def tree(self, memory_includes_files=False):
        memory = ["Source/Common/Text/String.h"] + (["Source/Common/Files/File.h"] if memory_includes_files else [])
        return repository(self, {
            "Source/Common/Text/String.h": includes("Source/Common/Memory/Memory.h"),
            "Source/Common/Memory/Memory.cpp": includes(*memory),
            "Source/Common/Memory/Memory.h": "#pragma once\n",
            "Source/Common/Files/File.h": includes("Source/Common/Text/String.h"),
            "tests/Common/Text/StringTest.cpp": includes("tests/Common/Support/Help.h"),
            "tests/Common/Support/Help.h": includes("tests/Common/Text/StringTest.h"),
            "tests/Common/Text/StringTest.h": "#pragma once\n",
        })

    TEXT_MEMORY = ["Source/Common/Memory", "Source/Common/Text"]
    ALL_THREE = ["Source/Common/Files", "Source/Common/Memory", "Source/Common/Text"]
    # (Memory includes Files, the listed loops, the faults printed)
    CASES = [
        (False, [], [
            "folders include each other in a loop: Source/Common/Memory, Source/Common/Text",
            "    Source/Common/Memory -> Source/Common/Text: Source/Common/Memory/Memory.cpp:1",
            "    Source/Common/Text -> Source/Common/Memory: Source/Common/Text/String.h:1",
        ]),
        (False, [(TEXT_MEMORY, "text and memory call each other")], []),
        (False, [(ALL_THREE, "a loop that lost Files still passes")], []),
        (True, [(TEXT_MEMORY, "the loop grew")], [
            "folders include each other in a loop: Source/Common/Files, Source/Common/Memory, Source/Common/Text",
            "    Source/Common/Files -> Source/Common/Text: Source/Common/Files/File.h:1",
            "    Source/Common/Memory -> Source/Common/Files: Source/Common/Memory/Memory.cpp:2",
            "    Source/Common/Memory -> Source/Common/Text: Source/Common/Memory/Memory.cpp:1",
            "    Source/Common/Text -> Source/Common/Memory: Source/Common/Text/String.h:1",
            "LOOPS holds a loop that is gone: Source/Common/Memory, Source/Common/Text",
        ]),
        (False, [(TEXT_MEMORY, "stands"), (["Source/Storage/Pack", "Source/Storage/Manager"], "gone")], [
            "LOOPS holds a loop that is gone: Source/Storage/Manager, Source/Storage/Pack",
        ]),
    ]

    def test_cases(self):
        for memory_includes_files, loops, faults in self.CASES:
            with self.subTest(memory_includes_files=memory_includes_files, loops=loops):
                root = self.tree(memory_includes_files)
                with mock.patch.object(check, "LOOPS", loops):
                    self.assertEqual(check.faults_of(root), faults)


@mock.patch.object(check, "LOOPS", [])
class WholeRepository(unittest.TestCase):
    def test_clean_tree_passes(self):
        root = repository(self, {
            "Source/Common/Text/String.h": "#pragma once\n",
            "Source/Storage/Pack/Pack.cpp": '#include <windows.h>\n#include "Source/Common/Text/String.h"\n',
        })
        self.assertEqual(run_main(check, root), (0, ""))

    def test_each_fault_is_named_with_its_line(self):
        root = repository(self, {
            "Source/Common/Text/String.cpp": '// text\n#include "Source/Storage/Pack/Pack.h"\n#include "String.h"\n',
            "Source/Common/Text/String.h": "#pragma once\n",
            "Source/Storage/Pack/Pack.h": "#pragma once\n",
            "Extras/Stray.cpp": "int stray;\n",
        })
        code, printed = run_main(check, root)
        self.assertEqual(code, 1)
        self.assertEqual(printed.splitlines(), [
            "Extras/Stray.cpp: lies in no layer",
            "Source/Common/Text/String.cpp:2: Source/Storage/Pack/Pack.h: reaches from Source/Common "
            "(foundation) to Source/Storage (resource storage), which it does not stand on",
            "Source/Common/Text/String.cpp:3: String.h: names a file by its path from the including folder, "
            "not from the repository's root",
        ])


if __name__ == "__main__":
    unittest.main()
