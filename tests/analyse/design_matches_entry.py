#!/usr/bin/env python3
"""torva-design against the window: for random designs, the parameter file
torva-design writes equals, byte for byte, the one the save menu of
torva-headless saves after the same values are typed into parameter entry
and the calculation.

Usage: design_matches_entry.py TORVA-DESIGN TORVA-HEADLESS [--designs N] [--seed S]

Each design is drawn at random (band, rear element, metric or not, TAU and
SIGMA or an element count with its boom and perhaps a known first spacing,
a wanted input impedance or a given feeder, a feedline or none). A design
torva-design refuses is drawn again: the window would ask again there, and
the key script would no longer follow it. One that torva-design takes must
come out of the window the same. Prints one line a design and
'N passed, M failed' at the end; exit status 0 when every design agrees.
"""
import argparse
import math
import os
import random
import subprocess
import sys
import tempfile

TIMEOUT = 120  # seconds a run; a quiet run takes well under one


def number_text(value, places):
    """A number as a user would type it: fixed decimals, no trailing zeros."""
    text = f"{value:.{places}f}"
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text or "0"


def sig_text(value, digits=4):
    """A number with about `digits` significant digits."""
    places = max(0, digits - 1 - int(math.floor(math.log10(abs(value)))))
    return number_text(value, places)


def unit_text(rng, unit):
    """A unit as a user might write it, in any letter case."""
    return rng.choice([unit, unit.upper(), unit.capitalize()])


class Draw:
    """One design as typed keys for torva-headless and as options for
    torva-design."""

    def __init__(self, rng):
        self.rng = rng
        self.keys = []
        self.args = []

    def key(self, text):
        self.keys.append(text)

    def answer(self, text):
        self.keys.append(text + "\n")

    def option(self, name, value=None):
        if value is None:
            self.args.append(name)
        elif self.rng.random() < 0.5:
            self.args.append(f"{name}={value}")
        else:
            self.args += [name, value]


def draw_design(rng):
    d = Draw(rng)
    metric = rng.random() < 0.5
    # Start-up: no instructions, the metric question.
    d.key("n" + ("y" if metric else "n"))
    if metric:
        d.option("--metric")

    # Parameter entry: the band and the rear element.
    d.key("d")
    F1 = math.exp(rng.uniform(math.log(1.8), math.log(1400)))
    ratio = rng.uniform(1.05, 1.18) if rng.random() < 0.1 else math.exp(rng.uniform(math.log(1.25), math.log(14.5)))
    f1_text = sig_text(F1, 4)
    fh_text = sig_text(min(float(f1_text) * ratio, 9990.0), 5)
    d.answer(f1_text)
    d.answer(fh_text)
    d.option("--band", f"{f1_text}-{fh_text}")
    L1 = 5904.0 / float(f1_text)
    dia_in = min(max(L1 / math.exp(rng.uniform(math.log(20), math.log(3000))), 0.013), 7.5)
    if metric:
        mm = sig_text(max(dia_in * 25.4, 0.33), 4)
        d.answer(mm)
        d.option("--rear", mm + unit_text(rng, "mm"))
    else:
        inches = sig_text(dia_in, 4)
        d.answer(inches)
        d.option("--rear", inches + unit_text(rng, "in"))

    FA = 1.3 * float(fh_text)
    by_tau = rng.random() < 0.4
    if by_tau:
        d.answer(rng.choice("Yy"))
        tau = number_text(rng.uniform(0.78, 0.96), rng.choice([2, 3]))
        sigma = number_text(rng.uniform(0.03, 0.19), rng.choice([2, 3]))
        d.answer(tau)
        d.answer(sigma)
        d.option("--tau", tau)
        d.option("--sigma", sigma)
    else:
        d.answer(rng.choice(["n", "N"]))
        known = rng.random() < 0.5
        d.answer("y" if known else "n")
        tau_wanted = rng.uniform(0.8, 0.96)
        N = min(max(int(round(math.log(FA / float(f1_text)) / -math.log(tau_wanted))) + 1, 4), 65)
        if known:
            N = max(N, 9)  # fewer spacings leave the first above a quarter of the boom
        d.answer(str(N))
        d.option("--elements", str(N))
        TAU = math.pow(10.0, math.log10(float(f1_text) / FA) / (N - 1))
        d1 = 2.0 * rng.uniform(0.04, 0.18) * L1
        boom_in = d1 * (1.0 - TAU ** (N - 1)) / (1.0 - TAU)
        if metric:
            boom = number_text(boom_in / 39.37, 3)
            d.answer(boom)
            d.option("--boom", boom + unit_text(rng, "m"))
        elif rng.random() < 0.3:
            feet = number_text(boom_in / 12.0, 2)
            d.answer("0")  # the boom in feet
            d.answer(feet)
            d.option("--boom", feet + unit_text(rng, "ft"))
        else:
            inches = number_text(boom_in, 2)
            d.answer(inches)
            d.option("--boom", inches + unit_text(rng, "in"))
        if known:
            # A spacing near the series' own, which the solve can reach.
            near = TAU * (1.0 + rng.uniform(-0.004, 0.004))
            boom_typed = boom_in
            spacing_in = boom_typed * (near - 1.0) / (near ** (N - 1) - 1.0)
            if metric:
                text = number_text(spacing_in / 39.37, 5)
                d.answer(text)
                d.option("--first-spacing", text + unit_text(rng, "m"))
            else:
                text = number_text(spacing_in, 4)
                d.answer(text)
                d.option("--first-spacing", text + unit_text(rng, "in"))
    d.key("\n")  # the result page

    # The feeder: the calculation's search for a wanted input impedance, or
    # a feeder given (typed at the report's question, then kept by the
    # calculation).
    given = rng.random() < 0.4
    if given:
        feeder = str(rng.randint(73, 600)) if rng.random() < 0.7 else number_text(rng.uniform(73, 600), 1)
        d.key("pv\n\n")
        d.answer(feeder)
        d.key("\n")
        d.option("--feeder", feeder)
    d.key("c\n\n")
    if given:
        d.key("y")  # keep the feeder
    else:
        zin = number_text(rng.uniform(40, 220), rng.choice([0, 1]))
        d.answer(zin)
        d.option("--zin", zin)
    feedline = rng.random() < 0.5
    if feedline:
        d.key("y")
        square = rng.random() < 0.5
        d.answer("y" if square else "n")
        if metric:
            tube = sig_text(rng.uniform(3.0, 40.0), 3)
            d.answer(tube)
            d.option("--tube", tube + unit_text(rng, "mm"))
        else:
            tube = sig_text(rng.uniform(0.125, 1.5), 3)
            d.answer(tube)
            d.option("--tube", tube + unit_text(rng, "in"))
        if square:
            d.option("--square")
        d.key("\n")
    else:
        d.key("n\n")

    # The save menu: the full file (D) or the short one (L).
    full = rng.random() < 0.6
    name = "W.LPD" if full else "W.LPA"
    d.key("s" + ("d" if full else "l"))
    d.answer("W")
    d.key("\n")
    d.key("qe")
    d.option("--out", name)
    return d, name


