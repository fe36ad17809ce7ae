#!/usr/bin/python3
"""Measures whole `telva-cli` processes against the programs that do the same work, on
generated trees, and writes every run's figures to a JSON file that bench/table.py prints.

Each row runs its commands in turn (ours, then the peer, then the other way round), after one
untimed run of each that warms the page cache; every row therefore measures a warm cache.
Times are wall-clock seconds of the whole process; the peak memory comes from /usr/bin/time, on the
warm-up run.

Trees are generated once into the cache folder and reused while GENERATOR_VERSION, the tree's
own generator version and the fixture bytes are unchanged (a folder's name carries all three);
an older folder is removed. Every row first checks, on its warm-up run, that our side did the
peer's work (every file listed, every archive member expanded, every program recognised, a
manifest sha256sum accepts); a row that did not is never met."""
import argparse
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

# Raise whenever the generators make different files: every cached tree is made again. A
# generator's own version in GENERATORS remakes only its tree.
GENERATOR_VERSION = 1

# PE fixtures of the tests that carry version information.
PE_FIXTURES = ("basic32.exe", "basic64.dll", "langs_english.dll", "langs_first.dll", "long_values.dll",
               "two_tables.dll", "blank_product_version.dll")
KINDS = (".txt", ".jpg", ".mp3", ".avi", ".htm", ".dat", ".doc", ".wav", ".bmp", ".ini", ".pdf", ".png")
WORDS = ("disc", "master", "replica", "volume", "track", "sector", "archive", "setup", "install", "readme",
         "licence", "program", "folder", "catalogue", "client", "audit", "report", "image", "video", "sound")
CLIENT_ID = "7"
APPLICATIONS = 25000  # two components each: 50,000 components
AUDITED = 10000  # executables on the audit disc, every one named after a component
MIB = 1024 * 1024


