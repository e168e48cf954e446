#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/.

Usage: python3 fuzz/make_corpus.py [BIN_DIR]   (default: build/bin, a release build)

The save-store seeds come from the built programs: a short headless game and the vaultkeep
tool fill a scratch data folder, `vaultkeep dump` gives the bank rows and `vaultkeep export`
a real save file. The rest is hand-made: every script command, the shipped configuration and
a few damaged forms of each. Seeds stay small (a few KB) and are committed; libFuzzer never
writes into this folder (./dev fuzz runs on a copy).
"""
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
VALUE_SEPARATOR = "<¦§¦>"
DIGEST_SEPARATOR = "<¦%¦>"
KIND_PREFIXES = ["int", "str", "flo", "boo", "dat", "ve2", "ve3", "ve4", "clr", "inta", "stra",
                 "floa", "booa", "data", "ve2a", "ve3a", "ve4a", "clra", "inta2d", "stra2d",
                 "floa2d", "booa2d"]

EVERY_KIND = [
    ("int", "coins", "42"), ("str", "name", "Ünïcødé 🎉 \"q\" \\ back"), ("flo", "rate", "0.25"),
    ("boo", "on", "true"), ("dat", "when", '"03/14/2024 09:26:53"'),
    ("ve2", "p", '{"x":1.5,"y":-2.0}'), ("ve3", "pos", '{"x":1.0,"y":2.0,"z":3.0}'),
    ("ve4", "q", '{"x":0.0,"y":0.0,"z":0.0,"w":1.0}'),
    ("clr", "tint", '{"r":1.0,"g":0.5,"b":0.25,"a":1.0}'), ("inta", "ids", "[1,-2,2147483647]"),
    ("stra", "tags", '["a","b\\u0000c","é"]'), ("floa", "fs", "[1.0,-0.0,1e-45]"),
    ("booa", "bs", "[true,false]"),
    ("data", "days", '["01/01/0001 00:00:00","12/31/9999 23:59:59"]'),
    ("ve2a", "v2s", '[{"x":1.0,"y":2.0}]'), ("ve3a", "v3s", '[{"x":1.0,"y":2.0,"z":3.0}]'),
    ("ve4a", "v4s", '[{"x":1.0,"y":2.0,"z":3.0,"w":4.0}]'),
    ("clra", "cs", '[{"r":0.0,"g":0.0,"b":0.0,"a":0.0}]'), ("inta2d", "grid", "[[1,2],[3,4]]"),
    ("stra2d", "sgrid", '[["a","b"],["c","d"]]'), ("floa2d", "fgrid", "[[0.5],[1.5]]"),
    ("booa2d", "bgrid", "[[true,false]]"),
]

GAME_SCRIPT = """wait 3
press add_printer
wait 20
press add_printer
press speed
press merge
press bill
press income
press vibration
press double_income
frames 30
ad rewarded reward
wait 5
pause
resume
"""

SCRIPTS = {
    "play": GAME_SCRIPT + "state\nprefs\n",
    "every_command": """# every command once
