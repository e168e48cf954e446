"""What the crash scripts share: their common options, the progress a state line shows under
the store's row names, and the progress the store holds, read back with the save tool."""

import json
import os
import random
import shutil
import struct
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEPARATOR = "<\u00a6\u00a7\u00a6>"
BUTTONS = {  # script name -> (state button, stored price key)
    "add_printer": ("add_printer", "flo$AddPrinterPrice"),
    "speed": ("speed", "flo$SpeedPrice"),
    "bill": ("bill", "flo$BillPrice"),
    "income": ("income", "flo$IncomePrice__"),
}


def add_run_arguments(parser):
    """The options both crash scripts take: the seed, the programs, the scratch folder."""
    parser.add_argument("--seed", type=int, default=None, help="random seed (default: random)")
    parser.add_argument("--game", default=os.path.join(ROOT, "build/bin/mintpress"))
    parser.add_argument("--tool", default=os.path.join(ROOT, "build/bin/vaultkeep"))
    parser.add_argument("--product", default=os.path.join(ROOT, "config/product.json"))
    parser.add_argument("--work", default=None, help="folder for the scratch folder")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")


def check_run_arguments(parser, args):
    """Draws a seed when none was given; stops when a program or strace cannot run."""
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    for program in (args.game, args.tool):
        if not os.access(program, os.X_OK):
            parser.error("cannot run %s (build it first)" % program)
    if shutil.which("strace") is None:
        parser.error("strace is not installed")


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def traced_environment():
    # A sanitizer's leak check cannot stop the threads of a process that is traced.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return env


def state_fields(state):
    """What a state line says about stored progress, under the store's row names."""
    out = {
        "flo$Money": state["money"],
        "int$CurrentLevel": state["level"]["current"],
        "int$Printers": state["printersCount"],
        "flo$IncomeValue": state["income"],
    }
    for button, key in BUTTONS.values():
        out[key] = state["buttons"][button]["price"]
    for printer in state["printers"]:
        out["int$%sValue" % printer["id"]] = printer["value"]
        out["flo$%sTimer" % printer["id"]] = printer["timer"]
    return out


def stored_rows(tool, product, data):
    """(rows by name, "") of the store in a data folder, or (None, why) when its image does
    not load cleanly."""
    done = subprocess.run([tool, "--data-dir", data, "--product", product, "dump"], cwd=ROOT,
                          capture_output=True)
    if done.returncode != 0:
        return None, "vaultkeep dump: " + done.stderr.decode(errors="replace").strip()
    rows = {}
    for row in json.loads(done.stdout):
        name = row["name"]
        if name.endswith("_sys"):
            continue
        key = name.split("$", 1)[1]
        text = row["text"]
        if not text.startswith(key + SEPARATOR):
            return None, "row %s does not start with its key" % name
        rows[name] = json.loads(text[len(key) + len(SEPARATOR):])["data"]
    return rows, ""
