#!/usr/bin/env python3
"""python3 doc_checks.py CHECK --source DIR [--documents a,b] [options]

Holds the developers' pages to the tree. CHECK is one of:
  options  every STD_STREAMS_* option, every cache entry the build files make
           (set with CACHE, a probe's, each program, file, library or path
           found) and every STD_STREAMS_* setting only conditions read (given
           with -D) has a row in a table under "## Options" of
           doc/developing.md, no row names one that is not defined, and an
           option's ON or OFF default is the row's;
  release  every version in a file name (std-streams-X.Y.Z, std_streams-X.Y.Z,
           std-streams_X.Y.Z) and every release time ("YYYY-MM-DD 00:00 UTC")
           the documents name is this release's (--version, --day);
  paths    every file or folder of the tree that the developers' guide, the
           design and the records name in backticks exists;
  suites   the suites the test command runs, as doc/developing.md's "## The
           test command" names them, are test.sh's `suites`, in its order
           (its processors' suites named `dev-<name>`);
  waits    every example's one wait constant is the program's wait
           (--wait-ms), and every folder of examples/ has one;
  labels   every label the build gives (--labels, else `ctest --print-labels`
           in --build) has a row in the table under "## Labels" of
           doc/developing.md; with --every-row, every row's label is one the
           build gives, or its row names in backticks the suite that gives it.
--documents names other documents, relative to --source. A failure names each
file and line to change, and exits 1.
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

SPACE = r"[ \t\n]"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def fail_unless_equal(what, expected, actual):
    if expected == actual:
        print(f"ok   - {what}")
        return
    print(f"FAIL - {what}\n  expected: {expected}\n  actual:   {actual}")
    sys.exit(1)


def section(text, heading, document):
    match = re.search(r"\n" + re.escape(heading) + r"\n(.*)", text, re.S)
    if not match:
        sys.exit(f'{document} has no section "{heading}"')
    return re.sub(r"\n## .*", "", match.group(1), flags=re.S)


def build_files(source):
    # The files configure reads; the -P scripts of tests/ keep no cache.
    patterns = ["CMakeLists.txt", "cmake/*.cmake", "bench/CMakeLists.txt", "tests/CMakeLists.txt",
                "tests/*/CMakeLists.txt", "tests/*/consumer/CMakeLists.txt"]
    return sorted({f for p in patterns for f in glob.glob(os.path.join(source, p))})


def defined_settings(files):
    defined, defaults = set(), {}
    texts = [read(f) for f in files]
    for text in texts:
        for option in re.findall(r'option\(' + SPACE + r'*STD_STREAMS_[A-Z0-9_]+' + SPACE + r'+"[^"]*"[^)]*\)', text):
            m = re.match(r'option\(' + SPACE + r'*(STD_STREAMS_[A-Z0-9_]+)' + SPACE + r'+"[^"]*"' + SPACE
                         + r'*([^)]*)\)\Z', option)
            defined.add(m.group(1))
            defaults[m.group(1)] = m.group(2).strip() or "OFF"
        # A cache entry: set with CACHE, a probe's result, and every program,
        # file, library or path found, unless NO_CACHE.
        forms = [(r'set\(' + SPACE + r'*(STD_STREAMS_[A-Z0-9_]+)' + SPACE + r'[^)]*CACHE', 1),
                 (r'find_(program|file|library|path)\(' + SPACE + r'*([A-Za-z][A-Za-z0-9_]*)' + SPACE + r'[^)]*', 2),
                 (r'check_[a-z_]+\([^)]* (STD_STREAMS_[A-Z0-9_]+)\)', 1)]
        for form, group in forms:
            for m in re.finditer(form, text):
                if "NO_CACHE" not in m.group(0):
                    defined.add(m.group(group))
    # A setting given only with -D: a name that only conditions read.
    names, read_by_if = set(), []
    for text in texts:
        names.update(re.findall(r"STD_STREAMS_[A-Z0-9_]+", text))
        conditions = re.findall(r"(?:^|\n)[ \t]*(?:else)?if\([^\n]*", text)
        read_by_if += re.findall(r"STD_STREAMS_[A-Z0-9_]+", ";".join(conditions))
    for name in names:
        everywhere = sum(len(re.findall(re.escape(name) + r"(?:[^A-Z0-9_]|\Z)", t)) for t in texts)
        if everywhere == read_by_if.count(name):
            defined.add(name)
    return defined, defaults


def check_options(args):
    documents = args.documents or ["doc/developing.md"]
    defined, defaults = defined_settings(build_files(args.source))
    rows, wrong = set(), []
    for document in documents:
        text = section(read(os.path.join(args.source, document)), "## Options", document)
        for name, column in re.findall(r"\n\| `([A-Za-z][A-Za-z0-9_]*)` \| ([^|\n]*)", text):
            rows.add(name)
            default = defaults.get(name, "")
            if default in ("ON", "OFF") and not column.startswith(f"`{default}`"):
                wrong.append(f"{name}: its default is {default}")
    report = ""
    if defined - rows:
        report += "\n            no row:        " + " ".join(sorted(defined - rows))
    if rows - defined:
        report += "\n            no option:     " + " ".join(sorted(rows - defined))
    for row in wrong:
        report += f"\n            wrong default: {row}"
    fail_unless_equal(f"the table of options in {', '.join(documents)}, against the build files", "", report)


def lines(args, document):
    return enumerate(read(os.path.join(args.source, document)).split("\n"), start=1)


def check_release(args):
    documents = args.documents
    if not documents:
        documents = []
        # Build folders hold copies and Wine prefixes, whose links lead out
        # of the tree; kept stale pages are stale on purpose.
        for folder, folders, files in os.walk(args.source):
            here = os.path.relpath(folder, args.source)
            folders[:] = sorted(f for f in folders if f not in ("build", ".git")
                                and os.path.join(here, f) != os.path.join("tests", "docs", "broken"))
            documents += [os.path.normpath(os.path.join(here, f)) for f in sorted(files) if f.endswith(".md")]
    stale = []
    for document in documents:
        for n, line in lines(args, document):
            for version in re.findall(r"std[-_]streams[-_]([0-9]+\.[0-9]+\.[0-9]+)", line):
                if version != args.version:
                    stale.append(f"{document}:{n}: version {version}, not {args.version}")
            for day in re.findall(r"([0-9]{4}-[0-9]{2}-[0-9]{2}) 00:00 UTC", line):
                if day != args.day:
                    stale.append(f"{document}:{n}: release day {day}, not {args.day}")
    fail_unless_equal("what the docs name of another release", "", "\n            ".join(stale))


def check_paths(args):
    documents = args.documents or ["doc/developing.md", "doc/design.md", "doc/records.md"]
    missing = []
    for document in documents:
        for n, line in lines(args, document):
            # A path of the tree, whole in its backticks: no placeholder, no pattern.
            for path in re.findall(r"`((?:cmake|tests|src|bench|doc|packages|examples|\.ci)/[^`<>*{}$ ]*)`", line):
                path = re.sub(r":[0-9]+$", "", path)
                if not os.path.exists(os.path.join(args.source, path)):
                    missing.append(f"{document}:{n}: {path}")
    fail_unless_equal("the paths the documents name that the tree lacks", "", "\n            ".join(missing))


def check_labels(args):
    document = (args.documents or ["doc/developing.md"])[0]
    if args.labels is not None:
        given = set(filter(None, args.labels.split(",")))
    else:
        # ctest writes a log of its own where it runs, which in the build
        # would replace the log of the suite this check runs in: it runs in a
        # folder of its own that names the build's tests.
        with tempfile.TemporaryDirectory() as listing_dir:
            with open(os.path.join(listing_dir, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
                f.write("subdirs(" + json.dumps(os.path.abspath(args.build)) + ")\n")
            listing = subprocess.run([args.ctest, "--print-labels"], cwd=listing_dir, capture_output=True, text=True,
                                     check=True).stdout
        given = set(re.findall(r"(?m)^  (\S+)$", listing.split("All Labels:", 1)[-1]))
    text = section(read(os.path.join(args.source, document)), "## Labels", document)
    rows = dict(re.findall(r"\n\| `([a-z0-9-]+)` \| ([^\n]*)", text))
    report = ""
    if given - rows.keys():
        report += "\n            no row:        " + " ".join(sorted(given - rows.keys()))
    if args.every_row:
        presets = preset_names(args.source)
        elsewhere = [label for label, row in rows.items()
                     if label not in given and not any(p in presets and p != args.suite
                                                       for p in re.findall(r"`([a-z0-9-]+)`", row))]
        if elsewhere:
            report += "\n            no such label: " + " ".join(sorted(elsewhere))
    fail_unless_equal(f"the labels of {document}, against the build's", "", report)


def check_suites(args):
    document = (args.documents or ["doc/developing.md"])[0]
    listed = re.search(r'(?m)^suites="([^"\n]*)"$', read(os.path.join(args.source, "test.sh")))
    if not listed:
        sys.exit('test.sh names no suites: `suites="..."`')
    runs = listed.group(1).replace("$cross", " dev-<name>").split()
    text = section(read(os.path.join(args.source, document)), "## The test command", document)
    named = re.search(r"Then it runs each suite(.*?)\(the loop", text, re.S)
    if not named:
        sys.exit(f"{document}: \"## The test command\" does not say \"Then it runs each suite ... (the loop\"")
    names = [n for n in re.findall(r"`([a-z0-9<>-]+)`", named.group(1)) if n != "cmake/linux-processors.txt"]
    fail_unless_equal(f"the suites {document} names, against test.sh's", " ".join(runs), " ".join(names))


# Each example's wait constant: the file, the line that sets it, and its unit
# in milliseconds. Users copy an example whole, so each keeps its own.
WAITS = [
    ("examples/bats/std-streams.bats", r"(?m)^WAIT_MS=([0-9.]+)$", 1),
    ("examples/cmake/CMakeLists.txt", r"(?m)^set\(wait_ms ([0-9.]+)\)$", 1),
    ("examples/cpp/std_streams_test.cpp", r"(?m)^constexpr milliseconds wait_ms\{([0-9.]+)\};$", 1),
    ("examples/cpp/std_streams_test_windows.cpp", r"(?m)^constexpr milliseconds WAIT_MS\{([0-9.]+)\};$", 1),
    ("examples/csharp/StdStreamsTest.cs", r"(?m)^ *const int WAIT_MS = ([0-9.]+);$", 1),
    ("examples/go/std_streams_test.go", r"(?m)^const waitMs = ([0-9.]+)$", 1),
    ("examples/java/StdStreamsTest.java", r"(?m)^ *static final long WAIT_MS = ([0-9.]+);$", 1),
    ("examples/node/std-streams.test.js", r"(?m)^const waitMs = ([0-9.]+);$", 1),
    ("examples/python/test_std_streams.py", r"(?m)^WAIT_S = ([0-9.]+)$", 1000),
    ("examples/ruby/test_std_streams.rb", r"(?m)^ *WAIT_S = ([0-9.]+)$", 1000),
    ("examples/rust/tests/std_streams.rs", r"(?m)^const WAIT_MS: u64 = ([0-9.]+);$", 1),
]


def check_waits(args):
    wrong = []
    for path, pattern, unit in WAITS:
        full = os.path.join(args.source, path)
        found = re.findall(pattern, read(full)) if os.path.exists(full) else []
        if len(found) != 1:
            wrong.append(f"{path}: {len(found)} lines match {pattern}")
        elif float(found[0]) * unit != float(args.wait_ms):
            wrong.append(f"{path}: waits {float(found[0]) * unit:g} ms")
    named = {path.split("/")[1] for path, _, _ in WAITS}
    for folder in sorted(glob.glob(os.path.join(args.source, "examples", "*", ""))):
        if os.path.basename(os.path.dirname(folder)) not in named:
            wrong.append(f"examples/{os.path.basename(os.path.dirname(folder))}: no wait constant in doc_checks.py")
    fail_unless_equal(f"every example's wait constant, against the program's {args.wait_ms} ms", "",
                      "\n            ".join(wrong))


def preset_names(source):
    names = set()
    # CMakePresets.json and the files it includes, as CMake reads them.
    paths = [os.path.join(source, name) for name in ("CMakePresets.json", "CMakeUserPresets.json")]
    while paths:
        path = paths.pop()
        if not os.path.exists(path):
            continue
        presets = json.loads(read(path))
        paths += [os.path.join(os.path.dirname(path), name) for name in presets.get("include", [])]
        for kind in ("configurePresets", "workflowPresets"):
            names.update(p["name"] for p in presets.get(kind, []))
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["options", "release", "paths", "suites", "waits", "labels"])
    parser.add_argument("--source", required=True)
    parser.add_argument("--documents", type=lambda s: s.split(","))
    parser.add_argument("--version")
    parser.add_argument("--day")
    parser.add_argument("--wait-ms")
    parser.add_argument("--labels")
    parser.add_argument("--build")
    parser.add_argument("--ctest", default="ctest")
    parser.add_argument("--suite", default="")
    parser.add_argument("--every-row", action="store_true")
    args = parser.parse_args()
    globals()["check_" + args.check](args)


main()
