#!/usr/bin/env python3
"""Power-loss test: plays the headless game from a first install at the pace of a phone
(about ten script steps a second of wall time, a state line after each; by default in two
sessions, the second one restarting on what the first left), records under strace
every write, sync and folder change the game makes to its data folder, then rebuilds the
states a power loss could leave at many moments of the run and checks each one.

A crash state at a moment keeps what was synced before it and, of what was not:
  * file writes: none, all, an in-order prefix, or a random in-order subset, one write of it
    torn (only some of its 512-byte sectors written);
  * files and folders created or removed: present or absent, until their folder was synced.
One moment is always the end of the run, after the game quit: nothing may be lost there.
The store's shared-memory index is never kept (it is rebuilt from the log on open).

Each state is opened with SQLite (`PRAGMA integrity_check`) and with the store
(`vaultkeep dump`). It is damaged when either fails. Its loss is measured against the state
lines the game had shown: the oldest shown state line whose progress the store no longer
holds, counted back from the moment of the cut, in wall seconds. The promise checked: no state
damaged, no loss above --max-loss seconds (2), and nothing shown before a finished pause lost.
Exit status: 0 when the promise holds, 1 otherwise, 2 on bad usage.
"""

import argparse
import json
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from stored_progress import (BUTTONS, ROOT, add_run_arguments, check_run_arguments, f32,
                             state_fields, stored_rows, traced_environment)

SECTOR = 512
SYSCALLS = ("openat,open,creat,write,pwrite64,writev,pwritev,fsync,fdatasync,ftruncate,"
            "unlink,unlinkat,mkdir,mkdirat,rename,renameat,renameat2")


# ---------------------------------------------------------------------- playing under strace

def play(args, work, data):
    """Runs the game under strace, fed at a steady pace, in --sessions runs one after the
    other on the same data folder (each one quits); returns (trace file, output file, indexes
    of the state lines shown right after a pause)."""
    trace = os.path.join(work, "trace.txt")
    out_file = os.path.join(work, "out.jsonl")
    rng = random.Random(args.seed)
    # -A: the sessions append to one trace, as their output goes to one file.
    command = ["strace", "-f", "-qq", "-A", "-ttt", "-y", "-xx", "-s", "1048576", "-e",
               "trace=" + SYSCALLS, "-e", "signal=none", "-o", trace,
               args.game, "run", "--headless", "--data-dir", data, "--script", "-"]
    env = traced_environment()
    step_wall = 0.1
    after_pause = set()
    states = 0
    for _ in range(args.sessions):
        with open(out_file, "ab") as out:
            game = subprocess.Popen(command, cwd=ROOT, stdin=subprocess.PIPE, stdout=out,
                                    stderr=subprocess.DEVNULL, env=env)

            def send(text):
                game.stdin.write(text.encode())
                game.stdin.flush()

            send("wait 2\nstate\n")
            states += 1
            due = time.monotonic()
            for _ in range(int(args.seconds / args.sessions / step_wall)):
                roll = rng.random()
                lines = ["frames 6"]
                if roll < 0.5:
                    lines.append("tap")
                elif roll < 0.8:
                    lines.append("press " + rng.choice(list(BUTTONS)))
                elif roll < 0.83:
                    # The level's remaining time is saved at a pause, and the pause keeps
                    # every save: the state line after it is shown once it is done.
                    lines += ["pause", "state", "resume"]
                    after_pause.add(states)
                    states += 1
                lines.append("state")
                states += 1
                send("\n".join(lines) + "\n")
                # Now and then a few idle seconds: no later commit comes, only the timer
                # syncs.
                due += step_wall * (30 if rng.random() < 0.01 else 1)
                time.sleep(max(0.0, due - time.monotonic()))
            send("quit\n")
            game.stdin.close()
            game.wait()
    return trace, out_file, after_pause


# ---------------------------------------------------------------------- reading the trace

LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")
FD = re.compile(r"^(-?\d+)<(.*?)>$")
STRING = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')


def unescape(hexed):
    return bytes.fromhex(hexed.replace("\\x", ""))


def split_args(text):
    """Top-level comma-separated arguments of a call (strings hold only \\x escapes)."""
    parts, depth, current, in_string = [], 0, [], False
    for ch in text:
        if in_string:
            current.append(ch)
            if ch == '"':
                in_string = False
            continue
        if ch == '"':
            in_string = True
        elif ch in "[{(":
            depth += 1
        elif ch in "]})":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append("".join(current).strip())
            current = []
            continue
        current.append(ch)
    if current:
        parts.append("".join(current).strip())
    return parts


