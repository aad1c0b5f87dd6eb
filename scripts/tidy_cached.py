#!/usr/bin/env python3
"""Runs clang-tidy on every translation unit of src, tests, demo and bench, skipping the ones whose clean result
is cached.

A clean result is kept under ${XDG_CACHE_HOME:-~/.cache}/yunzhan-lint, keyed by the tool's version, every
.clang-tidy file, the unit's compile command and the content of every file its preprocessor reads (its sources
and headers as the compiler lists them). So a change to any header re-checks exactly the units that include it,
and a second clone on the same machine re-checks only what differs. Findings are never cached: a unit with
findings is checked again on each run.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CHECKED_FOLDERS = ("src", "tests", "demo", "bench")


def CacheFolder() -> Path:
    base = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(base) / "yunzhan-lint"


def Digest(*parts: bytes) -> str:
    digest = hashlib.sha256()
    for part in parts:
        digest.update(hashlib.sha256(part).digest())
    return digest.hexdigest()


class FileHashes:
    """Content hashes of files, each read once per run."""

    def __init__(self):
        self.known = {}

    def Of(self, path: str) -> str:
        if path not in self.known:
            try:
                self.known[path] = hashlib.sha256(Path(path).read_bytes()).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]


def Relative(path: str) -> str:
    """Paths inside the clone are stored relative to it, so that another clone shares the cache."""
    resolved = os.path.normpath(path)
    root = str(ROOT) + os.sep
    return resolved[len(root):] if resolved.startswith(root) else resolved


def Absolute(path: str) -> str:
    return path if os.path.isabs(path) else str(ROOT / path)


def CompileArguments(entry) -> list:
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def DependencyArguments(arguments: list) -> list:
    """The compile command turned into one that lists the files the preprocessor reads."""
    result = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument == "-o":
            skip = True
            continue
        result.append(argument)
    return result + ["-M", "-MF", "-"]


def ParseDependencies(makefileRule: str) -> list:
    text = makefileRule.replace("\\\n", " ")
    _, _, files = text.partition(":")
    return sorted({Relative(name) for name in files.split()})


def UnitKey(baseKey: bytes, entry) -> str:
    arguments = " ".join(CompileArguments(entry)).replace(str(ROOT), "<root>")
    return Digest(baseKey, arguments.encode(), Relative(entry["file"]).encode())


def IsCachedClean(manifestPath: Path, hashes: FileHashes) -> bool:
    try:
        manifest = json.loads(manifestPath.read_text())
    except (OSError, ValueError):
        return False
    return all(hashes.Of(Absolute(name)) == digest for name, digest in manifest.items())


def CheckUnit(entry, buildFolder: str):
    """Runs clang-tidy on one unit; returns (clean, output)."""
    process = subprocess.run(
        ["clang-tidy", "--quiet", "-p", buildFolder, entry["file"]],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return process.returncode == 0, process.stdout


def Dependencies(entry):
    process = subprocess.run(DependencyArguments(CompileArguments(entry)), cwd=entry["directory"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return ParseDependencies(process.stdout) if process.returncode == 0 else None


def Main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("files", nargs="*", help="only these sources (default: all)")
    options = parser.parse_args()

    buildFolder = str((ROOT / options.build).resolve())
    entries = json.loads((Path(buildFolder) / "compile_commands.json").read_text())
    wanted = {str((ROOT / name).resolve()) for name in options.files}
    units = [entry for entry in entries
             if Relative(entry["file"]).split(os.sep)[0] in CHECKED_FOLDERS
             and (not wanted or entry["file"] in wanted)]

    version = subprocess.run(["clang-tidy", "--version"], stdout=subprocess.PIPE, check=True).stdout
    configs = sorted(ROOT.glob("**/.clang-tidy"))
    configs = [path for path in configs if not any(part.startswith("build") for part in path.parts)]
    baseKey = version + b"".join(bytes(path.relative_to(ROOT)) + path.read_bytes() for path in configs)

    cache = CacheFolder() / "clean"
    cache.mkdir(parents=True, exist_ok=True)
    hashes = FileHashes()
    pending = []
    for entry in units:
        manifest = cache / UnitKey(baseKey, entry)
        if not IsCachedClean(manifest, hashes):
            pending.append((entry, manifest))

    print(f"clang-tidy: {len(units)} units, {len(units) - len(pending)} clean in the cache, "
          f"{len(pending)} to check", flush=True)

    def Check(item):
        entry, manifest = item
        # The files are listed before the check, so an edit during the check only makes the entry stale.
        dependencies = Dependencies(entry)
        snapshot = {name: hashes.Of(Absolute(name)) for name in dependencies} if dependencies else None
        clean, output = CheckUnit(entry, buildFolder)
        if clean and snapshot:
            temporary = manifest.with_suffix(f".{os.getpid()}")
            temporary.write_text(json.dumps(snapshot))
            temporary.replace(manifest)
        return entry, clean, output

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for entry, clean, output in pool.map(Check, pending):
            if not clean:
                failed += 1
                print(f"clang-tidy: {Relative(entry['file'])}", flush=True)
            # clang-tidy counts the warnings it hid in system headers; only findings are worth a line.
            lines = [line for line in output.splitlines() if not re.fullmatch(r"\d+ warnings? generated\.", line)]
            if lines:
                print("\n".join(lines), flush=True)
    if failed:
        print(f"clang-tidy: {failed} of {len(units)} units have findings", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(Main())
