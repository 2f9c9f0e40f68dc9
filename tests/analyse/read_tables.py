"""Reads torva-analyse's tables as a script author would, with pandas and
scikit-rf, and fails (exit 1, one line a fault) where a reader with no
options would misread them.

    read_tables.py TABLE.CSV TABLE.S1P [TABLE.CSV TABLE.S1P ...]
"""
import math
import sys

import pandas
import skrf

COLUMNS = 16
faults = []
tables = []
for csv, s1p in zip(sys.argv[1::2], sys.argv[2::2]):
    table = pandas.read_csv(csv)
    tables.append(table)
    if table.shape[1] != COLUMNS:
        faults.append(f"{csv}: {table.shape[1]} columns, not {COLUMNS}: {list(table.columns)}")
    for name in table.columns:
        if not pandas.api.types.is_numeric_dtype(table[name]):
            faults.append(f"{csv}: column '{name}' is not numeric ({table[name].dtype})")
        if any(ch.isdigit() for ch in name.replace("50", "").replace("-", "")):
            faults.append(f"{csv}: column name '{name}' carries a value")
    if table["MHz"].isna().any() or not table["MHz"].is_monotonic_increasing:
        faults.append(f"{csv}: the frequencies do not rise row by row")
    # The Touchstone file's S11 gives back the table's R and X to the five
    # significant digits the table holds.
    network = skrf.Network(s1p)
    # Z from S11 and the file's reference by hand: Debian 12's scikit-rf
    # (0.15) computes Network.z through an alias its NumPy no longer has.
    s11 = network.s[:, 0, 0]
    reference = network.z0[:, 0]
    z = reference * (1 + s11) / (1 - s11)
    mhz = network.f / 1e6
    solved = table.dropna(subset=["R ohms"])
    if len(mhz) != len(solved):
        faults.append(f"{s1p}: {len(mhz)} frequencies, the table solves {len(solved)}")
    for f, zf in zip(mhz, z):
        row = solved[(solved["MHz"] - f).abs() < 1e-9]
        if len(row) != 1:
            faults.append(f"{s1p}: {f} MHz is not one row of {csv}")
            continue
        for part, value in (("R ohms", zf.real), ("X ohms", zf.imag)):
            written = float(row[part].iloc[0])
            step = 10 ** (math.floor(math.log10(abs(value))) - 4) if value else 1e-9
            if abs(written - value) > 0.5 * step + 1e-9:
                faults.append(f"{csv}: {part} at {f} MHz is {written}, S11 gives {value}")

stacked = pandas.concat(tables, ignore_index=True)
if stacked.shape[1] != COLUMNS:
    faults.append(f"the tables stacked have {stacked.shape[1]} columns, not {COLUMNS}")
if len(stacked) != sum(len(t) for t in tables):
    faults.append("the tables stacked lost rows")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