def fd_path(arg):
    m = FD.match(arg)
    if not m:
        return None, None
    path = m.group(2)
    return int(m.group(1)), unescape(path).decode(errors="replace") if "\\x" in path else path


def path_arg(arg):
    m = STRING.fullmatch(arg)
    return unescape(m.group(1)).decode(errors="replace") if m else None


def events(trace):
    """The trace as (time, op, fields) in completion order."""
    pending = {}
    with open(trace, errors="replace") as f:
        for raw in f:
            m = LINE.match(raw.rstrip("\n"))
            if not m:
                continue
            pid, when, rest = m.group(1), float(m.group(2)), m.group(3)
            if rest.endswith("<unfinished ...>"):
                pending[pid] = rest[: -len("<unfinished ...>")].rstrip()
                continue
            if rest.startswith("<... "):
                head = pending.pop(pid, None)
                if head is None:
                    continue
                rest = head + rest[rest.index("resumed>") + len("resumed>"):]
            c = CALL.match(rest)
            if not c:
                continue
            name, args, result = c.group(1), split_args(c.group(2)), c.group(3)
            if result == "?" or int(result) < 0:
                continue
            yield when, name, args, int(result)


class File:
    """One file's bytes: what a power loss keeps, and the writes since its last sync."""

    def __init__(self, path):
        self.path = path
        self.durable = bytearray()
        self.unsynced = []  # ("write", offset, bytes) or ("truncate", length)

    def now(self):
        return apply(self.durable, self.unsynced)

    def sync(self):
        self.durable = self.now()
        self.unsynced = []


def apply(base, ops):
    out = bytearray(base)
    for op in ops:
        if op[0] == "truncate":
            del out[op[1]:]
            out.extend(b"\0" * (op[1] - len(out)))
        else:
            offset, data = op[1], op[2]
            if len(out) < offset:
                out.extend(b"\0" * (offset - len(out)))
            out[offset:offset + len(data)] = data
    return out


class Model:
    """The data folder as the process sees it and as a power loss would leave it."""

    def __init__(self, data):
        self.data = data.rstrip("/")
        self.parent = os.path.dirname(self.data)
        self.files = {}          # path -> File now
        self.durable_entry = {}  # path -> File (or None) as the synced folder says
        self.folder_now = False
        self.folder_durable = False

    def tracked(self, path):
        return path is not None and os.path.dirname(path) == self.data and \
            os.path.basename(path).startswith("prefs.sqlite3") and not path.endswith("-shm")

    def handle(self, when, name, args, result):
        if name in ("openat", "open", "creat"):
            path = path_arg(args[1] if name == "openat" else args[0])
            flags = args[2] if name == "openat" and len(args) > 2 else (
                args[1] if len(args) > 1 else "")
            if path and not path.startswith("/"):
                path = os.path.join(ROOT, path)
            if not self.tracked(path):
                return
            if path not in self.files and ("O_CREAT" in flags or name == "creat"):
                self.files[path] = File(path)
                self.durable_entry.setdefault(path, None)
            if "O_TRUNC" in flags and path in self.files:
                self.files[path].unsynced.append(("truncate", 0))
        elif name in ("pwrite64", "write"):
            fd, path = fd_path(args[0])
            data = unescape(STRING.fullmatch(args[1]).group(1)) if STRING.fullmatch(args[1]) \
                else b""
            if not self.tracked(path) or path not in self.files:
                return
            if name == "write":
                raise SystemExit("power-loss: a plain write() to %s cannot be placed" % path)
            self.files[path].unsynced.append(("write", int(args[3]), data[:result]))
        elif name == "ftruncate":
            fd, path = fd_path(args[0])
            if self.tracked(path) and path in self.files:
                self.files[path].unsynced.append(("truncate", int(args[1])))
        elif name in ("fsync", "fdatasync"):
            fd, path = fd_path(args[0])
            if self.tracked(path) and path in self.files:
                self.files[path].sync()
            elif path == self.data:
                for p in set(self.durable_entry) | set(self.files):
                    self.durable_entry[p] = self.files.get(p)
            elif path == self.parent:
                self.folder_durable = self.folder_now
        elif name in ("unlink", "unlinkat"):
            path = path_arg(args[1] if name == "unlinkat" else args[0])
            if self.tracked(path):
                self.files.pop(path, None)
        elif name in ("mkdir", "mkdirat"):
            path = path_arg(args[1] if name == "mkdirat" else args[0])
            if path and path.rstrip("/") == self.data:
                self.folder_now = True
        elif name.startswith("rename"):
            old = path_arg(args[1] if name != "rename" else args[0])
            new = path_arg(args[3] if name != "rename" else args[1])
            if self.tracked(old) or self.tracked(new):
                raise SystemExit("power-loss: the store renamed %s; not modelled" % old)

    def crash_states(self, rng, count):
        """Up to `count` different folders a power loss now could leave: dicts path -> bytes,
        or None for no data folder at all."""
        states = []
        variants = ["none", "all", "prefix", "subset"]
        for i in range(count):
            how = variants[i % len(variants)] if i < len(variants) else rng.choice(variants)
            if not self.folder_durable and self.folder_now and rng.random() < 0.5:
                states.append((how + ", folder lost", None))
                continue
            if not self.folder_now:
                states.append((how + ", no folder yet", None))
                continue
            folder = {}
            for path in sorted(set(self.files) | set(self.durable_entry)):
                now, kept = self.files.get(path), self.durable_entry.get(path)
                candidates = [f for f in {id(now): now, id(kept): kept}.values()]
                chosen = candidates[0] if len(candidates) == 1 else rng.choice(candidates)
                if chosen is None:
                    continue
                folder[path] = bytes(self.pick(chosen, how, rng))
            states.append((how, folder))
        return states

    @staticmethod
    def pick(f, how, rng):
        ops = f.unsynced
        if how == "none" or not ops:
            return f.durable
        if how == "all":
            return apply(f.durable, ops)
        if how == "prefix":
            return apply(f.durable, ops[:rng.randrange(len(ops) + 1)])
        chosen = [op for op in ops if rng.random() < 0.5]
        if chosen:
            k = rng.randrange(len(chosen))
            op = chosen[k]
            if op[0] == "write" and len(op[2]) > SECTOR:
                sectors = range(0, len(op[2]), SECTOR)
                base = apply(f.durable, chosen[:k])
                torn = [("write", op[1] + s, op[2][s:s + SECTOR]) for s in sectors
                        if rng.random() < 0.5]
                return apply(apply(base, torn), chosen[k + 1:])
        return apply(f.durable, chosen)


