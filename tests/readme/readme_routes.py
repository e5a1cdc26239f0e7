#!/usr/bin/env python3
"""python3 readme_routes.py --source DIR --work DIR --route NAME [--seconds N] [--documents a,b] [facts]
python3 readme_routes.py --source DIR --work DIR --page DOCUMENT [--only a,b] [...]
python3 readme_routes.py --source DIR --routes a,b,...

Runs one route of the README (or of doc/guide.md) as a user would type it,
in a fresh copy of the tree, or checks that the routes the documents mark
are exactly --routes, so that none goes unrun. The route's commands get
--seconds in all, less a little to clean up after them. --documents names
other documents to read the routes from, relative to --source.

--page runs every block of one document instead, in the order it gives them,
in one shell from the top of the copy, as a reader pasting the page would:
first the routes of other pages that its routes come after, then its own
(--only: just the blocks of those routes). --no-pytest puts first on PATH a
python3 that has no pytest, a venv of the machine's own python3. A passing
run removes --work.

A route is marked in the documents by a comment on the line before a code
block:
  <!-- route NAME -->               commands, run by sh -e
  <!-- route NAME after OTHER -->   the same, once OTHER has run
  <!-- route NAME file PATH -->     a file of the user's own project, at PATH
                                    from the top of the copy: outside it,
                                    where the page says to put it
Every block's commands run at the top of the copy, where the reader stands:
a block that works in a project of the reader's goes there itself. Every
`ctest` they run passes --no-tests=error, so that one that finds nothing
fails. Every placeholder the documents use is filled in from the table
below, and nowhere else. The names of the artefacts are the tests' facts
(tests/lib/facts.cmake), given by the folder's CMakeLists.txt.
"""
import argparse
import inspect
import os
import re
import shutil
import signal
import subprocess
import sys
import time

MARK = re.compile(r"<!-- route ([a-z0-9-]+)(?: after ([a-z0-9-]+))?(?: file ([^ ]+))? -->\n```[a-z]*\n")


def expect(what, expected, actual):
    """Stops the check with the expected and the actual value side by side."""
    if expected == actual:
        print(f"-- {what}: {actual}", flush=True)
        return
    line = inspect.stack()[1].lineno
    print(f"tests/readme/readme_routes.py:{line}: {what}\n  expected: {expected}\n  actual:   {actual}", flush=True)
    sys.exit(1)


def fatal(message):
    print(message, flush=True)
    sys.exit(1)


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work")
    parser.add_argument("--route")
    parser.add_argument("--page")
    parser.add_argument("--only", type=lambda s: s.split(","), default=[])
    parser.add_argument("--documents", type=lambda s: s.split(","), default=["README.md", "doc/guide.md"])
    parser.add_argument("--seconds", type=int, default=1500)
    parser.add_argument("--routes", type=lambda s: s.split(","))
    parser.add_argument("--no-pytest", action="store_true")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--version", default="")
    parser.add_argument("--archive-linux-x86-64", default="")
    parser.add_argument("--archive-linux-aarch64", default="")
    parser.add_argument("--archive-windows-x86-64", default="")
    parser.add_argument("--deb-prefix", default="")
    return parser.parse_args()


args = parse_args()

# Every route's blocks, in the order the documents give them.
routes, blocks, after, pages = [], {}, {}, {}
for document in args.documents:
    path = os.path.join(args.source, document)
    if not os.path.exists(path):
        continue
    text = open(path, encoding="utf-8").read()
    while True:
        mark = MARK.search(text)
        if not mark:
            break
        name, other, file = mark.groups()
        if other:
            after[name] = other
        text = text[mark.end():]
        end = text.index("```")
        blocks.setdefault(name, []).append((text[:end], file))
        text = text[end:]
        pages.setdefault(document, []).append((name, len(blocks[name]) - 1))
        if name not in routes:
            routes.append(name)

