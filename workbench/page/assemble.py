#!/usr/bin/env python3
"""Assembles the workbench page: one HTML file holding its styles and its one
script (the engine, its WebAssembly deflated and in base64, then the page's
own code),
and a Content-Security-Policy that allows that script and those styles by
their hashes, WebAssembly compilation, a worker made from the page's own
script (a blob: URL, which only the page's script can make), and nothing else:
no network, no other script, no plug-in, no form submission."""
import argparse
import base64
import hashlib
import json
import pathlib
import re
import zlib


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


# What the page passes for each kind of parameter in the engine's table of
# exports (engine_exports.def); engine.js converts by these names.
PARAMETER_KINDS = {"wb_lines": "lines", "wb_text": "text", "wb_bytes": "bytes", "int": "number"}
ANSWER_KINDS = {"wb_json": "json", "wb_text": "text"}
EXPORT_ROW = re.compile(r"WB_EXPORT\((\w+), (\w+), \(([^)]*)\)\)$")


def engine_exports(table):
    """The table's rows as the page's script reads them: name, answer, kinds of
    the parameters. A row this cannot read stops the build, so that no export
    goes without its wrapper."""
    exports = []
    for number, line in enumerate(pathlib.Path(table).read_text(encoding="utf-8").splitlines(), 1):
        if not line.startswith("WB_EXPORT"):
            continue
        row = EXPORT_ROW.match(line)
        parameters = [p.rsplit(" ", 1)[0].strip() for p in row.group(3).split(",")] if row and row.group(3) else []
        if not row or row.group(1) not in ANSWER_KINDS or any(p not in PARAMETER_KINDS for p in parameters):
            raise SystemExit(f"assemble: {table}:{number}: not a row of the exports' table: {line}")
        exports.append({"name": row.group(2), "answer": ANSWER_KINDS[row.group(1)],
                        "parameters": [PARAMETER_KINDS[p] for p in parameters]})
    if not exports:
        raise SystemExit(f"assemble: {table}: no exports")
    return exports


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--wasm", required=True)
    parser.add_argument("--exports", required=True, help="the engine's table of exports")
    parser.add_argument("--out", required=True)
    parser.add_argument("--version", required=True, help="the build's version, shown on the page")
    parser.add_argument("html")
    parser.add_argument("css")
    parser.add_argument("scripts", nargs="+", help="the page's scripts, in the order they run")
    args = parser.parse_args()
    html = pathlib.Path(args.html).read_text(encoding="utf-8")
    style = "\n" + pathlib.Path(args.css).read_text(encoding="utf-8")
    # Deflated (raw, as the browser's DecompressionStream("deflate-raw")
    # reads it), the engine is a third of its size.
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    wasm_bytes = pathlib.Path(args.wasm).read_bytes()
    wasm = base64.b64encode(packer.compress(wasm_bytes) + packer.flush()).decode()
    script = "\n" + pathlib.Path(args.engine).read_text(encoding="utf-8") + \
        "\nconst WORKBENCH_WASM = \"" + wasm + "\";\n" + \
        "const ENGINE_EXPORTS = " + json.dumps(engine_exports(args.exports)) + ";\n" + \
        "\n".join(pathlib.Path(js).read_text(encoding="utf-8") for js in args.scripts)
    # A script may not end its own element early.
    if "</script" in script.lower() or "</style" in style.lower():
        raise SystemExit("assemble: a closing tag inside the script or the styles")
    policy = ("default-src 'none'; script-src " + digest(script) + " 'wasm-unsafe-eval'; worker-src blob:; style-src " +
              digest(style) + "; base-uri 'none'; form-action 'none'")
    page = html.replace("@VERSION@", args.version).replace("@POLICY@", policy)
    page = page.replace("@STYLE@", style).replace("@SCRIPT@", script)
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
