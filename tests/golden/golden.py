#!/usr/bin/env python3
"""The golden headless outputs: runs each case of CASES with the built game, masks what differs
between two runs of the same script (random ids, wall-clock times and dates, the scrambled
stored-image records) and compares with tests/golden/expected/<case>.jsonl.xz.

    golden.py --bin build/bin            compare; prints the first differences, exits 1 on any
    golden.py --bin build/bin --update   rewrite the expected files that differ

A case is one or more runs on one data folder (a restart is a second run on the folder the
first one left), with the store damaged between runs where the case says so. Its expected
file holds, for each run, the masked standard output, then standard error (the data folder
written as <data>) and the exit status, and at the end what the store holds (`vaultkeep
dump`), since the prefs lines hide the scrambled image.
"""

import argparse
import difflib
import json
import lzma
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXPECTED = os.path.join(HERE, "expected")
SCRIPTS = os.path.join(HERE, "scripts")


def run(script, fps=None):
    return ("run", script, fps)


def damage(how):
    return ("damage", how, None)


# name: (device profile, steps)
CASES = {
    "commands": ("default", [run("commands.txt")]),
    "script-error": ("default", [run("script-error.txt")]),
    "restart": ("default", [run("first-run.txt"), run("restart.txt")]),
    # Two frames a second keep two hours of play small; the frame rate is the script's own.
    "long-play": ("default", [run("long-play.txt", fps=2)]),
    "consent-form": ("consent-form", [run("consent.txt")]),
    "offline": ("offline", [run("offline.txt")]),
    "no-fill": ("no-fill", [run("no-fill.txt")]),
    "no-play-services": ("no-play-services", [run("no-play-services.txt")]),
    "damaged-image": ("default", [run("first-run.txt"), damage("image"), run("after-damage.txt")]),
    "not-a-database": ("default", [damage("database"), run("after-damage.txt")]),
}

GUID = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")
USER_ID = re.compile(r"\b[0-9a-f]{64}\b")
# Deduplication ids carry the second they were made: <event>_<unix seconds>_<guid>.
STAMPED_ID = re.compile(r"_\d{10}_<guid>")
DATE = re.compile(r"\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2}")
# A damaged image is kept in a file named by the time it was kept.
KEPT_IMAGE = re.compile(r"damaged-image-\d{8}-\d{6}(-\d+)?\.json")


def mask_text(text):
    text = GUID.sub("<guid>", text)
    text = STAMPED_ID.sub("_<time>_<guid>", text)
    text = USER_ID.sub("<user-id>", text)
    text = KEPT_IMAGE.sub("damaged-image-<time>.json", text)
    return DATE.sub("<date>", text)


def scrambled(record):
    name = record.get("nameText")
    return name is not None and not all(" " <= c <= "~" for c in name)


def mask_record(record):
    if scrambled(record):
        # The stored image: its values carry the user id and dates; `vaultkeep dump` at the
        # end of the case shows what they hold.
        if "value" in record:
            record["value"] = "<scrambled>"
        if "valueText" in record:
            record["valueText"] = "<scrambled>"
    elif isinstance(record.get("valueText"), str):
        masked = mask_text(record["valueText"])
        if masked != record["valueText"]:
            record["valueText"] = masked
            record["value"] = "<masked>"
    return record


def mask_line(line):
    if line.startswith('{"type":"prefs"'):
        try:
            fields = json.loads(line)
            fields["records"] = [mask_record(r) for r in fields["records"]]
            line = json.dumps(fields, ensure_ascii=False, separators=(",", ":"))
        except (ValueError, KeyError, TypeError):
            pass
    return mask_text(line)