if args.routes is not None:
    expect("the routes the README and the guide mark", ";".join(sorted(args.routes)), ";".join(sorted(routes)))
    sys.exit(0)

# The blocks to run, each as (route, index): one route's, after those of the
# route it comes after; or a page's, after the routes of other pages that its
# own come after.
steps, ran = [], []


def add_route(name):
    if name in ran:
        return
    if name in after:
        add_route(after[name])
    steps.extend((name, n) for n in range(len(blocks.get(name, []))))
    ran.append(name)


if args.page:
    if args.page not in pages:
        fatal(f"{args.page} marks no route")
    own = [step for step in pages[args.page] if not args.only or step[0] in args.only]
    on_page = list(dict.fromkeys(name for name, _ in own))
    for name in on_page:
        if name in after and after[name] not in on_page:
            add_route(after[name])
    steps += own
    ran += on_page
    subject, kind = args.page, "page"
elif args.route in routes:
    add_route(args.route)
    subject, kind = args.route, "route"
else:
    fatal(f'neither the README nor doc/guide.md marks a route named "{args.route}"')

# The tools a route needs, and why it is skipped without them.
windows_archive = ["x86_64-w64-mingw32-g++-win32", "wine64", "wineserver", "wineboot"]
tools = {
    "fetch": ["git"], "fetch-unbuilt": ["git"], "fetch-missing-tag": ["git"],
    "packages-windows": ["x86_64-w64-mingw32-g++-win32"],
    "windows-archive": windows_archive, "windows-archive-unprepared": windows_archive,
    "windows-archive-left-running": ["wineserver", "wineboot"],
    "wine-fails-stopped": ["wineserver", "wineboot"], "wine-fails-left": ["wineserver", "wineboot"],
    "quick-start": ["pytest"], "python": ["pytest"], "wheel": ["python3", "pytest"],
    "npm": ["npm", "node", "x86_64-w64-mingw32-g++-win32"], "node": ["node"],
    "packages-aarch64": ["aarch64-linux-gnu-g++"],
    "release": ["x86_64-w64-mingw32-g++-win32", "sha256sum"],
    "go": ["go"], "rust": ["cargo"], "cpp": ["c++"], "java": ["java", "javac"],
    "maven": ["mvn", "java"], "csharp": ["mcs", "nunit-console", "pkg-config"], "ruby": ["ruby"],
    "bats": ["bats"], "meson": ["meson", "ninja"], "meson-sanitized": ["meson", "ninja"],
    "meson-skips": ["meson", "ninja"],
}
# The release cross-builds every processor of cmake/linux-processors.txt that
# runs under qemu-user, and the npm package those of them with an npm
# platform. The table's heading names its columns.
table = open(os.path.join(args.source, "cmake", "linux-processors.txt")).read().split("\n")
heading = [line for line in table if line.startswith("# name ")][0][1:].split()
for line in table:
    if line.strip() and not line.startswith("#"):
        row = dict(zip(heading, line.split()))
        if row["qemu"] != "-":
            tools["release"].append(row["triplet"] + "-g++")
            if row["npm"] != "-":
                tools["npm"].append(row["triplet"] + "-g++")
need = list(dict.fromkeys([tool for r in ran for tool in tools.get(r, [])] + (["python3"] if args.no_pytest else [])))
found = {}
for tool in need:
    found[tool] = shutil.which(tool) or shutil.which(tool, path="/usr/lib/wine")
    if not found[tool]:
        print(f'skip - the {kind} "{subject}" needs {tool}')
        sys.exit(0)

deadline = time.time() + args.seconds - 20
work = args.work
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "home"))
home = os.path.join(work, "home")

# The machine's own PATH, as a reader has it, whatever python3, node, go and
# cargo come first; or a python3 without pytest before them.
path = os.environ["PATH"]
if args.no_pytest:
    venv = os.path.join(work, "no-pytest")
    subprocess.run([found["python3"], "-m", "venv", venv], check=True)
    has_pytest = subprocess.run([f"{venv}/bin/python3", "-c", "import pytest"], capture_output=True).returncode
    expect("the exit status of importing pytest in a venv made without it", "1", str(has_pytest))
    path = f"{venv}/bin:{path}"