class Ran:
    """A finished run: its status and its two outputs as text, line ends kept."""

    def __init__(self, done):
        self.returncode = done.returncode
        self.stdout = done.stdout.decode("utf-8", "replace")
        self.stderr = done.stderr.decode("utf-8", "replace")


def run(argv, cwd, stdin=""):
    return Ran(subprocess.run(argv, cwd=cwd, input=stdin.encode(), capture_output=True, timeout=TIMEOUT))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("design")
    parser.add_argument("headless")
    parser.add_argument("--designs", type=int, default=50)
    parser.add_argument("--seed", default="torva-design")
    a = parser.parse_args()

    passed = failed = refused = 0
    attempt = 0
    while passed + failed < a.designs:
        if attempt > a.designs * 10:
            print(f"too many designs refused ({refused}): the generator draws values entry does not take")
            failed += 1
            break
        rng = random.Random(f"{a.seed}:{attempt}")
        attempt += 1
        d, name = draw_design(rng)
        with tempfile.TemporaryDirectory() as scratch:
            mine = os.path.join(scratch, "design")
            window = os.path.join(scratch, "window")
            os.mkdir(mine)
            os.mkdir(window)
            made = run([a.design] + d.args, mine)
            if made.returncode != 0:
                refused += 1
                if made.returncode not in (1, 2) or made.stderr.count("\n") != 1 or made.stdout:
                    print(f"design {attempt - 1}: torva-design {' '.join(d.args)}: exit {made.returncode}, "
                          f"not one line of refusal: {made.stderr!r}")
                    failed += 1
                continue
            typed = run([a.headless], window, "".join(d.keys))
            what = f"design {attempt - 1}: torva-design {' '.join(d.args)}"
            saved = os.path.join(window, name)
            if "end: quit" not in typed.stderr or not os.path.exists(saved):
                print(f"{what}: the window did not save {name} ({typed.stderr.strip()}); its screen:\n{typed.stdout}")
                failed += 1
                continue
            with open(os.path.join(mine, name), "rb") as f:
                ours = f.read()
            with open(saved, "rb") as f:
                theirs = f.read()
            if ours != theirs:
                print(f"{what}: files differ\n  torva-design:   {ours!r}\n  torva-headless: {theirs!r}")
                failed += 1
                continue
            # The cut list: a header and a row for each of the file's N
            # elements, numbered from 1, every line ending in CR LF.
            N = int(float(ours.split()[5]))
            rows = made.stdout.split("\r\n")
            numbers = [row.split(",")[0] for row in rows[1:-1]]
            if not rows[0].startswith("Element,") or rows[-1] != "" or numbers != [str(i) for i in range(1, N + 1)]:
                print(f"{what}: no cut list of {N} elements on standard output: {made.stdout[:300]!r}")
                failed += 1
                continue
            print(f"{what}: same {name}")
            passed += 1
    print(f"{refused} drawn designs refused by torva-design and drawn again")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
