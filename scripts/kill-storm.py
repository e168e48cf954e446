#!/usr/bin/env python3
"""Kill storm: SIGKILLs the headless game at random moments and at chosen system calls, and
after every kill checks that the stored image is intact and that no saved progress was lost.

Every run plays on the same data folder, so each one starts from what the killed one left:
a script of taps and purchases with a `state` line after every step. The game saves every
change of money, printers, prices, income and printer settings at once, and the level at
each level change; its output is written through line by line. So when the last state line
a killed run printed says S, the kill fell inside the one step after it, and the store must
hold S or a save that step made after it:

  * level, printer count, upgrade prices, income, printer denominations: at least S's;
    printer intervals at most S's (no script step merges, which is the one thing that
    lowers them);
  * money: at least S's, less only the price of the purchase the next step makes (a press
    runs no frame, so nothing is earned during it);
  * across kills, the same fields and the total play time ("TimeFinishedLevel") never
    go back, nor does the level's progress (a higher level, or the same one with no more
    time left than before).

A purchase reaches the device in one flush: money paid with the price not yet raised is a
torn purchase, counted as a loss too.

Kills at system calls use strace's fault injection (`-e inject=SYSCALL:signal=KILL:when=N`).
Exit status: 0 when no image was damaged and nothing was lost, 1 otherwise, 2 on bad usage.
"""

import argparse
import collections
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from stored_progress import (BUTTONS, ROOT, add_run_arguments, check_run_arguments, f32,
                             state_fields, stored_rows, traced_environment)

# The system calls a kill is aimed at: the store's writes, syncs, locks and file changes,
# the output's writes, and the opens and closes around them.
SYSCALLS = ["pwrite64", "fdatasync", "fcntl", "write", "openat", "close", "ftruncate", "unlink"]

