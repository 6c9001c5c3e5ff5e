#!/usr/bin/env python3
"""Sorts the records of one symbols.sel in place by instrument name, as a user could do without
Quovalinder: names compared byte by byte, each byte read as a signed value and the ending NUL as
0, records with equal names in file order. The header and any trailing bytes stay as they were."""
import sys

HEADER = 4
RECORD = 128
# Flipping the top bit turns the signed order of bytes into the plain order of bytes.
SIGNED = bytes(value ^ 0x80 for value in range(256))


def name_key(record):
    end = record.find(0)
    name = record if end < 0 else record[:end]
    return name.translate(SIGNED) + SIGNED[0:1]


def main(path):
    with open(path, "r+b") as file:
        data = file.read()
        count = (len(data) - HEADER) // RECORD if len(data) >= HEADER else 0
        records = [data[HEADER + RECORD * i:HEADER + RECORD * (i + 1)] for i in range(count)]
        records.sort(key=name_key)
        file.seek(HEADER)
        file.write(b"".join(records))


if __name__ == "__main__":
    main(sys.argv[1])
