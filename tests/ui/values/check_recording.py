#!/usr/bin/env python3
"""Reads a value-grid recording with Python's csv module: three header lines, then the data
lines, each with a time stamp and one field per recorded row."""
import csv
import datetime
import re
import sys

path, sep_name, mark_name, lines, columns = sys.argv[1:6]
sep = "\t" if sep_name == "tab" else ";"
mark = "," if mark_name == "comma" else "."
other = "." if mark == "," else ","
lines, columns = int(lines), int(columns)

with open(path, newline="", encoding="cp1252") as f:
    rows = list(csv.reader(f, delimiter=sep))

assert len(rows) == 3 + lines, len(rows)
assert rows[1][0] == "Zeit", rows[1][0]
for row in rows:
    assert len(row) == 1 + columns, (len(row), row)
numbers = 0
previous = None
for row in rows[3:]:
    stamp = datetime.datetime.strptime(row[0], "%Y-%m-%d %H:%M:%S")
    if previous is not None:
        assert (stamp - previous).total_seconds() == 1, (previous, stamp)
    previous = stamp
    for field in row[1:]:
        # A number written with the other decimal mark is a fault of the recording.
        assert not re.fullmatch(r"-?\d+" + re.escape(other) + r"\d+", field), field
        try:
            float(field.replace(mark, "."))
        except ValueError:
            continue
        numbers += 1
assert numbers >= lines, numbers
print("ok", len(rows), "rows,", numbers, "numbers")
