#!/usr/bin/env python3
"""Checks that every source of the program and its tests compiles with clang, without building them.

Usage: scripts/clang_check.py BUILD [TARGET]

BUILD is a folder configured with clang, such as build-fuzz/; the files that its TARGET, just built, compiled are
left out, as clang compiled them already.

The plain build uses GCC, which accepts some code that clang refuses (a lambda that uses a structured binding of the
enclosing function, for one); the sanitizer and fuzz builds use clang, so such code would first fail there. Each
file of the folder's compile database is parsed with its own command and -fsyntax-only, which costs a fraction of
compiling it. The check is a small Ninja file of its own beside the build, so that a second run looks again only at
the files whose sources or headers changed.
"""
import json
import os
import shlex
import subprocess
import sys


def ninja_escape(text):
    return text.replace("$", "$$").replace(" ", "$ ").replace(":", "$:")


def arguments_of(entry):
    return shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])


def syntax_command(entry):
    """The entry's compile command without its object file, and that file's name."""
    kept = []
    output = None
    arguments = iter(arguments_of(entry))
    for argument in arguments:
        if argument == "-o":
            output = next(arguments)
        elif argument != "-c":
            kept.append(argument)
    return shlex.join(kept), output or entry["file"]


def precompiled_headers(entries):
    """The precompiled headers the commands read, which must be built before any file is checked."""
    headers = set()
    for entry in entries:
        arguments = arguments_of(entry)
        for index, argument in enumerate(arguments[:-2]):
            if argument == "-include-pch":
                headers.add(arguments[index + 2])
    return sorted(headers)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[2])
    build = os.path.abspath(sys.argv[1])
    compiled = set()
    if len(sys.argv) == 3:
        inputs = subprocess.run(["ninja", "-C", build, "-t", "inputs", sys.argv[2]], check=True,
                                capture_output=True, text=True).stdout
        compiled = {os.path.normpath(os.path.join(build, line)) for line in inputs.splitlines()}
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
        # The precompiled headers' own sources are parsed when those headers are built.
        entries = [entry for entry in json.load(database) if not entry["file"].endswith("cmake_pch.hxx.cxx")]
    check = os.path.join(build, "clang-check")
    os.makedirs(check, exist_ok=True)

    lines = [
        "rule parse",
        "  command = cd $dir && $parse -fsyntax-only -MD -MF $out.d -MT $out && touch $out",
        "  depfile = $out.d",
        "  deps = gcc",
        "  description = Checking $source with clang",
        "",
    ]
    for entry in entries:
        command, output = syntax_command(entry)
        if os.path.normpath(os.path.join(entry["directory"], output)) in compiled:
            continue
        stamp = ninja_escape(os.path.join(check, output.lstrip("/") + ".checked"))
        lines += [
            f"build {stamp}: parse {ninja_escape(entry['file'])}",
            f"  dir = {shlex.quote(entry['directory']).replace('$', '$$')}",
            f"  source = {os.path.relpath(entry['file'], build).replace('$', '$$')}",
            f"  parse = {command.replace('$', '$$')}",
            "",
        ]
    temporary = os.path.join(check, "build.ninja.new")
    with open(temporary, "w", encoding="utf-8") as ninja_file:
        ninja_file.write("\n".join(lines))
    os.replace(temporary, os.path.join(check, "build.ninja"))

    jobs = os.environ.get("TESK_JOBS") or str(os.cpu_count() or 1)
    headers = precompiled_headers(entries)
    if headers:
        subprocess.run(["ninja", "-C", build, "-j", jobs] + [os.path.relpath(h, build) for h in headers],
                       check=True, stdout=sys.stderr)
    result = subprocess.run(["ninja", "-C", check, "-k", "0", "-j", jobs], stdout=sys.stderr)
    if result.returncode != 0:
        sys.exit("error: a source above does not compile with clang (the sanitizer and fuzz builds' compiler).")


if __name__ == "__main__":
    main()
