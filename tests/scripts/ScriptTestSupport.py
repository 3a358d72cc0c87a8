"""What the tests of the repository's check scripts share: a script of
scripts/ loaded as a module, a small git work tree to run it over, and its
run as a program."""
import contextlib
import importlib.util
import io
import os
import subprocess
import tempfile

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


def load_script(file_name, module_name):
    """The script scripts/file_name as the module module_name."""
    spec = importlib.util.spec_from_file_location(module_name, os.path.join(SCRIPTS, file_name))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def repository(test, files):
    """A git work tree in a temporary folder holding files {path: text}, removed after test."""
    folder = tempfile.TemporaryDirectory()
    test.addCleanup(folder.cleanup)
    for path, text in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)
    subprocess.run(["git", "init", "-q", folder.name], check=True)
    subprocess.run(["git", "-C", folder.name, "add", "."], check=True)
    return folder.name


def run_main(script, root):
    """The exit code and the printed text of script's main over the tree at root."""
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        code = script.main(["check", root])
    return code, printed.getvalue()