# ---------------------------------------------------------------------- checking a state

def holds(stored, fields, defaults):
    """The store is at this state line or later."""
    same = True
    for name, value in fields.items():
        if name == "flo$Money":
            continue
        have = f32(stored.get(name, defaults.get(name, value)))
        want = f32(value)
        ahead = have < want if name.endswith("Timer") else have > want
        behind = have > want if name.endswith("Timer") else have < want
        if behind:
            return False
        same = same and not ahead
    money = f32(stored.get("flo$Money", defaults.get("flo$Money", 0.0)))
    return not same or money >= f32(fields["flo$Money"])


def open_state(args, folder, scratch):
    """(damage or None, stored rows) of one crash state."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    if folder is None:
        return None, {}
    for path, content in folder.items():
        with open(os.path.join(scratch, os.path.basename(path)), "wb") as f:
            f.write(content)
    db = os.path.join(scratch, "prefs.sqlite3")
    if os.path.exists(db):
        try:
            con = sqlite3.connect(db)
            result = con.execute("PRAGMA integrity_check").fetchall()
            con.close()
        except sqlite3.DatabaseError as e:
            return "sqlite: %s" % e, {}
        if result != [("ok",)]:
            return "integrity_check: %s" % result[:3], {}
    rows, why = stored_rows(args.tool, args.product, scratch)
    if rows is None:
        return why[:200], {}
    return None, rows


# ---------------------------------------------------------------------- the run

def shown_lines(evs, out_file):
    """State lines as (index of the event that wrote the end of the line, wall time, line)."""
    ends = []  # (stdout bytes written so far, event index, time)
    written = 0
    for i, (when, name, args, result) in enumerate(evs):
        if name == "write" and fd_path(args[0])[0] == 1:
            written += result
            ends.append((written, i, when))
    lines, offset, k = [], 0, 0
    with open(out_file, "rb") as f:
        for raw in f.read().split(b"\n")[:-1]:
            offset += len(raw) + 1
            while k < len(ends) and ends[k][0] < offset:
                k += 1
            if k == len(ends):
                break
            if b'"type":"state"' not in raw:
                continue
            lines.append((ends[k][1], ends[k][2], json.loads(raw)))
    return lines


def run(args):
    work = tempfile.mkdtemp(prefix="mintpress-power-loss-", dir=args.work)
    data = os.path.join(work, "first-install", "data")
    os.makedirs(os.path.dirname(data))
    trace, out_file, after_pause = play(args, work, data)
    rng = random.Random(args.seed + 1)
    model = Model(data)
    evs = list(events(trace))
    lines = shown_lines(evs, out_file)
    game_lines = [line for _, _, line in lines if "money" in line]
    defaults = state_fields(game_lines[0]) if game_lines else {}
    # Cuts: random moments of the run, and the end, after the quit, which must lose nothing.
    cut_at = sorted(set(rng.sample(range(len(evs)), min(args.cuts, len(evs)))) | {len(evs)})
    figures = {"states": 0, "damaged": 0, "promise broken": 0}
    worst, worst_play, worst_lines = (0.0, None), 0.0, 0
    problems = []
    scratch = os.path.join(work, "state")
    index = ev_index = 0
    for cut in cut_at:
        while ev_index < cut:
            model.handle(*evs[ev_index])
            ev_index += 1
        cut_time = evs[cut - 1][0] if cut else 0.0
        shown = [(when, line) for at, when, line in lines if at < cut]
        for how, folder in model.crash_states(rng, args.variants):
            index += 1
            figures["states"] += 1
            damage, stored = open_state(args, folder, scratch)
            label = "state %d (cut at event %d of %d, %s)" % (index, cut, len(evs), how)
            if damage:
                figures["damaged"] += 1
                kept = os.path.join(work, "damaged-%d" % index)
                shutil.copytree(scratch, kept)
                problems.append("%s: damaged: %s (kept in %s)" % (label, damage, kept))
                continue
            first_lost = next((i for i, (_, line) in enumerate(shown) if "money" in line and
                               not holds(stored, state_fields(line), defaults)), None)
            if first_lost is None:
                continue
            lost_wall = cut_time - shown[first_lost][0]
            lost_play = shown[-1][1]["rt"] - shown[first_lost][1]["rt"]
            worst_play = max(worst_play, lost_play)
            worst_lines = max(worst_lines, len(shown) - first_lost)
            if lost_wall > worst[0]:
                worst = (lost_wall, label)
            paused = [i for i in after_pause if i < len(shown)]
            if cut == len(evs):
                figures["promise broken"] += 1
                problems.append("%s: lost state line %d of %d after the game quit" %
                                (label, first_lost, len(shown)))
            elif lost_wall > args.max_loss:
                figures["promise broken"] += 1
                problems.append("%s: lost %.2f s of wall time (%d state lines, %.1f s of play)"
                                % (label, lost_wall, len(shown) - first_lost, lost_play))
            elif paused and first_lost <= max(paused):
                figures["promise broken"] += 1
                problems.append("%s: lost state line %d, shown before a pause ended" %
                                (label, first_lost))
    shutil.rmtree(scratch, ignore_errors=True)
    print("power loss: seed %d, %.0f s of play, %d events traced, %d state lines, %d cuts, "
          "%d crash states built, %d damaged, %d beyond the promise" %
          (args.seed, args.seconds, len(evs), len(game_lines), len(cut_at), figures["states"],
           figures["damaged"], figures["promise broken"]))
    print("  worst loss: %.3f s of wall time%s, %d state lines, %.1f s of play" %
          (worst[0], " (%s)" % worst[1] if worst[1] else "", worst_lines, worst_play))
    for problem in problems[:40]:
        print("  " + problem)
    failed = figures["damaged"] or figures["promise broken"] or not game_lines
    if not game_lines:
        print("  the game showed no state line: nothing was checked")
    if failed or args.keep:
        print("  work folder kept: " + work)
    else:
        shutil.rmtree(work)
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=20, help="wall seconds of play")
    parser.add_argument("--sessions", type=int, default=2,
                        help="runs of the game, one after the other (default 2)")
    parser.add_argument("--cuts", type=int, default=60, help="moments of power loss")
    parser.add_argument("--variants", type=int, default=4, help="crash states per moment")
    parser.add_argument("--max-loss", type=float, default=2.0, help="promised seconds")
    add_run_arguments(parser)
    args = parser.parse_args()
    if args.seconds <= 0 or args.cuts < 1 or args.variants < 1 or args.sessions < 1:
        parser.error("--seconds, --sessions, --cuts and --variants must be positive")
    check_run_arguments(parser, args)
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