print(f"{kind} {subject} works in {work}, which a failure leaves in place", flush=True)

# The copy a new user has: the tree without its build folders, committed to a
# repository of its own for the routes that fetch it.
copy = os.path.join(work, "std-streams")
shutil.copytree(args.source, copy, symlinks=True, ignore=shutil.ignore_patterns(".git", "build"))
commit = "(no git here)"
if found.get("git"):
    git = [found["git"], "-C", copy, "-c", "user.name=routes", "-c", "user.email=routes@localhost"]
    for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "copy"]):
        subprocess.run(git + command, check=True)
    commit = subprocess.run(git + ["rev-parse", "HEAD"], check=True, capture_output=True, text=True).stdout.strip()

# The placeholders, filled in.
placeholders = {"<address>": copy, "<commit>": commit, "<std-streams>": copy}


def fill(text):
    for placeholder, value in placeholders.items():
        text = text.replace(placeholder, value)
    return text


# A user's shell: a home of its own, nothing of the test's environment that
# names the program, and offline (Go would otherwise download a toolchain).
# The toolchains rustup keeps in the real home stay the user's, so that its
# cargo still finds one.
env = {k: v for k, v in os.environ.items()
       if k not in ("STD_STREAMS", "STD_STREAMS_BENCH_QUICK", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES")}
env.update(HOME=home, PATH=path, GOPROXY="off", GOTOOLCHAIN="local", GOTELEMETRY="off", GOFLAGS="")
# A page pasted whole runs the benchmark's block in its quick mode: the route
# bench runs the whole benchmark by the same command, alone, and the page is
# there for its blocks in one shell, not for the benchmark's rounds.
if args.page:
    env["STD_STREAMS_BENCH_QUICK"] = "1"
if "RUSTUP_HOME" not in os.environ and os.path.exists(os.path.expanduser("~/.rustup")):
    env["RUSTUP_HOME"] = os.path.expanduser("~/.rustup")
# The python3 the route's shell finds is the one the reader's PATH gives
# first: the venv without pytest where that is asked for.
reader_python3 = "none"
if args.no_pytest:
    reader_python3 = f"{work}/no-pytest/bin/python3"
else:
    for folder in os.environ["PATH"].split(":"):
        if os.path.exists(f"{folder}/python3") and not os.path.isdir(f"{folder}/python3"):
            reader_python3 = f"{folder}/python3"
            break
route_python3 = subprocess.run(["sh", "-c", "command -v python3 || echo none"], env=env, capture_output=True,
                               text=True).stdout.strip()
expect(f"the python3 the {kind}'s shell finds first on its PATH", reader_python3, route_python3)


def stop_wine():
    """Stops the Wine server of the routes' prefix, if one runs, and Wine's own
    processes with it, so that a failed route leaves nothing behind; gives 0
    if there was one, else 1."""
    if not found.get("wineserver"):
        return 1
    return subprocess.run([found["wineserver"], "-k"], env=dict(os.environ, WINEPREFIX=f"{home}/.wine-tests"),
                          capture_output=True).returncode


def run_commands(what, where, commands):
    """Runs COMMANDS by sh -e in WHERE, within the time left; gives what they
    printed. Their process group goes with them at the time limit."""
    print(f"== {what}, in {where}:\n{commands}", flush=True)
    child = subprocess.Popen(["sh", "-e", "-x", "-c", commands], cwd=where, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        out, _ = child.communicate(timeout=max(1, deadline - time.time()))
        status = str(child.returncode)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        out, _ = child.communicate()
        status = "Process terminated due to timeout"
    out = out.decode(errors="replace")
    print(out, flush=True)
    if status != "0":
        # Whether the commands stopped the Wine server they started, on their
        # way out, as the guide's block does.
        left = stop_wine()
        if found.get("wineserver"):
            print("Wine's server after the failed commands: " + ("left running" if left == 0 else "none left"))
    expect(f"the exit status of {what}", "0", status)
    return out


# Writes the files of the users' projects, and runs the blocks: each by
# itself, or all in one shell, each after a line that names it so that its
# output can be told apart. Keeps what each route printed last.
script, output, commands, project, last, last_blocks = "", {}, {}, {}, {}, []
for name, n in steps:
    block, file = blocks[name][n]
    block = fill(block)
    if file:
        if not file.startswith("../"):
            fatal(f"route {name} puts the reader's {file} into std-streams' own tree: "
                  "a project of the reader's is a folder of its own (../<project>/...)")
        target = os.path.normpath(os.path.join(copy, file))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        open(target, "w", encoding="utf-8").write(block)
        project[name] = os.path.dirname(target)
        continue
    commands[name] = commands.get(name, "") + block
    if not args.page:
        output[name] = run_commands(f"route {name}'s commands", copy, block)
        continue
    last[name] = len(last_blocks) + 1
    last_blocks.append(name)
    script += f"echo '== block {last[name]}, route {name}'\n{block}"
if args.page:
    out = run_commands(f"the commands of {args.page}, pasted in order into one shell", copy, script)
    for name in ran:
        if name not in last:
            continue
        at = out.find(f"\n== block {last[name]}, route {name}\n")
        rest = out[at:] if at != -1 else ""
        end = rest.find(f"+ echo == block {last[name] + 1}, ")
        output[name] = rest if end == -1 else rest[:end]

# What each route must have done, beyond ending with status 0.
default = f"{copy}/build/default"
made = {
    "run": [f"{default}/std-streams"],
    "plain": [f"{copy}/build/std-streams"],
    "install": [f"{home}/.local/bin/std-streams", f"{home}/.local/share/man/man1/std-streams.1",
                f"{home}/.local/share/std-streams/std-streams-config.cmake"],
    "packages": [f"{default}/{args.archive_linux_x86_64}", f"{default}/{args.archive_linux_x86_64}.sha256"],
    "packages-windows": [f"{copy}/build/windows/{args.archive_windows_x86_64}",
                         f"{copy}/build/windows/{args.archive_windows_x86_64}.sha256"],
    "packages-aarch64": [
        f"{copy}/build/aarch64/{args.archive_linux_aarch64}",
        f"{copy}/build/aarch64/std_streams-{args.version}-py3-none-manylinux_2_17_aarch64.manylinux2014_aarch64"
        ".musllinux_1_1_aarch64.whl"],
    "bench": [f"{copy}/build/dev/bench-results.md"],
    # One test ran and passed, and nothing came after Meson's summary: Meson
    # says "Ok: 0" when none passed, and ends 0 when none ran.
    "meson": [f"{work}/my-meson-tests/build/subprojects/std-streams/std_streams"],
}
if os.path.exists("/usr/bin/dpkg-deb"):
    made["packages"] += [f"{default}/{args.deb_prefix}amd64.deb", f"{default}/{args.deb_prefix}amd64.deb.sha256"]
    made["packages-aarch64"] += [f"{copy}/build/aarch64/{args.deb_prefix}arm64.deb"]
tail = {
    "run": r"\nstd::cout\nstd::cerr\n\Z", "plain": r"\nstd::cout\nstd::cerr\n\Z",
    "quick-start": r"[0-9]+ passed", "python": r"[0-9]+ passed", "wheel": r"[0-9]+ passed",
    "npm": r"\n# fail 0\n", "node": r"\n# fail 0\n", "go": r"\nok ", "rust": r"test result: ok",
    "cpp": r"100% tests passed, 0 tests failed out of 3",
    "java": r"\[ +3 tests successful +\]\n\[ +0 tests failed +\]",
    "maven": r"Tests run: 3, Failures: 0, Errors: 0, Skipped: 0\n(.|\n)*BUILD SUCCESS",
    "csharp": r"\nTests run: 3, Errors: 0, Failures: 0, ",
    "ruby": r"\n3 runs, [0-9]+ assertions, 0 failures, 0 errors", "bats": r"\nok 1 [^\n]*\nok 2 [^\n]*\nok 3 ",
    "meson": r"\n1/1 [^\n]* OK +[0-9.]+s\n\nOk: +1 *\nExpected Fail: +0 *\nFail: +0 *\nUnexpected Pass: +0 *"
             r"\nSkipped: +0 *\nTimeout: +0 *\n\nFull log written to [^\n]*\n\Z",
}
# The kept broken routes are held as the routes they break.
for broken in ("run-middle-fails", "run-leaves-no-file", "run-wrong-last-line"):
    made[broken], tail[broken] = made["run"], tail["run"]
for broken in ("meson-skips", "meson-not-made", "meson-summary-not-last"):
    made[broken], tail[broken] = made["meson"], tail["meson"]
for route in ("find-package", "cmake-example", "fetch", "subdirectory", "windows-archive", "fetch-from-top",
              "fetch-no-tests-error"):
    tail[route] = "100% tests passed, 0 tests failed"
# The whole benchmark in the route bench, its quick mode in a page.
bench_mode = "its quick mode" if args.page else "the whole benchmark"
for route in ran:
    for file in made.get(route, []):
        if not os.path.exists(file):
            fatal(f"route {route} left no {file}")
    if route == "bench":
        results = open(made["bench"][0], encoding="utf-8").read()
        ran_mode = "its quick mode" if re.search(r" \(quick mode\)\.\n", results) else "the whole benchmark"
        expect(f"what the {kind} {subject} ran of the benchmark", bench_mode, ran_mode)
    if route in tail and not re.search(tail[route], output.get(route, "")):
        expect(f"what route {route}'s last commands printed", f"a match for {tail[route]}", output.get(route, ""))
    # A ctest that finds no tests exits 0: the route's passed only by its
    # output above, a reader's would pass on nothing.
    for ctest in re.findall(r"(?:^|[^a-z-])ctest [^\n]*", commands.get(route, "")):
        if not re.search(r" --no-tests=error(?:[^a-z-]|\Z)", ctest):
            expect(f"the options of a ctest that route {route} runs", "--no-tests=error among them", ctest)
    # The release's folder holds exactly what it must, and pip picks from it.
    if route == "release":
        folder = subprocess.run(
            [args.cmake, "-D", "CHECK=folder", "-D", f"FOLDER={copy}/build/release/std-streams-{args.version}", "-D",
             f"WORK_DIR={work}/release-folder", "-D", "PYTHON=/usr/bin/python3", "-P",
             os.path.join(args.source, "tests", "release", "release-folder.cmake")],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(folder.stdout)
        expect("the check of the release's folder", "0", str(folder.returncode))
    # Built inside a user's project, std-streams installs nothing of its own.
    if route in ("fetch", "subdirectory"):
        installed = f"{work}/installed"
        shutil.rmtree(installed, ignore_errors=True)
        subprocess.run([args.cmake, "--install", f"{project[route]}/build", "--prefix", installed], check=True,
                       stdout=subprocess.DEVNULL)
        files = sorted(os.path.relpath(os.path.join(d, f), installed)
                       for d, _, fs in os.walk(installed) for f in fs)
        expect("what the user's project installs of std-streams", "", ";".join(files))
# Wine's server and its own processes end with the route, as it says.
expect("a Wine server left running after the route (1: none)", "1", str(stop_wine()))
# Passed: the copy, its builds and its Wine prefix go.
shutil.rmtree(work)
print(f"ok   - {kind} {subject}")