def damage_store(how, data):
    store = os.path.join(data, "prefs.sqlite3")
    if how == "database":
        os.makedirs(data, exist_ok=True)
        with open(store, "wb") as f:
            f.write(b"this is not a preference store\n")
        return "the preference store replaced by a text file"
    # Halves every value of the stored image's records (names that are not plain ASCII).
    connection = sqlite3.connect(store)
    with connection:
        rows = connection.execute("SELECT name, value FROM prefs WHERE kind = 0").fetchall()
        cut = 0
        for name, value in rows:
            text = bytes(name).decode("utf-16-le", "replace")
            if all(" " <= c <= "~" for c in text):
                continue
            connection.execute("UPDATE prefs SET value = ? WHERE name = ?",
                               (bytes(value)[: len(value) // 4 * 2], name))
            cut += 1
    connection.close()
    return "%d stored-image records cut short" % cut


def run_case(name, bin_dir, scratch):
    device, steps = CASES[name]
    data = os.path.join(scratch, name)
    lines = []
    for kind, what, fps in steps:
        if kind == "damage":
            lines.append("# damage: " + damage_store(what, data))
            continue
        command = [os.path.join(bin_dir, "mintpress"), "run", "--headless", "--data-dir", data,
                   "--device", os.path.join("config", "device", device + ".json"),
                   "--script", os.path.join(SCRIPTS, what)]
        if fps:
            command += ["--fps", str(fps)]
        done = subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        lines.append("# run %s%s on %s" % (what, " at %d fps" % fps if fps else "", device))
        lines += [mask_line(l.replace(data, "<data>"))
                  for l in done.stdout.decode("utf-8", "replace").splitlines()]
        for l in done.stderr.decode("utf-8", "replace").splitlines():
            lines.append("# stderr: " + mask_text(l.replace(data, "<data>")))
        lines.append("# exit %d" % done.returncode)
    dump = subprocess.run([os.path.join(bin_dir, "vaultkeep"), "--data-dir", data, "--product",
                           os.path.join(ROOT, "config", "product.json"), "dump"],
                          cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    lines.append("# vaultkeep dump")
    lines += [mask_text(l) for l in dump.stdout.decode("utf-8", "replace").splitlines()]
    for l in dump.stderr.decode("utf-8", "replace").splitlines():
        lines.append("# stderr: " + mask_text(l.replace(data, "<data>")))
    lines.append("# exit %d" % dump.returncode)
    return "\n".join(lines) + "\n"


def expected_file(name):
    return os.path.join(EXPECTED, name + ".jsonl.xz")


def read_expected(name):
    try:
        with lzma.open(expected_file(name), "rt", encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def first_differences(expected, actual, limit=30):
    diff = difflib.unified_diff(expected.splitlines(), actual.splitlines(), "expected", "actual",
                                n=1, lineterm="")
    out = []
    for line in diff:
        out.append(line if len(line) <= 400 else line[:400] + " ...")
        if len(out) >= limit:
            out.append("...")
            break
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", required=True, help="folder of the built mintpress and vaultkeep")
    parser.add_argument("--update", action="store_true", help="rewrite the expected files")
    parser.add_argument("cases", nargs="*", help="the cases to run (default: all)")
    args = parser.parse_args()
    names = args.cases or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        parser.error("no case " + ", ".join(unknown) + " (cases: " + ", ".join(CASES) + ")")
    bin_dir = os.path.abspath(args.bin)
    failed = []
    with tempfile.TemporaryDirectory(prefix="mintpress-golden-") as scratch:
        for name in names:
            actual = run_case(name, bin_dir, scratch)
            expected = read_expected(name)
            if expected == actual:
                print("same: %s (%d lines)" % (name, actual.count("\n")))
                continue
            if args.update:
                os.makedirs(EXPECTED, exist_ok=True)
                with lzma.open(expected_file(name), "wt", encoding="utf-8",
                               preset=9 | lzma.PRESET_EXTREME) as f:
                    f.write(actual)
                print("%s: %s (%d lines)" % ("written" if expected is None else "updated", name,
                                             actual.count("\n")))
                if expected is not None:
                    print(first_differences(expected, actual))
                continue
            failed.append(name)
            if expected is None:
                print("MISSING: %s has no expected file %s" % (name, expected_file(name)))
            else:
                print("DIFFERENT: %s\n%s" % (name, first_differences(expected, actual)))
    if failed:
        print("golden: %d of %d cases differ (%s); if the change is meant, ./dev golden "
              "rewrites them: say why in the commit" % (len(failed), len(names), ", ".join(failed)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