class Storm:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.work = tempfile.mkdtemp(prefix="mintpress-kill-storm-", dir=args.work)
        self.data = os.path.join(self.work, "data")
        self.figures = collections.Counter()
        self.kills_at = collections.Counter()
        self.problems = []
        self.previous = None  # stored fields after the last kill
        self.defaults = {}
        self.calls = {}
        self.run_seconds = 1.0

    # ------------------------------------------------------------------ the game and the store

    def script(self, steps):
        lines = ["wait 2", "state"]
        for step in steps:
            lines += [step, "state"]
        return "\n".join(lines) + "\n"

    def make_steps(self):
        steps = []
        for _ in range(self.rng.randint(150, 400)):
            roll = self.rng.random()
            if roll < 0.55:
                steps.append("tap")
            elif roll < 0.85:
                steps.append("press " + self.rng.choice(list(BUTTONS)))
            elif roll < 0.95:
                steps.append("frames %d" % self.rng.randint(1, 6))
            else:
                # The level's remaining time is saved only here (and at level changes and quit).
                steps.append("pause\nresume")
        return steps

    def command(self, script_file):
        return [self.args.game, "run", "--headless", "--data-dir", self.data,
                "--script", script_file]

    def stored(self):
        """The stored rows by name, or None when the image does not load cleanly."""
        if not os.path.isdir(self.data):
            return {}, ""  # killed before the first run made its data folder
        return stored_rows(self.args.tool, self.args.product, self.data)

    # ------------------------------------------------------------------ reading a killed run

    @staticmethod
    def printed_lines(path):
        """The whole JSON lines a run printed; a line the kill cut off was not printed."""
        with open(path, "rb") as f:
            raw = f.read()
        lines = []
        for chunk in raw.split(b"\n")[:-1]:
            try:
                lines.append(json.loads(chunk))
            except ValueError:
                pass
        return lines

    def stored_fields(self, rows):
        out = {}
        for name, default in self.defaults.items():
            out[name] = rows.get(name, default)
        out["flo$TimeFinishedLevel"] = rows.get("flo$TimeFinishedLevel", 0.0)
        out["flo$RemainingTime"] = rows.get("flo$RemainingTime")
        return out

    # ------------------------------------------------------------------ the checks

    @staticmethod
    def lower_is_ahead(name):
        return name.endswith("Timer")

    def behind(self, name, stored, reference):
        if self.lower_is_ahead(name):
            return f32(stored) > f32(reference)
        return f32(stored) < f32(reference)

    def check_against_state(self, state, next_step, stored, label):
        expected = state_fields(state)
        paid = 0.0
        button = None
        if next_step and next_step.startswith("press "):
            button = next_step.split()[1]
            shown = state["buttons"][BUTTONS[button][0]]
            if shown["interactable"]:
                paid = shown["price"]
        for name, value in expected.items():
            have = stored.get(name)
            if have is None:
                continue
            if name == "flo$Money":
                floor = f32(f32(value) - f32(paid)) if paid else f32(value)
                if f32(have) < floor:
                    self.loss(label, "money %r is below %r, the last state %r less %r" %
                              (have, floor, value, paid))
            elif self.behind(name, have, value):
                self.loss(label, "%s is %r, behind the last state's %r" % (name, have, value))
        if paid:
            price_key = BUTTONS[button][1]
            if (f32(stored["flo$Money"]) == f32(f32(expected["flo$Money"]) - f32(paid))
                    and f32(stored[price_key]) == f32(expected[price_key])):
                self.figures["torn purchases"] += 1
                self.loss(label, "torn purchase of %s: money %r paid, price still %r" %
                          (button, stored["flo$Money"], stored[price_key]))

    def check_against_previous(self, stored, label):
        if self.previous is None:
            return
        was = (self.previous["int$CurrentLevel"], self.previous["flo$RemainingTime"])
        now = (stored["int$CurrentLevel"], stored["flo$RemainingTime"])
        # A lower level is reported with the other fields below.
        if was[1] is not None and now[0] == was[0] and (now[1] is None or
                                                        f32(now[1]) > f32(was[1])):
            self.loss(label, "level progress went back from level %s with %r s left to level %s "
                      "with %r s left" % (was + now))
        for name, before in self.previous.items():
            if name in ("flo$Money", "flo$RemainingTime"):
                continue
            if self.behind(name, stored[name], before):
                self.loss(label, "%s went back from %r to %r since the previous kill" %
                          (name, before, stored[name]))

    def loss(self, label, what):
        self.figures["losses"] += 1
        self.problems.append("%s: %s" % (label, what))

    # ------------------------------------------------------------------ calibration

    def calibrate(self):
        """A run that is not killed, on a folder of its own: how long a run takes, how often
        it makes each system call, and the value every field has before it is first saved."""
        scratch = os.path.join(self.work, "calibration")
        script_file = os.path.join(self.work, "calibration.txt")
        with open(script_file, "w") as f:
            f.write(self.script(self.make_steps()))
        command = [self.args.game, "run", "--headless", "--data-dir", scratch,
                   "--script", script_file]
        started = time.monotonic()
        out_file = os.path.join(self.work, "calibration.jsonl")
        with open(out_file, "wb") as out:
            subprocess.run(command, cwd=ROOT, stdout=out, stderr=subprocess.DEVNULL, check=True)
        self.run_seconds = time.monotonic() - started
        states = [l for l in self.printed_lines(out_file) if l["type"] == "state" and "money" in l]
        self.defaults = state_fields(states[0])
        counts = os.path.join(self.work, "calibration.strace")
        shutil.rmtree(scratch)
        subprocess.run(["strace", "-f", "-c", "-o", counts] + command, cwd=ROOT,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=traced_environment())
        with open(counts) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 5 and parts[-1] in SYSCALLS and parts[3].isdigit():
                    self.calls[parts[-1]] = int(parts[3])
        shutil.rmtree(scratch)

    # ------------------------------------------------------------------ one kill

    def attempt(self, index):
        steps = self.make_steps()
        script_file = os.path.join(self.work, "script.txt")
        with open(script_file, "w") as f:
            f.write(self.script(steps))
        out_file = os.path.join(self.work, "out.jsonl")
        command = self.command(script_file)
        at_syscall = self.rng.random() < 0.5 and self.calls
        with open(out_file, "wb") as out:
            if at_syscall:
                syscall = self.rng.choice(sorted(self.calls))
                when = self.rng.randint(1, max(1, self.calls[syscall]))
                how = "%s #%d" % (syscall, when)
                command = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + syscall,
                           "-e", "inject=%s:signal=KILL:when=%d" % (syscall, when)] + command
                done = subprocess.run(command, cwd=ROOT, stdout=out, stderr=subprocess.DEVNULL,
                                      env=traced_environment())
                killed = done.returncode in (-signal.SIGKILL, 128 + signal.SIGKILL)
                if not killed:
                    # Runs differ in length: aim below what this one made.
                    self.calls[syscall] = max(1, when - 1)
            else:
                delay = self.rng.uniform(0, self.run_seconds)
                how = "after %.3f s" % delay
                started = time.monotonic()
                game = subprocess.Popen(command, cwd=ROOT, stdout=out, stderr=subprocess.DEVNULL)
                try:
                    game.wait(timeout=delay)
                    killed = False
                    # The machine's load changes how long a run takes: follow it.
                    self.run_seconds = 0.5 * (self.run_seconds + time.monotonic() - started)
                except subprocess.TimeoutExpired:
                    game.send_signal(signal.SIGKILL)
                    game.wait()
                    killed = True
                syscall = "random moment"
        if not killed:
            self.figures["runs that ended before the kill"] += 1
        else:
            self.figures["kills"] += 1
            self.kills_at[syscall] += 1
        label = "run %d (%s%s)" % (index, how, "" if killed else ", not killed")

        rows, error = self.stored()
        if rows is None:
            self.figures["damaged images"] += 1
            kept = os.path.join(self.work, "damaged-%d" % index)
            shutil.copytree(self.data, kept)
            self.problems.append("%s: damaged image (%s), kept in %s" % (label, error, kept))
            self.previous = None
            return
        stored = self.stored_fields(rows)
        states = [l for l in self.printed_lines(out_file) if l["type"] == "state"]
        if states and "money" in states[-1]:
            # The state lines answer the lines "state" of the script: the first after the
            # start, then one after each step.
            next_step = steps[len(states) - 1] if len(states) - 1 < len(steps) else None
            self.check_against_state(states[-1], next_step, stored, label)
            self.figures["kills checked against a state line"] += killed
        self.check_against_previous(stored, label)
        self.previous = stored

    def run(self):
        self.calibrate()
        started = time.monotonic()
        for index in range(1, self.args.kills + 1):
            self.attempt(index)
        wall = time.monotonic() - started
        usage = os.times()
        self.report(wall, usage.children_user + usage.children_system)
        failed = self.figures["damaged images"] or self.figures["losses"]
        if not failed and not self.args.keep:
            shutil.rmtree(self.work)
        return 1 if failed else 0

    def report(self, wall, cpu):
        level = self.previous.get("int$CurrentLevel") if self.previous else None
        money = self.previous.get("flo$Money") if self.previous else None
        print("kill storm: %d runs, seed %d, %.1f s wall, %.1f s CPU of the game and tools" %
              (self.args.kills, self.args.seed, wall, cpu))
        for name in ["kills", "runs that ended before the kill",
                     "kills checked against a state line", "damaged images", "losses",
                     "torn purchases"]:
            print("  %-36s %d" % (name, self.figures[name]))
        print("  kills at: " + ", ".join("%s %d" % kv for kv in sorted(self.kills_at.items())))
        print("  stored at the end: level %s, money %s, %s printers, play time %.1f s" %
              (level, money, self.previous.get("int$Printers") if self.previous else None,
               self.previous.get("flo$TimeFinishedLevel", 0) if self.previous else 0))
        for problem in self.problems[:50]:
            print("  " + problem)
        if self.problems:
            print("  work folder kept: " + self.work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kills", type=int, default=40, help="runs to kill (default 40)")
    add_run_arguments(parser)
    args = parser.parse_args()
    if args.kills < 1:
        parser.error("--kills must be 1 or more")
    check_run_arguments(parser, args)
    return Storm(args).run()


if __name__ == "__main__":
    sys.exit(main())
