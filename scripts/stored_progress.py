"""What the crash scripts share: the progress a state line shows, under the store's row names,
and the progress the store holds, read back with the save tool."""

import json
import os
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
