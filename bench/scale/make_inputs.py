#!/usr/bin/env python3
"""Writes the inputs of the scale runs (run_scale.sh) into a folder: chains of many rows, many
empty chains, very long names and words, and large files that are not projects."""
import json
import os
import sys


def row(i):
    return {"no": i + 1, "itemType": "linear", "partCode": "P%d" % i, "description": "Part %d" % i,
            "direction": 1 if i % 2 else -1, "nominalDim": 10 + i % 7, "dimTolerance": 0.05, "cp": 1.33}


def chain(rows, name="Chain", notes=""):
    return {"id": "c1", "header": {"interfaceId": "1", "calculatedInterface": name, "notes": notes},
            "specification": {"lowerLimit": 0.1, "upperLimit": 0.5, "targetCpk": 1.33},
            "chainRows": rows}


def write(folder, name, project, compact=False):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        json.dump(project, f, ensure_ascii=False, separators=(",", ":") if compact else None)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    # Up to the reader's bound of 250,000 rows.
    for n in (10_000, 100_000, 250_000):
        write(folder, "rows_%d.json" % n, {"projectName": "Rows", "chains": [chain([row(i) for i in range(n)])]},
              compact=True)
    with open(os.path.join(folder, "rows_250000_empty.json"), "w") as f:
        f.write('{"projectName":"Empty rows","chains":[{"chainRows":[' + ",".join(["{}"] * 250_000) + "]}]}")
    # A million empty rows in about 3 MB (beyond the bound: refused).
    with open(os.path.join(folder, "rows_1000000_empty.json"), "w") as f:
        f.write('{"projectName":"Empty rows","chains":[{"chainRows":[' + ",".join(["{}"] * 1_000_000) + "]}]}")
    for n in (10_000, 100_000):
        with open(os.path.join(folder, "chains_%d_empty.json" % n), "w") as f:
            f.write('{"projectName":"Empty chains","chains":[' + ",".join(["{}"] * n) + "]}")
    big = "Name " * (10 * 1024 * 1024 // 5)
    write(folder, "name_10mb.json", {"projectName": big, "chains": [chain([row(0)], name=big, notes=big)]})
    word = "W" * 300_000
    r = row(0)
    r["description"] = word
    write(folder, "word_300000.json", {"projectName": word, "chains": [chain([r], name=word)]})
    combining = "e" + "\u0301" * 200_000
    r = row(0)
    r["description"] = combining
    write(folder, "combining.json", {"projectName": combining, "chains": [chain([r], notes=combining)]})
    # Large files that are not projects, just under the 256 MiB the reader takes: a JSON array, an
    # object that holds one, and a project whose chains are numbers.
    size = 256 * 1024 * 1024 - 16
    for name, start, end in (("array_256mib", "[", "0]"), ("object_256mib", '{"x":[', "0]}"),
                             ("chains_256mib", '{"chains":[', "0]}")):
        with open(os.path.join(folder, name + ".json"), "w") as f:
            f.write(start + "0," * ((size - len(start) - len(end)) // 2) + end)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/tmp/zelkora-scale")