wait 0.5
frames 3
tap
tap 540 960
press add_printer
network off
network on
ads fill off
ads fill on
ads off
ads on
ad interstitial close
ad rewarded reward
ad banner click
ad rewarded fail-show
pause
resume
timescale 2.5
social hide
social show
remote-config interstitial_interval 30
remote-config ready
remote-config update
state
prefs
quit
""",
    "bad_number": "wait 1e400\n",
    "bad_command": "wait 1\nfly away\nstate\n",
    "comments": "  # only a comment\n\n\twait\t0.25 # trailing\r\nstate\r\n",
    "reward_window": "wait 30\npress reward_claim\nframes 2\npress reward_close\nstate\n",
    "consent": "press consent_accept\npress consent_decline\nstate\n",
    "quit_args": "frames 1\nquit now\n",
    "tap_edges": "tap 0 0\ntap 1080 1920\ntap -1 5\ntap 1 2 3\n",
}


def md5(text):
    return hashlib.md5(text.encode("utf-8", "surrogatepass")).hexdigest()


def json_text(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def list_text(strings):
    return json_text({"data": strings})


def bank_text(strings):
    listed = list_text(strings)
    return listed + DIGEST_SEPARATOR + md5(listed)


def run(*args, stdin=None):
    return subprocess.run(args, input=stdin, capture_output=True, text=True, check=True,
                          cwd=ROOT).stdout


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogatepass")
    (folder / name).write_bytes(data)


def rows_to_strings(rows):
    strings = []
    for row in rows:
        strings += [row["name"], row["text"]]
    return strings


def make_banks(bin_dir, scratch):
    game_dir = scratch / "game"
    run(str(bin_dir / "mintpress"), "run", "--headless", "--data-dir", str(game_dir), "--script",
        "-", stdin=GAME_SCRIPT)
    game_rows = json.loads(run(str(bin_dir / "vaultkeep"), "--data-dir", str(game_dir), "dump"))
    kinds_dir = scratch / "kinds"
    tool = [str(bin_dir / "vaultkeep"), "--data-dir", str(kinds_dir)]
    for kind, key, value in EVERY_KIND:
        run(*tool, "set", kind, key, value)
    kind_rows = json.loads(run(*tool, "dump"))
    run(*tool, "export", "kinds.sav", *[key for _, key, _ in EVERY_KIND[:8]], "--backup")
    save_file = (kinds_dir / "Saves" / "kinds.sav").read_bytes()
    return game_rows, kind_rows, save_file


def stored_image_seeds(game_rows, kind_rows):
    game = rows_to_strings(game_rows)
    kinds = rows_to_strings(kind_rows)
    # Bank mode (flag bit 0): the list part alone; the key pair in bits 4-6.
    write("stored_image", "bank_game", b"\x01" + list_text(game).encode())
    write("stored_image", "bank_kinds", b"\x01" + list_text(kinds).encode())
    write("stored_image", "bank_kinds_surrogate_keys", b"\x11" + list_text(kinds).encode())
    write("stored_image", "bank_empty", b"\x21" + list_text([]).encode())
    write("stored_image", "bank_odd", b"\x01" + list_text(game[:5]).encode())
    write("stored_image", "bank_repeated",
          b"\x31" + list_text(game[:4] + game[:2]).encode())
    # Records mode: count text, NUL, chunk texts cut at NULs; bit 1 the right count, bit 2
    # the end marker.
    whole = bank_text(game[:12])
    write("stored_image", "records_one_chunk", b"\x06\x00" + whole.encode())
    third = len(whole) // 3
    chunks = [whole[:third], whole[third:2 * third], whole[2 * third:]]
    write("stored_image", "records_three_chunks",
          b"\x06\x00" + "\x00".join(chunks).encode())
    write("stored_image", "records_no_marker", b"\x02\x00" + whole.encode())
    write("stored_image", "records_bad_count_digest",
          ("\x041_" + "0" * 32 + "\x00" + whole).encode())
    write("stored_image", "records_missing_chunk",
          ("\x042_" + md5("2") + "\x00" + whole).encode())
    write("stored_image", "records_stale_chunk",
          ("\x041_" + md5("1") + "\x00" + whole + "\x00stale").encode())
    # A count record edited to name many more chunks than there are (the target skips
    # counts above a thousand, which only cost time).
    write("stored_image", "finding_count_of_many_chunks", ("\x04999\x00" + whole).encode())


def value_text_seeds(kind_rows, game_rows):
    seen = set()
    for row in kind_rows + game_rows:
        prefix, _, key = row["name"].partition("$")
        if prefix not in KIND_PREFIXES or key.endswith("_sys"):
            continue
        kind = KIND_PREFIXES.index(prefix)
        value = row["text"].split(VALUE_SEPARATOR, 1)[1]
        if value in seen:
            continue
        seen.add(value)
        write("value_text", f"{prefix}_{len(seen):02d}", bytes([kind, 0]) + value.encode())
    handmade = [
        ("str_escapes", 1, 0, '{"data":"\\ud83c\\udf89 \\ud800 \\udc00\\u0041\\/\\b\\f\\n\\r\\t"}'),
        ("str_null", 1, 0, '{"data":null}'),
        ("int_spaces_members", 0, 0, ' { "other" : [1, {"a": null}], "data" : -7 } '),
        ("int_no_data", 0, 0, '{}'),
        ("flo_words", 2, 0, '{"data":-Infinity}'),
        ("flo_exponent", 2, 0, '{"data":1.5E+3}'),
        ("floa_null", 11, 0, '{"data":null}'),
        ("clr_partial", 8, 0, '{"data":{"g":1}}'),
        ("dat_bad_day", 4, 0, '{"data":"02/30/2024 00:00:00"}'),
        ("inta2d_ragged", 18, 0, '{"data":["{\\"data\\":[\\"1\\",\\"2\\",\\"3\\"]}","{\\"data\\":[\\"4\\"]}","x"]}'),
        ("floa2d_words", 20, 0, '{"data":["{\\"data\\":[\\" +1.5 \\",\\"NaN\\",\\"-Infinity\\",\\"x\\"]}"]}'),
        ("booa2d_case", 21, 0, '{"data":["{\\"data\\":[\\"TRUE\\",\\"tRuE\\",\\"yes\\"]}"]}'),
        ("int_wrong_check", 0, 1, '{"data":1}'),
        ("int_no_check", 0, 2, '{"data":1}'),
        ("int_other_key", 0, 4, '{"data":1}'),
        ("str_separator", 1, 0, '{"data":"a' + VALUE_SEPARATOR + 'b"}'),
    ]
    for name, kind, flags, text in handmade:
        write("value_text", name, bytes([kind, flags]) + text.encode("utf-8", "surrogatepass"))
    # A table whose short rows would ask for more cells than its text has bytes.
    rows = [list_text(["1"] * 50)] + ["x"] * 400
    write("value_text", "finding_table_wider_than_its_text", bytes([18, 0]) + list_text(rows).encode())


def save_import_seeds(save_file, kind_rows):
    listed = list_text(rows_to_strings(kind_rows)[:8]).encode()
    # flag bits: 0 file exists, 1 backup exists, 2/3 sealed parts, 4 check backup, 5 BOM.
    write("save_import", "exported", b"\x01" + save_file)
    write("save_import", "exported_with_backup", b"\x13" + save_file + b"\x00" + save_file)
    write("save_import", "exported_bom", b"\x21" + save_file)
    write("save_import", "sealed", b"\x05" + listed)
    write("save_import", "bad_file_good_backup", b"\x1b" + b"garbage\x00" + listed)
    write("save_import", "no_file_good_backup", b"\x1a" + b"\x00" + listed)
    write("save_import", "both_bad", b"\x13" + b"garbage\x00" + b"more garbage")
    write("save_import", "nothing", b"\x10")
    for i, name in enumerate(["../outside.sav", "sub/dir/Game.SAV", "a/../../b", "/etc/passwd",
                              "./x/./y.sav", "ÄÖÜ.SAV", "..", ""]):
        write("save_import", f"name_{i}", b"\x05" + listed + b"\x00\x00" + name.encode())


def config_seeds():
    for path in [ROOT / "config" / "product.json", ROOT / "config" / "scene.json",
                 *sorted((ROOT / "config" / "device").glob("*.json"))]:
        write("config", path.stem, path.read_bytes())
    handmade = {
        "empty_object": "{}",
        "not_object": "[1,2]",
        "keys_only": '{"vaultkeep":{"key1":1,"key2":-2}}',
        "keys_float": '{"vaultkeep":{"key1":1.0,"key2":2}}',
        "keys_huge": '{"vaultkeep":{"key1":18446744073709551615,"key2":2}}',
        "number_too_big": '{"vaultkeep":{"key1":1e999,"key2":2}}',
        "economy_zero": '{"economy":{"slots":0,"printInterval":0,"layout":{"columns":0}}}',
        "economy_negative": '{"economy":{"slots":-1,"startingMoney":-5}}',
        "loading": '{"loading":{"barStart":0.5,"totalMB":1536,"duration":0}}',
        "ads_brackets": '{"ads":{"adBrackets":[{"startingLevel":-1,"requiredRewarded":0,"adParameter":"none"}]}}',
        "device_types": '{"network":"yes","ads":{"banner":{"fill":1,"loadDelay":-1}}}',
        "device_consent": '{"consent":{"formRequired":true,"choice":"maybe","formDelay":1e39}}',
        "truncated": '{"vaultkeep":{"key1":',
    }
    for name, text in handmade.items():
        write("config", name, text)


def script_seeds():
    for name, text in SCRIPTS.items():
        write("script", name, text)
    for path in sorted((ROOT / "scripts").glob("*.txt")):
        write("script", path.stem, path.read_bytes()[:4096])


def main():
    bin_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "bin")
    for target in ["stored_image", "value_text", "save_import", "config", "script"]:
        shutil.rmtree(CORPUS / target, ignore_errors=True)
    with tempfile.TemporaryDirectory(prefix="mintpress-corpus-") as scratch:
        game_rows, kind_rows, save_file = make_banks(bin_dir.resolve(), pathlib.Path(scratch))
    stored_image_seeds(game_rows, kind_rows)
    value_text_seeds(kind_rows, game_rows)
    save_import_seeds(save_file, kind_rows)
    config_seeds()
    script_seeds()


if __name__ == "__main__":
    main()