class Failed(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Generated trees


class Content:
    """Deterministic file bytes: random (incompressible) or text-like (compressible)."""

    def __init__(self, seed):
        self.rand = random.Random(seed)
        self.noise = self.rand.randbytes(4 * MIB)
        words = [self.rand.choice(WORDS) for _ in range(400000)]
        self.text = " ".join(words).encode("ascii")

    def random(self, size):
        if size <= len(self.noise):
            start = self.rand.randrange(0, len(self.noise) - size + 1)
            return self.noise[start:start + size]
        # Pieces from anywhere in the noise: no two large files alike.
        piece = 64 * 1024
        starts = [self.rand.randrange(0, len(self.noise) - piece) for _ in range(size // piece + 1)]
        return b"".join(self.noise[start:start + piece] for start in starts)[:size]

    def words(self, size):
        start = self.rand.randrange(0, len(self.text) - size)
        return self.text[start:start + size]


def pe_bytes(fixtures):
    return [(name, Path(fixtures, name).read_bytes()) for name in PE_FIXTURES]


def cache_key(name, fixtures):
    digest = hashlib.sha256()
    for fixture, data in pe_bytes(fixtures):
        digest.update(fixture.encode() + data)
    return f"v{GENERATOR_VERSION}.{GENERATORS[name][0]}-{digest.hexdigest()[:8]}"


def relative_name(index, files_per_folder, extension):
    """About 55 characters, so that a path under the cache folder is about 100 long."""
    folder = index // files_per_folder
    return (f"Documentation {folder // 10:04d}/Section {folder % 10:02d}/"
            f"{WORDS[index % len(WORDS)]} file {index:07d}{extension}")


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def make_files(root, count, exe_every, content, programs, exe_pad=(64 * 1024, 256 * 1024), names=None):
    """count non-empty files, 20 a folder; every exe_every-th one a real PE program (a fixture
    with an overlay that makes it a program's size) named .EXE."""
    for index in range(count):
        if exe_every and index % exe_every == exe_every - 1:
            name, data = programs[index % len(programs)]
            pad = content.rand.randrange(*exe_pad) if exe_pad else 0
            relative = names(index) if names else relative_name(index, 20, ".EXE")
            write(root / relative, data + content.random(pad))
        else:
            extension = KINDS[index % len(KINDS)]
            size = content.rand.randrange(64, 4096)
            data = content.words(size) if extension in (".txt", ".htm", ".ini") else content.random(size)
            write(root / relative_name(index, 20, extension), data)


def small_members(folder, count, content):
    for index in range(count):
        extension = KINDS[index % len(KINDS)]
        size = content.rand.randrange(64, 4096)
        write(folder / f"dir{index // 500:02d}" / f"member {index:05d}{extension}", content.words(size))


def zip_folder(archive, folder):
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as out:
        for path in sorted(p for p in folder.rglob("*") if p.is_file()):
            out.write(path, path.relative_to(folder).as_posix())


def large_member(path, size, content):
    """Half random, half text: a member that compresses a little, as program data does."""
    path.parent.mkdir(parents=True, exist_ok=True)
    with path.open("wb") as out:
        written = 0
        while written < size:
            block = content.random(MIB // 2) + content.words(MIB // 2)
            out.write(block[:size - written])
            written += len(block)


def self_extractor(target, folder, programs):
    """A PE program followed by a ZIP whose offsets `zip -A` adjusts, as the tests make one."""
    with tempfile.TemporaryDirectory(dir=target.parent) as work:
        archive = Path(work, "setup.zip")
        zip_folder(archive, folder)
        target.write_bytes(programs[0][1] + archive.read_bytes())
    run_tool(["zip", "-q", "-A", str(target)])


def run_tool(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        raise Failed(f"{command[0]} failed: {done.stderr.decode(errors='replace')[-400:]}")


def seven_zip(archive, folder):
    run_tool(["7z", "a", "-bd", "-t7z", str(archive), "."], cwd=folder)


def cabinet(archive, folder):
    names = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())
    run_tool(["gcab", "-c", "-z", str(archive), *names], cwd=folder)


def gen_walk(root, count, exe_every, fixtures):
    make_files(root, count, exe_every, Content(count + exe_every), pe_bytes(fixtures))


def gen_archive(root, kind, fixtures):
    content = Content({"small": 10, "large": 11, "sfx": 12, "7z": 13, "cab": 14}[kind])
    with tempfile.TemporaryDirectory(dir=root.parent) as work:
        members = Path(work, "members")
        if kind == "large":
            for index in range(4):
                large_member(members / f"Video {index}" / f"feature part {index}.vob", 256 * MIB, content)
        elif kind == "sfx":
            small_members(members, 5000, content)
            for index in range(2):
                large_member(members / "data" / f"payload {index}.bin", 64 * MIB, content)
        else:
            small_members(members, 20000, content)
        disc = root / "Installation Files" / "Packages"
        disc.mkdir(parents=True)
        if kind in ("small", "large"):
            zip_folder(disc / "ARCHIVE.ZIP", members)
        elif kind == "sfx":
            self_extractor(disc / "SETUP.EXE", members, pe_bytes(fixtures))
        elif kind == "7z":
            seven_zip(disc / "ARCHIVE.7Z", members)
        elif kind == "cab":
            cabinet(disc / "DATA1.CAB", members)


def gen_versioninfo(root, fixtures):
    programs = pe_bytes(fixtures)
    for index in range(1000):
        write(root / f"program {index:04d}.exe", programs[index % len(programs)][1])


def gen_hash(root, _fixtures):
    content = Content(2)
    for index in range(200):
        write(root / f"Video {index // 20:02d}" / f"feature part {index:03d}.vob", content.random(10 * MIB))


def gen_master(root, fixtures):
    """A 2 GB master: small files with 4% programs, large media, and every kind of archive."""
    content = Content(3)
    programs = pe_bytes(fixtures)
    make_files(root / "Files", 10000, 25, content, programs)
    for index in range(160):
        write(root / "Media" / f"Video {index // 25:02d}" / f"feature part {index:03d}.vob", content.random(10 * MIB))
    with tempfile.TemporaryDirectory(dir=root.parent) as work:
        members = Path(work, "members")
        small_members(members, 2000, content)
        for index in range(4):
            large_member(members / "Video" / f"clip {index}.vob", 64 * MIB, content)
        (root / "Setup").mkdir(parents=True)
        zip_folder(root / "Setup" / "DATA.ZIP", members)
        small = Path(work, "small")
        small_members(small, 2000, content)
        seven_zip(root / "Setup" / "EXTRAS.7Z", small)
        cabinet(root / "Setup" / "DATA1.CAB", small)
        large_member(small / "payload.bin", 64 * MIB, content)
        self_extractor(root / "Setup" / "SETUP.EXE", small, programs)


def audit_name(index):
    app = 1 + index % APPLICATIONS
    part = "A" if index < APPLICATIONS else "B"
    return f"Program Files {index // 200:03d}/Application Folder {index // 20 % 10:02d}/PROG{app}_{part}.EXE"


def gen_audit(root, fixtures):
    """10,000 real programs named after components (every one recognised) among 10,000 other files."""
    make_files(root, 2 * AUDITED, 2, Content(4), pe_bytes(fixtures), exe_pad=(16 * 1024, 64 * 1024),
               names=lambda index: audit_name(index // 2))


# name: (the generator's own version, generator)
GENERATORS = {
    "walk-100k": (1, lambda root, fx: gen_walk(root, 100000, 0, fx)),
    "walk-100k-exe": (1, lambda root, fx: gen_walk(root, 100000, 25, fx)),
    "walk-1m": (1, lambda root, fx: gen_walk(root, 1000000, 0, fx)),
    "walk-1m-exe": (1, lambda root, fx: gen_walk(root, 1000000, 25, fx)),
    "zip-small": (1, lambda root, fx: gen_archive(root, "small", fx)),
    "zip-large": (1, lambda root, fx: gen_archive(root, "large", fx)),
    "sfx": (1, lambda root, fx: gen_archive(root, "sfx", fx)),
    "7z-small": (1, lambda root, fx: gen_archive(root, "7z", fx)),
    "cab-small": (1, lambda root, fx: gen_archive(root, "cab", fx)),
    "versioninfo": (1, gen_versioninfo),
    "hash-2g": (2, gen_hash),
    "master-2g": (3, gen_master),
    "audit": (1, gen_audit),
}


def tree(settings, name):
    """The generated tree, made now when the cache holds no complete one of this version."""
    key = cache_key(name, settings.fixtures)
    # Absolute: the archivers run in the folders they pack.
    root = Path(settings.cache, f"{name}-{key}").resolve()
    if (root / ".complete").exists():
        return root / "disc"
    for old in Path(settings.cache).glob(f"{name}-v*"):
        shutil.rmtree(old, ignore_errors=True)
    root.mkdir(parents=True)
    print(f"  generating {name} ...", file=sys.stderr, flush=True)
    started = time.monotonic()
    disc = root / "disc"
    disc.mkdir()
    GENERATORS[name][1](disc, settings.fixtures)
    (root / ".complete").write_text(f"{time.monotonic() - started:.0f} s\n")
    return disc


# ---------------------------------------------------------------------------------------------
# Databases


def psql_admin(settings, database, sql):
    runas = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
    command = runas + ["psql", "-h", settings.pg_socket, "-p", settings.pg_port, "-U", "postgres", "-q",
                       "-v", "ON_ERROR_STOP=1", "-d", database, "-f", "-"]
    done = subprocess.run(command, input=sql.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          check=False)
    if done.returncode != 0:
        raise Failed("psql: " + done.stderr.decode(errors="replace")[-400:])


def seed_sql(engine):
    true = "TRUE" if engine == "PostgreSQL" else "1"
    false = "FALSE" if engine == "PostgreSQL" else "0"
    lines = [f"INSERT INTO TELVA_CLIENTS (CLIENT_ID, CLIENT_NAME) VALUES ({CLIENT_ID}, 'Bench Client');"]
    for first in range(1, APPLICATIONS + 1, 500):
        values = ", ".join(f"({app}, 'Application {app:05d}', {true if app % 2 == 0 else false})"
                           for app in range(first, min(first + 500, APPLICATIONS + 1)))
        lines.append(f"INSERT INTO TELVA_APPS (APP_ID, APP_NAME, APP_REQUIRES_LICENSE) VALUES {values};")
    for part in ("A", "B"):
        lines.append("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) SELECT APP_ID, "
                     f"'PROG' || CAST(APP_ID AS TEXT) || '_{part}.EXE' FROM TELVA_APPS ORDER BY APP_ID;")
    lines.append(f"INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) SELECT '{CLIENT_ID}', APP_ID "
                 "FROM TELVA_APPS WHERE APP_ID % 5 = 0;")
    return "\n".join(lines) + "\n"


def audit_statements(engine, disc):
    """What the audit sends for this disc: the client's look-up, then in one transaction the
    catalogue and licence reads, the result rows 150 a statement, the read-back and the delete."""
    def quoted(text):
        return "'" + text.replace("'", "''") + "'"
    true = "TRUE" if engine == "PostgreSQL" else "1"
    false = "FALSE" if engine == "PostgreSQL" else "0"
    run = "bench-peer-run"
    catalogue = ("SELECT TELVA_APPS.APP_ID, TELVA_APP_COMPONENTS.EXE_NAME, TELVA_APPS.APP_NAME, "
                 "TELVA_APPS.APP_REQUIRES_LICENSE FROM TELVA_APP_COMPONENTS INNER JOIN TELVA_APPS "
                 "ON TELVA_APP_COMPONENTS.EXE_APP = TELVA_APPS.APP_ID {}"
                 "ORDER BY TELVA_APPS.APP_ID, TELVA_APP_COMPONENTS.EXE_ID;")
    # On PostgreSQL the audit reads the catalogue in two halves (on two connections at once); the
    # peer reads both, one after the other.
    halves = ["WHERE MOD(TELVA_APPS.APP_ID, 2) = 0 ", "WHERE MOD(TELVA_APPS.APP_ID, 2) <> 0 "]
    lines = ["SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_NAME;",
             "BEGIN;",
             *[catalogue.format(half) for half in (halves if engine == "PostgreSQL" else [""])],
             f"SELECT LICENSE_APP FROM TELVA_LICENSES WHERE LICENSE_CLIENT = '{CLIENT_ID}';"]
    rows = []
    for index in range(AUDITED):
        name = audit_name(index)
        app = 1 + index % APPLICATIONS
        rows.append(f"({quoted(f'Application {app:05d}')}, {quoted(str(disc / name))}, "
                    f"{quoted(name.rsplit('/', 1)[1])}, {true if app % 5 == 0 else false}, '{run}', {index})")
    # A row a line: isql cuts lines longer than its buffer (the statement ends at the ";").
    for first in range(0, len(rows), 150):
        lines.append("INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, APP_LICENSED, RESULT_RUN, "
                     "RESULT_SEQ) VALUES\n" + ",\n".join(rows[first:first + 150]) + ";")
    lines.append("SELECT RESULT_SEQ FROM TELVA_APP_RESULTS "
                 f"WHERE RESULT_RUN = '{run}' ORDER BY APP_NAME, RESULT_SEQ;")
    lines.append(f"DELETE FROM TELVA_APP_RESULTS WHERE RESULT_RUN = '{run}';")
    lines.append("COMMIT;")
    return "\n".join(lines) + "\n"


class Database:
    """A TELVA data source in a private odbc.ini, with the tables made by `telva-cli db init`
    and a catalogue of 50,000 components."""

    def __init__(self, settings, engine, folder):
        self.engine = engine
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        ini = folder / "odbc.ini"
        self.env = {"ODBCINI": str(ini), "TELVA_HOME": str(folder / "home")}
        if engine == "SQLite":
            self.file = folder / "telva.db"
            self.file.write_bytes(b"")
            ini.write_text(f"[TELVA]\nDriver=SQLite3\nDatabase={self.file}\nNoCreat=1\n")
        else:
            if not settings.pg_port:
                raise Failed("no PostgreSQL server (bench/run starts one)")
            self.name = f"telva_bench_{os.getpid()}"
            psql_admin(settings, "postgres", f'DROP DATABASE IF EXISTS {self.name};\n'
                                             f'CREATE DATABASE {self.name} OWNER telva;\n')
            ini.write_text(f"[TELVA]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={settings.pg_port}\n"
                           f"Database={self.name}\nUsername=telva\n")
            self.env["TELVA_DB_PASSWORD"] = settings.pg_password
            self.settings = settings
        done = subprocess.run([settings.cli, "db", "init"], env=environment(self.env), capture_output=True,
                              check=False)
        if done.returncode != 0:
            raise Failed("telva-cli db init: " + (done.stdout + done.stderr).decode(errors="replace")[-400:])
        self.execute(seed_sql(engine))

    def execute(self, sql):
        if self.engine == "SQLite":
            done = subprocess.run(["sqlite3", "-bail", str(self.file)], input=sql.encode(), capture_output=True,
                                  check=False)
            if done.returncode != 0:
                raise Failed("sqlite3: " + done.stderr.decode(errors="replace")[-400:])
        else:
            psql_admin(self.settings, self.name, sql)

    def statements_command(self, script):
        """The peer: the same statements through the engine's own client, output to /dev/null."""
        if self.engine == "SQLite":
            # -n: statements end at ";" and may span lines; -d: plain delimited rows.
            return Command("isql", ["sh", "-c", f'exec isql -b -n -d"|" TELVA < "{script}"'], env=self.env)
        return Command("psql", ["psql", "-h", "127.0.0.1", "-p", self.settings.pg_port, "-U", "telva", "-d",
                                self.name, "-q", "-A", "-v", "ON_ERROR_STOP=1", "-f", str(script)],
                       env={"PGPASSWORD": self.settings.pg_password})


# ---------------------------------------------------------------------------------------------
# Measuring


def environment(extra):
    env = dict(os.environ)
    env.update(extra)
    return env


class Command:
    def __init__(self, label, argv, env=None, before=None, check=None):
        self.label = label
        self.argv = [str(part) for part in argv]
        self.env = environment(env or {})
        self.before = before  # untimed, before every run
        # Given the output of the warm-up run, says what the command failed to do (or None):
        # a row where our side skips the peer's work would otherwise look fast.
        self.check = check
        self.problem = None
        self.seconds = []
        self.peak_kib = []

    def run(self, scratch, timed=True):
        """The untimed warm-up run reads the peak memory under /usr/bin/time; the timed runs start
        the command as this process's own child, as a shell starts it. Here a process in between
        slows a program of many threads by up to a third and a single-threaded one not at all,
        so timing through /usr/bin/time would judge the two sides unevenly. (wait4 on a direct
        child cannot give the peak: a child made by this process starts with its memory.)"""
        if self.before:
            self.before()
        memory = scratch / "time.out"
        checked = not timed and self.check is not None
        wrapper = [] if timed else ["/usr/bin/time", "-f", "%M", "-o", str(memory)]
        started = time.perf_counter()
        with (scratch / "stderr").open("wb") as errors, (scratch / "stdout").open("wb") as output:
            done = subprocess.run([*wrapper, *self.argv], stdout=output if checked else subprocess.DEVNULL,
                                  stderr=errors, env=self.env, check=False)
        elapsed = time.perf_counter() - started
        if done.returncode != 0:
            text = (scratch / "stderr").read_text(errors="replace")[-600:]
            raise Failed(f"{self.label} exited with {done.returncode}: {text}")
        if checked:
            self.problem = self.check((scratch / "stdout").read_bytes())
        if timed:
            self.seconds.append(elapsed)
        else:
            self.peak_kib.append(int(memory.read_text().split()[-1]))

    def figures(self):
        return {"label": self.label, "argv": self.argv, "seconds": self.seconds, "peak_kib": self.peak_kib,
                "problem": self.problem}


def measure(commands, runs, scratch):
    """One warm-up of each, then `runs` rounds; each round runs every command once, the order
    turned round every other round so that neither side always follows the other."""
    for command in commands:
        command.run(scratch, timed=False)
    for round_number in range(runs):
        order = commands if round_number % 2 == 0 else list(reversed(commands))
        for command in order:
            command.run(scratch)


def scanned_at_least(expected):
    """A check: the scan's JSON lists at least `expected` files."""
    def check(output):
        scanned = json.loads(output)["files_scanned"]
        return None if scanned >= expected else f"it listed {scanned} files where {expected} are to be listed"
    return check


def recognised(expected):
    """A check: the audit's JSON holds `expected` recognised programs."""
    def check(output):
        result = json.loads(output)
        found = sum(len(group["executables"]) for key in ("licensed", "unlicensed") for group in result.get(key, []))
        return None if found == expected else f"it recognised {found} programs, not {expected}"
    return check


def manifest_problem(manifest, disc):
    """A check: sha256sum -c accepts the manifest, which names every file of the disc."""
    lines = len(manifest.read_text().splitlines())
    files = sum(1 for p in disc.rglob("*") if p.is_file())
    if lines != files:
        return f"its manifest names {lines} files of {files}"
    done = subprocess.run(["sha256sum", "-c", "--quiet", str(manifest)], cwd=disc, capture_output=True, check=False)
    return None if done.returncode == 0 else "sha256sum -c rejects its manifest"


def member_count(archive):
    done = subprocess.run(["bsdtar", "-tf", str(archive)], capture_output=True, check=True)
    return sum(1 for line in done.stdout.splitlines() if line and not line.endswith(b"/"))


def emptied(*folders):
    def clear():
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
            Path(folder).mkdir(parents=True)
    return clear


# ---------------------------------------------------------------------------------------------
# Rows


class Bench:
    def __init__(self, settings):
        self.settings = settings
        self.rows = []
        self.scratch = Path(tempfile.mkdtemp(prefix="telva-bench.", dir=settings.work))

    def home(self, name):
        folder = self.scratch / name
        folder.mkdir(exist_ok=True)
        return folder

    def cli(self, label, arguments, home, env=None, keep_extract=False, check=None):
        """`telva-cli ARGS`; with keep_extract the expanded members are removed before each run,
        untimed, as a peer's output folder is (the program would otherwise delete them itself)."""
        extra = {"TELVA_HOME": str(home)}
        extra.update(env or {})
        before = emptied(home / "extract") if keep_extract else None
        argv = [self.settings.cli, *arguments, "--quiet"] + (["--keep-extract"] if keep_extract else [])
        return Command(label, argv, env=extra, before=before, check=check)

    def add(self, row_id, what, kind, goal, ours, peer=None, base=None, runs=7, note=""):
        # The machine's load over the last minute: a shared machine's other work slows both sides.
        self.rows.append({"id": row_id, "what": what, "kind": kind, "goal": goal, "runs": runs, "cache": "warm",
                          "load": round(os.getloadavg()[0], 1), "note": note, "ours": ours.figures(),
                          "peer": peer.figures() if peer else None, "base": base.figures() if base else None})

    def group(self, row_id, build):
        """Runs one group of rows when the filter selects it; a failure fails the group's rows only."""
        wanted = self.settings.filter
        if wanted and wanted not in row_id:
            return
        print(f"running {row_id} ...", file=sys.stderr, flush=True)
        started = time.monotonic()
        try:
            build()
        except Failed as failure:
            print(f"  {row_id} failed: {failure}", file=sys.stderr)
            self.rows.append({"id": row_id, "what": row_id, "failed": str(failure)})
        print(f"  {row_id}: {time.monotonic() - started:.0f} s", file=sys.stderr, flush=True)

    # -- the walk ------------------------------------------------------------------------------

    def walk(self, name, count_text, runs, exe):
        disc = tree(self.settings, name)
        home = self.home(name)
        count = int(count_text.replace(",", ""))
        ours = self.cli("telva-cli scan --json", ["scan", "--drive", disc, "--json"], home,
                        check=scanned_at_least(count))
        sized = Command("find -printf", ["find", disc, "-type", "f", "-printf", "%s %p\\n"])
        plain = Command("find -type f", ["find", disc, "-type", "f"])
        probe = exe and count == 100000
        commands = [ours, sized] + ([plain] if probe else [])
        measure(commands, runs, self.scratch)
        programs = ", 4% .EXE" if exe else ""
        self.add(f"{name}", f"scan --json, {count_text} files{programs} vs find -printf '%s %p\\n'", "ratio",
                 1.3 if exe else 1.2, ours, sized, runs=runs)
        if probe:
            self.add(f"{name}-probe", f"content probe: scan --json, {count_text} files{programs} vs find -type f",
                     "ratio", 1.5, ours, plain, runs=runs)
        if count == 1000000:
            self.add(f"{name}-memory", f"peak memory of scan --json, {count_text} files (MB)", "memory",
                     250, ours, sized, runs=runs)

    # -- expansion -----------------------------------------------------------------------------

    def expand(self, name, what, goal, runs):
        disc = tree(self.settings, name)
        archive = next(p for p in disc.rglob("*") if p.is_file())
        home = self.home(name)
        out = self.scratch / f"{name}-bsdtar"
        # The archive and every member it holds.
        ours = self.cli("telva-cli scan --json", ["scan", "--drive", disc, "--json"], home, keep_extract=True,
                        check=scanned_at_least(1 + member_count(archive)))
        peer = Command("bsdtar -xf", ["bsdtar", "-xf", archive, "-C", out], before=emptied(out))
        measure([ours, peer], runs, self.scratch)
        self.add(name, f"expansion: {what} vs bsdtar -xf", "ratio", goal, ours, peer, runs=runs,
                 note="expanded files removed between runs, untimed, on both sides")
        emptied(home / "extract", out)()

    # -- version information -------------------------------------------------------------------

    def versioninfo(self):
        disc = tree(self.settings, "versioninfo")
        files = sorted(str(p) for p in disc.iterdir())
        ours = Command("telva-cli version-info", [self.settings.cli, "version-info", *files],
                       env={"TELVA_HOME": str(self.home("versioninfo"))})
        fields = ["-LanguageCode", "-CharacterSet", "-CompanyName", "-FileDescription", "-FileVersion",
                  "-InternalName", "-LegalCopyright", "-OriginalFileName", "-ProductName", "-ProductVersion"]
        exiftool = Command("exiftool -j", ["exiftool", "-j", "-q", *fields, "--", *files])
        pefile = Command("pefile script", ["/usr/bin/python3", Path(__file__).parent / "peers" /
                                           "pefile-versioninfo.py", *files])
        measure([ours, exiftool, pefile], 7, self.scratch)
        self.add("versioninfo", "version information of 1,000 PE files vs exiftool -j (same fields)", "speedup",
                 100, ours, exiftool)
        self.add("versioninfo-pefile", "version information of 1,000 PE files vs a python3-pefile script",
                 "speedup", None, ours, pefile)

    # -- hashes ----------------------------------------------------------------------------------

    def hashing(self):
        disc = tree(self.settings, "hash-2g")
        home = self.home("hash")
        manifest = home / "hash.sha256"
        ours = self.cli("telva-cli scan --manifest", ["scan", "--drive", disc, "--json", "--manifest", manifest],
                        home, check=lambda _output: manifest_problem(manifest, disc))
        peer = Command("sha256sum", ["sh", "-c", 'find "$1" -type f -exec sha256sum {} + >/dev/null', "sh", disc])
        # sha256sum hashes one file after another; the same on every processor as well.
        parallel = Command("sha256sum on every processor", [
            "sh", "-c", f'find "$1" -type f -print0 | xargs -0 -n 10 -P {os.cpu_count()} sha256sum >/dev/null',
            "sh", disc])
        measure([ours, peer, parallel], 5, self.scratch)
        self.add("hash-2g", "SHA-256 of 2 GB in 200 files: scan --manifest vs find -exec sha256sum", "ratio",
                 1.05, ours, peer, runs=5)
        self.add("hash-2g-parallel", "SHA-256 of 2 GB in 200 files: scan --manifest vs sha256sum, 10 files each, "
                 "one process a processor (xargs -P)", "ratio", None, ours, parallel, runs=5)

    def master(self):
        disc = tree(self.settings, "master-2g")
        database = Database(self.settings, "SQLite", self.home("master-db"))
        home = Path(database.env["TELVA_HOME"])
        ours = self.cli("telva-cli scan --client-id --manifest",
                        ["scan", "--drive", disc, "--client-id", CLIENT_ID, "--json", "--manifest",
                         home / "master.sha256"], home, env=database.env, keep_extract=True)
        peer = Command("cat", ["sh", "-c", 'find "$1" -type f -exec cat {} + >/dev/null', "sh", disc])
        archives = [p for p in (disc / "Setup").iterdir()]
        files = sum(1 for p in disc.rglob("*") if p.is_file())
        ours.check = scanned_at_least(files + sum(member_count(p) for p in archives))
        measure([ours, peer], 3, self.scratch)
        self.add("master-2g", "whole scan of a 2 GB master (walk, expansion, version information, hashes, "
                 "audit on SQLite) vs cat of its files to /dev/null", "ratio", 1.3, ours, peer, runs=3,
                 note="expanded files removed between runs, untimed")
        emptied(home / "extract")()

    # -- the audit -------------------------------------------------------------------------------

    def audit(self, engine):
        disc = tree(self.settings, "audit")
        database = Database(self.settings, engine, self.home(f"audit-{engine}"))
        home = Path(database.env["TELVA_HOME"])
        script = self.scratch / f"audit-{engine}.sql"
        script.write_text(audit_statements(engine, disc))
        audit = self.cli("telva-cli scan --client-id --json",
                         ["scan", "--drive", disc, "--client-id", CLIENT_ID, "--json"], home, env=database.env,
                         check=recognised(AUDITED))
        scan = self.cli("telva-cli scan --json", ["scan", "--drive", disc, "--json"], home, env=database.env)
        statements = database.statements_command(script)
        measure([audit, scan, statements], 7, self.scratch)
        lower = engine.lower()
        self.add(f"audit-{lower}", f"whole audit, 10,000 programs vs 50,000 components, {engine}: scan --client-id "
                 "vs the same scan without a client", "ratio", 1.3, audit, scan)
        self.add(f"audit-{lower}-statements", f"the audit's database work on {engine} (scan --client-id minus the "
                 f"scan without) vs the same statements through {statements.label} into /dev/null", "delta", 2.0,
                 audit, statements, base=scan,
                 note="catalogue and licence reads, 10,000 result rows, read-back and delete in one transaction")

    # -- the report ------------------------------------------------------------------------------

    def report(self):
        disc = tree(self.settings, "walk-100k-exe")
        database = Database(self.settings, "SQLite", self.home("report-db"))
        home = Path(database.env["TELVA_HOME"])
        common = ["scan", "--drive", disc, "--client-id", CLIENT_ID, "--catalogue", "BENCH", "--json"]
        report = self.cli("telva-cli scan --report html --content all",
                          common + ["--report", "html", "--content", "all"], home, env=database.env)
        scan = self.cli("telva-cli scan, no report", common, home, env=database.env)
        written = home / "reports" / "BENCH.html"
        report.run(self.scratch, timed=False)
        copy = self.scratch / "report-copy.html"
        implied = Command("scan --manifest + find -printf + cat", [
            "sh", "-c", '"$@" >/dev/null && find "$D" -type f -printf "%s %p\\n" >/dev/null && cat "$R" >"$C"', "sh",
            *scan.argv, "--manifest", home / "implied.sha256"],
            env=dict(database.env, TELVA_HOME=str(home), D=str(disc), R=str(written), C=str(copy)))
        measure([report, scan, implied], 7, self.scratch)
        self.add("report-html", "report html --content all, 100,000 files (4% .EXE) vs the same scan without a "
                 "report", "ratio", 1.2, report, scan,
                 note=f"the report is {written.stat().st_size / 1e6:.1f} MB and has its manifest written beside it")
        self.add("report-html-implied", "report html --content all, 100,000 files vs the scan without a report, "
                 "its manifest, stat of the same files and writing the same bytes", "ratio", None, report, implied)

    def all(self):
        self.group("walk-100k", lambda: self.walk("walk-100k", "100,000", 7, exe=False))
        self.group("walk-100k-exe", lambda: self.walk("walk-100k-exe", "100,000", 7, exe=True))
        self.group("walk-1m", lambda: self.walk("walk-1m", "1,000,000", 3, exe=False))
        self.group("walk-1m-exe", lambda: self.walk("walk-1m-exe", "1,000,000", 3, exe=True))
        self.group("expand-zip-small", lambda: self.expand("zip-small", "ZIP of 20,000 small files", 1.05, 7))
        self.group("expand-zip-large", lambda: self.expand("zip-large", "ZIP of four 256 MiB members", 1.05, 3))
        self.group("expand-sfx", lambda: self.expand("sfx", "self-extracting program (ZIP of 5,000 small files "
                                                     "and two 64 MiB members)", 1.05, 5))
        self.group("expand-7z", lambda: self.expand("7z-small", "7-Zip of 20,000 small files", 1.1, 7))
        self.group("expand-cab", lambda: self.expand("cab-small", "Cabinet of 20,000 small files", 1.1, 7))
        self.group("versioninfo", self.versioninfo)
        self.group("hash-2g", self.hashing)
        self.group("master-2g", self.master)
        self.group("audit-sqlite", lambda: self.audit("SQLite"))
        self.group("audit-postgresql", lambda: self.audit("PostgreSQL"))
        self.group("report-html", self.report)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--fixtures", required=True, help="the tests' PE fixtures")
    parser.add_argument("--cache", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--filter", default="")
    args = parser.parse_args()
    args.pg_port = os.environ.get("TELVA_TEST_PG_PORT", "")
    args.pg_password = os.environ.get("TELVA_TEST_PG_PASSWORD", "")
    args.pg_socket = os.environ.get("TELVA_TEST_PG_ADMIN_SOCKET", "")
    args.work = args.cache
    Path(args.cache).mkdir(parents=True, exist_ok=True)
    bench = Bench(args)
    started = time.monotonic()
    try:
        bench.all()
    finally:
        shutil.rmtree(bench.scratch, ignore_errors=True)
    Path(args.results).write_text(json.dumps({"rows": bench.rows, "seconds": time.monotonic() - started,
                                              "cpus": os.cpu_count()}, indent=1))


if __name__ == "__main__":
    main()
