#!/usr/bin/env python3
"""Prove that two builds of torva-headless give the same output, byte for byte.

The tool makes a few hundred random but valid LPDA designs and, for each,
key scripts that go through every screen of the program the way a user
would: parameter entry (TAU/SIGMA and element count with boom length, with
and without the known-design initial spacing, in inches and metres, with
answers that are refused and asked again), the review screen with its
metric / inch switch, the calculation with the feeder search and the
feedline utility (round and square tubing), the report on the screen and
to LPT1, the layout viewer with magnifications, the save menu writing the
.LPA and .LPD parameter files, the NEC deck (with and without rear
termination, vertical polarization and ground), the AO (.ANT), NEC4WIN95
(.N4W) and NW (.ANT) models, the instruction pages, and recall of a saved
file followed by the review screen.

A few of the designs (--analysis, one from each of as many even stretches
of the design numbers, the first there whose analysis model is small) also
get a third session through key A of the print / view menu, the band
analysis in the NEC-2 engine nec2c: the band picture, its marker moved
(Right, Left, End, Home), the radiation pattern, the Smith chart normalised
to Zin and then (Z again) to 50 ohms, and the result files of key S (.CSV
and .S1P). The first of them (--tuning) whose model is smaller still also
goes through the feeder tuning (T), keeps the chosen feeder (K) and shows
it in the report on the screen and in a saved .LPD file. This session is
cut at each of those screens. The screens that show the engines at work
(the progress of the sweep and of the tuning, with the time left) never
end a run: the runner stops only where the program waits for a key, and
there the analysis screens show no time, so nothing has to be skipped in
the comparison. No run presses Escape while the engines work (where
Escape lands depends on their speed).

Three more kinds of session start the engines, each on designs picked
from even stretches of the design numbers of its own (the first there
whose model is small enough), with the same cuts at screens that wait for
a key only:
  - over ground (--ground): at the band picture, key G with answers it
    refuses and asks again (a dielectric constant out of range, 1 and 0
    S/m, which is free space, a height at which the elements touch the
    ground) left with Escape; then a ground chosen (in turn a preset,
    perfect ground, typed constants), horizontal or vertical elements, the
    height in the display unit (feet or metres), and over it the band
    picture, the marker, the pattern (P), both Smith charts and the
    result files (S);
  - through the optimiser (--optimise): key O with small limits (the
    design's boom, the fewest elements the band allows or one more, now
    and then a refused boom or element count), the designs compared, K,
    and the kept design saved as a .LPD; the first of them with the band
    picture over perfect ground, where the optimiser measures in free
    space;
  - torva-analyse (--analyse-runs) on the .LPD an optimiser session saved,
    as that session's run of the before-binary wrote it (or the saved
    outputs hold it): plain, with --csv and --s1p, --tune, --optimise with
    small limits and --out, --ground with a height, and refusals (unknown
    option, missing file, unknown ground, no height, an element touching
    the ground, too few elements, --tune with --optimise). Each run starts
    in a fresh directory holding only the design file; the tool compares
    standard output, standard error (progress is shown only on a terminal,
    so it is stable), the exit status and every file written. The binary
    is torva-analyse beside the given torva-headless, or the one named by
    --before-analyse / --after-analyse.

Every design has two sessions, each a whole script that ends at the quit
screen. A screen seen only in the middle of a dialogue is not in the final
rows, so each session is also cut at many points ("checkpoints"): a run of
the script up to a checkpoint runs out of keys at that screen, and its final
rows and picture are compared too. Each checkpoint names the text that must
be on the screen there, so a script that has drifted out of step with the
prompts shows up as incomplete rather than passing unnoticed.

Each script runs in a fresh scratch directory with each binary, with
--ppm; the tool compares standard output (the 30 rows), standard error
(the end line), the exit status, the PPM picture and every file written
(names and bytes).

Usage:
    tools/compare-designs.py --before OLD/torva-headless --after NEW/torva-headless
    tools/compare-designs.py --before OLD/torva-headless --save DIR
    tools/compare-designs.py --after NEW/torva-headless --against DIR

Keep a copy of the binary (or its outputs, with --save) from before a
change: build/ is rebuilt in place. For a refactor, save the outputs once
and compare each step with --against. A default run starts the program
about 10,400 times per binary, some 40 ms each (most of it the start of
the program): --before with --after takes about 15 CPU minutes, so some
8 minutes on two free cores, --save or --against half that; the saved
outputs take about 85 MB. The band analysis adds some 50 runs that start
the engines, a few seconds each, and those of the feeder tuning some 10
to 30 seconds each: a few CPU minutes more. The sessions over ground and of
the optimiser (defaults 3 and 3) add some 70 runs that start the
engines, a few seconds to half a minute each (a ground sweep runs the
engines over the ground and beside it in free space), and those of
torva-analyse (default 3) 39 runs, most under a second: about 5 CPU
minutes more for --before with --after (measured: 60 designs with the
defaults, 8 CPU minutes in all, 18 minutes on two cores that other work
kept busy), half that for --save or --against.

The engine is deterministic: the same binary gives the same analysis
screens and files run after run. Saved outputs of the analysis compare
with a later build only on a machine with the same nec2c (the program
runs one engine per processor; compare on the machine that saved them).

Options:
    --count N      designs to generate (default 300)
    --seed S       seed of the generator (default 1); the same count and
                   seed give the same scripts
    --jobs J       runs in parallel (default 2)
    --save DIR     also write the outputs of the before-binary to DIR (with
                   the scripts), to compare a later build against
    --against DIR  compare the after-binary with the outputs saved in DIR,
                   running the scripts stored there (--count, --seed,
                   --analysis, --tuning, --ground, --optimise and
                   --analyse-runs are then taken from DIR)
    --show K       differing runs shown in detail (default 5)
    --timeout T    seconds one run may take (default 60)
    --analysis N   designs that also go through the band analysis in nec2c
                   (default 6; 0 leaves key A out)
    --tuning M     of those, designs that also go through the feeder tuning
                   (default 1)
    --ground N     designs that also go through key G and the band analysis
                   over ground (default 3; 0 leaves them out)
    --optimise N   designs that also go through the optimiser with small
                   limits, the first over ground (default 3)
    --analyse-runs N
                   of the optimised designs, those whose saved .LPD goes
                   through torva-analyse (default 3)
    --before-analyse BIN, --after-analyse BIN
                   the torva-analyse binaries (default: torva-analyse
                   beside --before and --after); with --save, the
                   before one's outputs are saved too, and --against runs
                   the after one
    --engine-timeout T
                   seconds one run that starts the engines may take
                   (default 300)
    --cuts F       scale of how often a session is cut at a checkpoint
                   (default 1; 0 runs the whole sessions only)
    --scratch DIR  where the run directories go (default /dev/shm when
                   there is one: the program syncs every file it writes)
    --quiet        no progress lines on standard error

Exit status: 0 when every output is identical, 1 when anything differs,
2 on a usage error or when a binary cannot be run.

The summary gives the number of runs, how many reached the screen they were
meant to reach (sessions: the quit screen with all their files written),
which screens and files were covered, and the differences with the first
differing lines of the first few differing runs.
"""

import argparse
import difflib
import hashlib
import json
import math
import multiprocessing
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

TOOL_FORMAT = 1

# ---------------------------------------------------------------------------
# Single-precision arithmetic, as the program keeps every record value.
# Where a typed answer decides which prompt comes next (a refused frequency,
# the element count of a TAU/SIGMA design, the initial-spacing solve), the
# generator works the value out exactly as the program does: doubles
# rounded to float where the program stores them, the same libm functions.

_FLOAT_OVERFLOW = 3.4028235677973366e38  # from here up a double rounds to infinity


def f32(x):
    """x rounded to the nearest single, ties to even."""
    if x != x:
        return x
    if abs(x) >= _FLOAT_OVERFLOW:
        return math.copysign(math.inf, x)
    return struct.unpack("<f", struct.pack("<f", x))[0]


INCHES_PER_METRE = f32(39.37)


class Unpredictable(Exception):
    """The generator cannot tell for sure what the program will do with an answer."""


def typed(text):
    """The single a typed number reads as."""
    return f32(float(text))


def number_text(value, places):
    """A number as a user would type it: fixed decimals, no trailing zeros."""
    text = f"{value:.{places}f}"
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    if text in ("", "-0"):
        text = "0"
    return text


def sig_text(value, digits=4):
    """A number typed with about `digits` significant digits."""
    if value == 0:
        return "0"
    places = max(0, digits - 1 - int(math.floor(math.log10(abs(value)))))
    return number_text(value, places)


def default_text(value):
    """What a parameter file holds for a single (7 significant digits)."""
    return typed(f"{value:.7g}")


# The design mathematics that decides the course of parameter entry.


def longest_element(F1, DIAR):
    L1 = f32(f32(6022.08) / F1)
    if L1 / DIAR < 105.0:
        L1 = f32(5904.0 / F1)
    if L1 / DIAR < 85.0:
        L1 = f32(f32(5785.92) / F1)
    return L1


def tau_for_count(F1, FA, N):
    try:
        exponent = math.log(F1 / FA) * f32(0.434294) / (N - 1.0)
        return f32(math.pow(10.0, exponent))
    except (ValueError, OverflowError, ZeroDivisionError):
        raise Unpredictable()


def first_spacing(BL, TAU, N):
    try:
        return f32(BL / ((math.pow(TAU, N - 1.0) - 1.0) / (TAU - 1.0)))
    except (ValueError, OverflowError, ZeroDivisionError):
        raise Unpredictable()


def tau_sigma_count(F1, FA, TAU):
    return round(math.log(F1 / FA) / math.log(TAU) + 1.0)


def match_initial_spacing(S, F1, FH, FA, N, BL, TAU, D1):
    """The known-design solve: (matched, FH, FA, TAU, D1)."""
    tol, up, down = f32(0.001), f32(1.001), f32(0.999)
    for _ in range(200000):
        diff = f32(S - D1)
        if diff > tol:
            FA2, FH2 = f32(up * FA), f32(up * FH)
        elif diff < -tol:
            FA2, FH2 = f32(down * FA), f32(down * FH)
        else:
            return (diff == diff), FH, FA, TAU, D1
        if FA2 == FA and FH2 == FH:
            # Nothing moves any more: the program goes on to its pass limit.
            return False, FH, FA, TAU, D1
        FA, FH = FA2, FH2
        TAU = tau_for_count(F1, FA, N)
        D1 = first_spacing(BL, TAU, N)
    return False, FH, FA, TAU, D1


def front_length_ratio(L1, TAU, N, DIAF):
    """L(N)/DIAF as the calculation works it out (L by a running product)."""
    L = L1
    for _ in range(2, N + 1):
        L = f32(TAU * L)
    return f32(L / DIAF) if DIAF else math.inf, L


# ---------------------------------------------------------------------------
# Script generation.


# How often a checkpoint gets a run of its own (times --cuts). Screens that
# show numbers of the design (entry result, review, element tables, feeder,
# feedline, report pages, layout) get one at least every other time; a
# screen that shows only fixed text or a refusal message gets one now and
# then, enough to prove the scripts stay in step with the prompts. Every
# run costs a start of the program, which is most of its time. A name
# matches its longest listed beginning.
CHECKPOINT_RATES = {
    "entry result": 1.0,
    "entry optimum SIGMA": 0.3,
    "entry refused": 0.25,
    "entry narrowband warning": 0.5,
    "calculation: element spacings": 0.5,
    "calculation: element lengths": 0.6,
    "calculation refused: front element too thick": 1.0,
    "calculation refused": 0.25,
    "calculation end": 0.1,
    "feeder: impedances and balun": 0.7,
    "feeder: recalled ZCHAR question": 0.3,
    "feeder: impedance too high": 0.3,
    "feedline utility: spacing": 1.0,
    "report on screen": 0.5,
    "report on screen: summary": 1.0,
    "report: feeder impedance question": 0.3,
    "report to LPT1 complete": 0.1,
    "layout": 0.5,
    "layout magnified": 0.5,
    "layout end": 0.1,
    "layout refused": 0.1,
    "review": 0.5,
    "review in": 0.35,
    "review refused": 0.25,
    "review after recall": 0.7,
    "NEC deck: recommended frequencies": 0.3,
    "NEC deck written": 0.3,
    "AO model: termination question": 0.15,
    "NEC4WIN95 model: termination question": 0.15,
    "NW model: termination question": 0.15,
    "AO model: termination refused": 0.25,
    "NEC4WIN95 model: termination refused": 0.25,
    "NW model: termination refused": 0.25,
    "NEC deck: termination refused": 0.25,
    "AO model: rear element too short": 0.5,
    "NEC4WIN95 model: rear element too short": 0.5,
    "NW model: rear element too short": 0.5,
    "recall refused": 0.5,
    "print menu refused": 0.25,
    "save refused": 0.25,
}
STATIC_RATE = 0.05  # menus, questions, confirmations


def checkpoint_rate(screen):
    best = ""
    for prefix in CHECKPOINT_RATES:
        if screen.startswith(prefix) and len(prefix) > len(best):
            best = prefix
    return CHECKPOINT_RATES[best] if best else STATIC_RATE


class Checkpoint:
    __slots__ = ("pos", "screen", "markers")

    def __init__(self, pos, screen, markers):
        self.pos, self.screen, self.markers = pos, screen, list(markers)


class Record:
    """What the generator knows of the program's design record."""

    def __init__(self):
        self.entered = False
        self.calculated = False
        self.fullformat = False
        self.metric = False
        self.startkey_yes = False
        self.zchar = 0.0
        self.F1 = self.FH = self.TAU = self.SIGMA = self.BL = 0.0
        self.N = 0
        self.D1 = self.L1 = self.DIA = self.DIAR = self.DIAF = 0.0

    def snapshot(self):
        return dict(F1=self.F1, FH=self.FH, TAU=self.TAU, SIGMA=self.SIGMA, BL=self.BL, N=self.N,
                    D1=self.D1, L1=self.L1, DIA=self.DIA, DIAF=self.DIAF, DIAR=self.DIAR,
                    ZCHAR=self.zchar)


class Session:
    """One key script from start-up to the quit screen, with its checkpoints.

    Each screen method types what the screen asks for, in the order it asks,
    and keeps the record up to date so that later screens know which prompts
    they will show.
    """

    def __init__(self, rng, name, cut_scale):
        self.rng = rng
        self.name = name
        self.cut_scale = cut_scale
        self.parts = []
        self.length = 0
        self.checkpoints = []
        self.files = []  # files the whole session must leave behind
        self.saved = {}  # parameter file name -> record snapshot
        self.r = Record()

    # -- building blocks

    def k(self, keys):
        self.parts.append(keys)
        self.length += len(keys)

    def cp(self, screen, *markers, always=False):
        """Cut the script here: a run of the keys so far must stop at `screen`,
        with each marker (text, or "re: " and a pattern) on its final rows."""
        rate = 1.0 if always else checkpoint_rate(screen) * self.cut_scale
        # The draw is made whatever the scale, so the scripts stay the same.
        if self.rng.random() < rate and self.cut_scale > 0:
            if not self.checkpoints or self.checkpoints[-1].pos != self.length:
                self.checkpoints.append(Checkpoint(self.length, screen, markers))

    def script(self):
        return "".join(self.parts)

    def yes_no(self, yes, enter=False):
        key = self.rng.choice("Yy" if yes else "Nn")
        return key + ("\n" if enter else "")

    def ask(self, text):
        self.k(text + "\n")

    def junk_key(self, allowed):
        """Sometimes a key the prompt ignores, before the real answer."""
        if self.rng.random() < 0.1:
            key = self.rng.choice([c for c in "xz7!" if c not in allowed])
            self.k(key)

    # -- start-up, main menu, quit

    def start(self, metric, instructions=False):
        r = self.r
        self.cp("opening question", "INSTRUCTIONS? (Y/N)?")
        self.junk_key("YyNn")
        self.k(self.yes_no(instructions))
        r.startkey_yes = instructions
        if instructions:
            self.instruction_pages()
            # instructionPages ends with the metric question after a Y start
        self.metric_question(metric)
        self.cp("main menu", "MAIN MENU", "Quit Program")

    def metric_question(self, metric):
        self.cp("metric question", "Do you wish to use metric dimensions? (Y/N)")
        self.junk_key("YyNn")
        self.k(self.rng.choice("Yy") if metric else self.rng.choice("Nn"))
        self.r.metric = metric

    def instruction_pages(self):
        for page in range(4):
            self.cp(f"instruction page {page + 1}", "HIT ENTER TO CONTINUE WITH INSTRUCTIONS:")
            self.k("\n")
        self.cp("instruction end", "PRESS ONLY 'ENTER' TO CONTINUE FROM MAIN MENU:")
        self.k("\n")

    def help(self):
        self.k(self.rng.choice("Hh"))
        self.instruction_pages()
        if self.r.startkey_yes:
            self.metric_question(self.r.metric)

    def quit(self):
        self.k(self.rng.choice("Qq"))
        self.cp("quit screen", "PRESS  'E' TO EXIT or 'C' TO CONTINUE")
        if self.rng.random() < 0.1:
            self.k(self.rng.choice("Cc"))
            self.cp("main menu", "MAIN MENU")
            self.k(self.rng.choice("Qq"))
        self.junk_key("EeCc")
        self.k(self.rng.choice("Ee"))

    # -- refusals of screens that need a design first

    def refused_screens(self):
        """Main-menu screens that refuse before a design is entered."""
        screens = {"c": self.calculate, "e": self.review, "p": self.open_print_menu,
                   "s": lambda: self.save("menu", "")}
        for key in self.rng.sample(["c", "e", "p", "s"], self.rng.randint(1, 3)):
            screens[key]()

    def refusal(self, name, line):
        """A screen's refusal line, then Enter back to the main menu."""
        self.cp(name, line)
        self.k("\n")

    # -- parameter entry

    def entry(self, design, method, known, refusals, from_review=False):
        """Parameter entry from the first question to the result page."""
        s, r, rng = self, self.r, self.rng
        metric = r.metric
        if not from_review:
            s.k(rng.choice("Dd"))
        r.calculated = False

        # Lowest frequency
        if rng.random() < refusals:
            s.ask(rng.choice(["0.5", "0", "abc", "-14", ".99"]))
            s.cp("entry refused: lowest frequency", "Enter Frequency greater than 1 MHz.")
        F1 = typed(design["F1"])
        assert F1 >= 1.0
        s.ask(design["F1"])

        # Highest frequency
        if rng.random() < refusals:
            bad = rng.choice([design["F1"], sig_text(F1 * rng.uniform(0.3, 0.95)),
                              sig_text(F1 * rng.uniform(15.5, 30)), sig_text(rng.uniform(10100, 14000))])
            FHb = typed(bad)
            marker = None
            if FHb <= F1:
                marker = "Highest Frequency must be greater than lowest!!"
            elif FHb / F1 < f32(1.2):
                pass  # a narrow band is accepted
            elif FHb / F1 > 15.0:
                marker = "Frequency Ratio exceeds 15:1"
            elif FHb > 10000.0:
                marker = "Enter Frequency < 10,000 MHz."
            if marker is not None:
                s.ask(bad)
                s.cp("entry refused: highest frequency", marker)
        FH = typed(design["FH"])
        ratio = FH / F1
        if not (FH > F1 and (ratio < f32(1.2) or (ratio <= 15.0 and FH <= 10000.0))):
            raise Unpredictable()
        s.ask(design["FH"])
        if ratio < f32(1.2):
            s.cp("entry narrowband warning", "Narrowband designs will have less gain")

        # Rear element diameter, kept in inches
        dia_in = design["DIAR"]
        if rng.random() < refusals:
            if rng.random() < 0.5:
                s.ask("0.1" if metric else "0.005")  # too thin: asked again without a word
            else:
                s.ask(rng.choice(["250", "300"]) if metric else rng.choice(["9", "12.5"]))
                s.cp("entry refused: rear diameter", "Element diameters are too large!")
        if metric:
            text = sig_text(dia_in * 25.4, 4)
            mm = typed(text)
            if mm < f32(0.25):
                raise Unpredictable()
            DIAR = f32(mm / 1000.0 * INCHES_PER_METRE)
        else:
            text = sig_text(dia_in, 4)
            DIAR = typed(text)
            if DIAR < f32(0.01):
                raise Unpredictable()
        if DIAR > 8.0:
            raise Unpredictable()
        s.ask(text)
        FA = f32(f32(1.3) * FH)

        # Method
        if method == "tausigma":
            s.ask(rng.choice("Yy"))
            self._tau_sigma(design, refusals, F1, FH, FA, DIAR)
        else:
            s.ask(rng.choice(["n", "N", ""]))
            self._element_count(design, known, refusals, F1, FH, FA, DIAR)
        r.entered = True
        r.DIA = r.DIAR = DIAR
        r.DIAF = f32(math.pow(r.TAU, r.N - 1.0) * DIAR)
        s.cp("entry result" + (" (re-entered from review)" if from_review else ""),
             "Longest Element L(1) =", "PRESS ENTER TO CONTINUE:")
        s.k("\n")
        s.cp("main menu after entry", "MAIN MENU")

    def _tau_sigma(self, design, refusals, F1, FH, FA, DIAR):
        s, r, rng = self, self.r, self.rng
        tau_text = design["tau"]
        sigma_text = design["sigma"]
        attempts = []
        # A TAU so high that more than 60 elements would be needed is refused
        # after SIGMA; try one when the band allows it.
        if rng.random() < refusals * 1.5:
            high = rng.choice(["0.98", "0.975", "0.97"])
            if tau_sigma_count(F1, FA, typed(high)) > 60:
                attempts.append((high, False))
        N = tau_sigma_count(F1, FA, typed(tau_text))
        while N > 60:
            tau_text = number_text(typed(tau_text) - 0.01, 3)
            N = tau_sigma_count(F1, FA, typed(tau_text))
        attempts.append((tau_text, True))
        for tau, last in attempts:
            if rng.random() < refusals:
                s.ask(rng.choice(["0.7", "0.99", "1", "0.5"]))  # out of range: asked again
            s.ask(tau)
            s.cp("entry optimum SIGMA", "Optimum SIGMA is:")
            if rng.random() < refusals:
                s.ask(rng.choice(["0.25", "0.005", "0"]))
            s.ask(sigma_text)
            if not last:
                s.cp("entry refused: more than 60 elements", "Number of elements exceeds 60.")
        TAU, SIGMA = typed(tau_text), typed(sigma_text)
        if not (f32(0.76) <= TAU <= f32(0.98) and f32(0.01) <= SIGMA <= f32(0.20)):
            raise Unpredictable()
        r.N = N
        r.TAU, r.SIGMA = TAU, SIGMA
        r.L1 = longest_element(F1, DIAR)
        r.D1 = f32(r.L1 * SIGMA * 2.0)
        BL, D = r.D1, r.D1
        for _ in range(2, N):
            D = f32(D * TAU)
            BL = f32(BL + D)
        r.BL = BL
        r.F1, r.FH = F1, FH

    def _element_count(self, design, known, refusals, F1, FH, FA, DIAR):
        s, r, rng = self, self.r, self.rng
        metric = r.metric
        s.ask(rng.choice(["y", "Y"]) if known else rng.choice(["n", "N", ""]))
        if rng.random() < refusals:
            s.ask(rng.choice(["3", "66", "70", "7.5", "0"]))
            s.cp("entry refused: element count", "The number of elements must be")
        N = design["N"]
        s.ask(str(N))
        TAU = tau_for_count(F1, FA, N)

        # Boom: the series of N-1 spacings from the wanted first spacing
        L1 = longest_element(F1, DIAR)
        d1 = 2.0 * design["sigma_ec"] * L1
        boom = d1 * (1.0 - TAU ** (N - 1)) / (1.0 - TAU)
        # A boom of 0 makes the program ask for it in feet.
        if rng.random() < (0.1 if metric else 0.2):
            s.ask("0")
            feet = number_text(boom / 12.0, 2)
            s.ask(feet)
            BL = f32(f32(12.0) * typed(feet))
        elif metric:
            text = number_text(boom / 39.37, 3)
            BL = f32(INCHES_PER_METRE * typed(text))
            s.ask(text)
        else:
            text = number_text(boom, 2)
            BL = typed(text)
            s.ask(text)
        if not BL > 0:
            raise Unpredictable()

        if known:
            def spacing_text(inches, fine=False):
                if metric:
                    return number_text(inches / 39.37, 6 if fine else 4)
                return number_text(inches, 4 if fine else 3)

            def spacing_value(text):
                v = typed(text)
                return f32(INCHES_PER_METRE * v) if metric else v

            limit = f32(BL / 4.0)
            if rng.random() < refusals:
                text = spacing_text(BL / rng.uniform(2.0, 3.8))
                if spacing_value(text) > limit:
                    s.ask(text)
                    s.cp("entry refused: initial spacing too large", "Initial spacing is too large")
            D1 = first_spacing(BL, TAU, N)
            candidates = []
            if rng.random() < refusals * 0.3:
                candidates.append("-1")  # a negative spacing: the solve runs to its limit
            # A spacing of a nearby TAU, which the solve can reach
            near = TAU * (1.0 + rng.uniform(-0.006, 0.006))
            candidates.append(spacing_text(BL * (near - 1.0) / (near ** (N - 1) - 1.0)))
            candidates.append(spacing_text(D1, fine=True))  # the series' own first spacing
            done = False
            for text in candidates:
                S = spacing_value(text)
                if S > limit:
                    continue
                try:
                    matched, FH2, FA2, TAU2, D12 = match_initial_spacing(S, F1, FH, FA, N, BL, TAU, D1)
                except Unpredictable:
                    continue
                s.ask(text)
                if matched:
                    FH, FA, TAU, D1 = FH2, FA2, TAU2, D12
                    done = True
                    break
                s.cp("entry refused: initial spacing cannot be matched",
                     "This initial spacing cannot be matched")
            if not done:
                raise Unpredictable()
        else:
            D1 = first_spacing(BL, TAU, N)
        r.N, r.TAU, r.BL, r.D1, r.L1 = N, TAU, BL, D1, L1
        r.SIGMA = f32(D1 / (2.0 * L1))
        r.F1, r.FH = F1, FH

    # -- review

    def review(self, toggles=None, edit=None):
        s, r, rng = self, self.r, self.rng
        s.k(rng.choice("Ee"))
        if not r.entered:
            s.refusal("review refused", "You must enter design parameters first.")
            return
        self._review_screen(toggles, edit)

    def _review_screen(self, toggles=None, edit=None, after_recall=False):
        s, r, rng = self, self.r, self.rng
        label = "review after recall" if after_recall else "review"
        s.cp(label, "These are the current Design Parameters:", "Edit Design Parameters? (Y/N)",
             always=not toggles and not after_recall)
        if toggles is None:
            toggles = rng.randint(0, 2)
        for _ in range(toggles):
            s.junk_key("YyNnMmAa")
            metric = rng.random() < 0.5
            s.k(rng.choice("Mm") if metric else rng.choice("Aa"))
            r.metric = metric
            s.cp("review in metres" if metric else "review in inches",
                 " mm" if metric else " in. (", "Edit Design Parameters? (Y/N)")
        if edit is not None:
            s.k(rng.choice("Yy"))
            s.entry(*edit, from_review=True)
        else:
            s.k(rng.choice("Nn"))

    # -- calculation, feeder search, feedline utility

    def calculate(self, feedline=None, square=None, keep=None, refuse_rate=0.1):
        s, r, rng = self, self.r, self.rng
        s.k(rng.choice("Cc"))
        if not r.entered:
            s.refusal("calculation refused", "You must enter design parameters first.")
            return
        s.cp("calculation: element spacings", "re: D\\(\\s*\\d+\\) = ", "PRESS ENTER TO CONTINUE:")
        s.k("\n")
        ldf, Ln = front_length_ratio(r.L1, r.TAU, r.N, r.DIAF)
        if abs(ldf - 10.0) < 0.3:
            raise Unpredictable()
        if ldf < 10.0:
            s.cp("calculation refused: front element too thick",
                 "Front Element Diameter too large, please re-enter.")
            s.k("\n")
            return False
        s.cp("calculation: element lengths", "Length/Diameter =", "Cumulative Element Length =")
        s.k("\n")

        # Feeder impedance
        kept = False
        if r.zchar > 72.0:
            if abs(r.zchar - 72.0) < 0.5:
                raise Unpredictable()
            s.cp("feeder: recalled ZCHAR question", "Use recalled value of ZCHAR? (Y/N):")
            s.junk_key("YyNn")
            kept = keep if keep is not None else rng.random() < 0.5
            s.k(self.yes_no(kept))
        if not kept:
            zaf = 120.0 * math.log(Ln / r.DIAF) - 270.0
            msf = r.SIGMA / math.sqrt(r.TAU)
            top = 601.0 / math.sqrt(601.0 / (4.0 * zaf * msf) + 1.0)
            if rng.random() < refuse_rate:
                s.ask(str(rng.randint(650, 5000)))
                s.cp("feeder: impedance too high", "Feeder impedance is too high")
            wanted = top * rng.uniform(0.05, 0.9)
            s.ask(number_text(wanted, rng.choice([0, 1, 2])))
            r.zchar = 100.0  # the search starts at 73 ohms
        r.calculated = True
        s.cp("feeder: impedances and balun", "Feeder Impedance =", "Input  Impedance =",
             "Do you wish to calculate geometry of the feeder for AO models? (Y/N)")
        s.junk_key("YyNn")
        if feedline is None:
            feedline = rng.random() < 0.6
        s.k(self.yes_no(feedline))
        if feedline:
            s.cp("feedline utility: square question", "Feedline Geometry Utility",
                 "Will you be using square tubing? (Y/N)")
            if square is None:
                square = rng.random() < 0.5
            s.ask(rng.choice(["Y", "y"]) if square else rng.choice(["N", "n", ""]))
            s.cp("feedline utility: tube size", "Feedline characteristic impedance =")
            if r.metric:
                s.ask(sig_text(rng.uniform(3.0, 40.0), 3))
            else:
                s.ask(sig_text(rng.uniform(0.125, 1.5), 3))
            s.cp("feedline utility: spacing" + (" (square tubing)" if square else " (round tubing)"),
                 "Feedline spacing =", "PRESS ENTER TO RETURN TO MAIN MENU")
            s.k("\n")
        else:
            s.cp("calculation end", "Do you wish to calculate geometry of the feeder",
                 "PRESS ENTER TO CONTINUE:")
            s.k("\n")
        return True

    # -- print / view menu: report and layout

    def zc_answer(self):
        rng = self.rng
        return str(rng.choice([rng.randint(30, 70), rng.randint(80, 450)]))

    def open_print_menu(self):
        """Key P; False (and back at the main menu) when nothing is entered."""
        self.k(self.rng.choice("Pp"))
        if not self.r.entered:
            self.refusal("print menu refused", "You must enter design parameters first.")
            return False
        return True

    def feeder_question(self, where):
        """The report's Zc question, asked when no feeder was chosen yet."""
        if self.r.zchar < 1:
            self.cp(f"report: feeder impedance question ({where})", "Enter Zc of LP feedline:")
            zc = self.zc_answer()
            self.ask(zc)
            self.r.zchar = float(zc)

    def report(self, destination):
        s, r, rng = self, self.r, self.rng
        if not s.open_print_menu():
            return
        s.cp("print / view menu", "View Design on Screen", "View Layout on Screen")
        if destination == "lpt1":
            s.k(rng.choice("Pp"))
            s.feeder_question("LPT1")
            s.cp("report to LPT1 complete", "Printing job complete!")
            s.k("\n")
            self.files.append("LPT1")
        else:
            s.k(rng.choice("Vv"))
            s.cp("report on screen: spacings", "re: ^D \\d+ = ", "PRESS ENTER TO CONTINUE:")
            s.k("\n")
            s.cp("report on screen: lengths", "re: ^L\\( ?\\d+ ?\\) = ", "PRESS ENTER TO CONTINUE:")
            s.k("\n")
            s.feeder_question("screen")
            s.cp("report on screen: summary", "Mean Spacing Factor =", "Printing job complete!")
            s.k("\n")
        r.calculated = True

    def layout(self, magnify=None):
        s, r, rng = self, self.r, self.rng
        if not s.open_print_menu():
            return
        s.k(rng.choice("Ll"))
        if not r.calculated:
            s.refusal("layout refused", "You must calculate the design before you view it.")
            return
        if magnify is None:
            magnify = rng.choice([0, 1, 1, 2, 3])
        s.cp("layout", "Magnify? (Y/N)", always=(magnify == 0))
        for i in range(magnify):
            s.junk_key("YyNn")
            s.k(rng.choice("Yy"))
            s.cp(f"layout magnified x{2 ** (i + 1)}", "Magnify? (Y/N)", always=(i == magnify - 1))
        s.k(rng.choice("Nn"))
        s.cp("layout end", "return to Main Menu")
        s.k("\n")

    # -- save menu and the writers

    def save(self, kind, base, **options):
        s, r, rng = self, self.r, self.rng
        s.k(rng.choice("Ss"))
        if not r.calculated:
            s.refusal("save refused", "You must calculate the design before you save it.")
            return
        s.cp("save menu", "SAVE  MENU", "Return to Main Menu          = M")
        if kind == "menu":
            s.k(rng.choice("Mm"))
            return
        if kind in ("lpa", "lpd"):
            if kind == "lpd":
                s.k(rng.choice("Dd"))
                r.fullformat = True
            else:
                s.k(rng.choice("Ll"))
            name = base + (".LPD" if r.fullformat else ".LPA")
            s.cp("parameter file name", "ENTER TOR-VA FILE NAME")
            s.ask(base)
            s.cp("parameter file saved (" + name[-3:] + ")", "saved to:   " + name)
            s.k("\n")
            self.files.append(name)
            snap = r.snapshot()
            if not r.fullformat:
                snap["ZCHAR"] = None
            self.saved[name] = snap
        elif kind == "nec":
            s.k(rng.choice("Nn"))
            self._nec(base, **options)
        elif kind in ("ao", "n4w"):
            s.k(rng.choice("Aa") if kind == "ao" else rng.choice("4$"))
            self._ao(base, kind == "n4w", **options)
        elif kind == "nw":
            s.k(rng.choice("Ww"))
            self._nw(base, **options)

    def words(self):
        rng = self.rng
        text = " ".join(rng.choice(["LPDA", "log periodic", "band", "test", "array", "VHF", "HF",
                                     "UHF", "design", "boom", "TV", "wideband"])
                        for _ in range(rng.randint(1, 4)))
        if rng.random() < 0.1:
            text += ", dropped after the comma"
        return text

    def _nec(self, base, termination=None, vertical=None, ground=None):
        s, r, rng = self, self.r, self.rng
        s.cp("NEC deck: file name", "Enter NEC file name")
        s.ask(base)
        s.ask(self.words())
        s.ask(rng.choice(["Tester 2026", "J. Smith 12/2026", "bench 1", "x"]))
        s.cp("NEC deck: termination question", "Add rear termination to antenna? (Y/N)")
        if termination is None:
            termination = rng.random() < 0.5
        farthest = r.L1 / 4.0
        if farthest < 0.6:
            termination = False  # no distance from 0.5 inch to L(1)/4 to speak of
        s.junk_key("NnYy")
        s.k(self.yes_no(termination))
        if termination:
            if rng.random() < 0.3:
                s.ask(rng.choice(["0.3", "0", "-2"]))
                s.cp("NEC deck: termination refused (too close)",
                     "Short distance must be positive and greater than 0.5 inch.")
            if rng.random() < 0.3:
                s.ask(sig_text(farthest * rng.uniform(1.2, 3.0), 4))
                s.cp("NEC deck: termination refused (too far)", "Short should be less than one-eigth")
            text = number_text(0.5 + (farthest - 0.5) * rng.uniform(0.1, 0.9), 2)
            if not (0.5 <= typed(text) <= farthest * 0.999):
                raise Unpredictable()
            s.ask(text)
        s.cp("NEC deck: polarization question", "Change polarization to Vertical? (Y/N)")
        if vertical is None:
            vertical = rng.random() < 0.4
        s.k(self.yes_no(vertical))
        if ground is None:
            ground = rng.random() < 0.4
        s.k(self.yes_no(ground))
        if ground:
            s.ask(sig_text(rng.uniform(10, 200), 3))
            s.ask(rng.choice(["13", "5", "15", "80", "3.5"]))
            s.ask(rng.choice(["0.005", "0.001", "0.03", ".01"]))
            s.ask(rng.choice(["60", "45", "90", "30", "75.5", "-30"]))
            s.cp("NEC deck: ground answered", "Enter angle from zenith for phi (azimuth) pattern:")
        s.ask(sig_text(r.F1 * rng.uniform(0.9, 1.0), 4))
        if rng.random() < 0.05:
            s.ask("0")
        else:
            steps = rng.randint(1, 60)
            s.ask(sig_text(max((r.FH - r.F1) / steps, 0.001), 3))
        s.cp("NEC deck: recommended frequencies", "Recommended number of frequencies for full range is")
        s.ask(str(rng.randint(1, 61)))
        name = base + ".NEC"
        s.cp("NEC deck written (termination %s, vertical %s, ground %s)"
             % ("yes" if termination else "no", "yes" if vertical else "no", "yes" if ground else "no"),
             "Enter Number of Frequencies:", "PRESS ENTER TO CONTINUE:")
        s.k("\n")
        self.files.append(name)

    def _rear_termination(self, model, wanted):
        """The AO / NEC4WIN95 / NW termination question (a typed answer)."""
        s, r, rng = self, self.r, self.rng
        farthest = r.L1 / 4.0
        s.cp(model + ": termination question", "Add rear termination to antenna? (Y/N)")
        if not wanted:
            s.ask(rng.choice(["N", "n"]))
            return "no"
        s.ask(rng.choice(["Y", "y", "", "yes"]))
        if abs(farthest - 1.0) < 0.02:
            raise Unpredictable()
        if farthest < 1.0:
            s.cp(model + ": rear element too short for a termination", "Rear element too short")
            return "none possible"
        if rng.random() < 0.3:
            s.ask(rng.choice(["0.5", "0", "-3", "abc"]))
            s.cp(model + ": termination refused (too close)",
                 "Short distance must be positive and greater than 1 inch.")
        if rng.random() < 0.3:
            s.ask(sig_text(farthest * rng.uniform(1.2, 3.0), 4))
            s.cp(model + ": termination refused (too far)", "Short should be less than one-eigth")
        low = 1.0
        value = low + (farthest - low) * rng.uniform(0.1, 0.9)
        text = number_text(value, 3)
        if not (1.0 <= typed(text) <= farthest * 0.999):
            text = number_text(low + (farthest - low) / 2, 4)
            if not (1.0 <= typed(text) <= farthest * 0.999):
                raise Unpredictable()
        s.ask(text)
        return "yes"

    def _ao(self, base, necwin, termination=None):
        s, r, rng = self, self.r, self.rng
        model = "NEC4WIN95 model" if necwin else "AO model"
        s.cp(model + ": file name", "Enter file name (with no extension):")
        s.ask(base)
        s.ask(self.words())
        if necwin:
            s.ask(self.words())
        s.ask(sig_text(rng.uniform(r.F1, r.FH), 4))
        s.ask(sig_text(rng.uniform(0.5, 6.0), 3))
        s.ask(sig_text(rng.uniform(0.1, 1.0), 3))
        if necwin:
            s.ask(str(rng.randint(3, 15)))
        if termination is None:
            termination = rng.random() < 0.5
        how = self._rear_termination(model, termination)
        name = base + (".N4W" if necwin else ".ANT")
        s.cp(f"{model} written (termination {how})", "Saving Design as", "PRESS ENTER TO CONTINUE:")
        s.k("\n")
        self.files.append(name)

    def _nw(self, base, sweep=None, termination=None):
        s, r, rng = self, self.r, self.rng
        s.cp("NW model: file name", "Enter NW file name")
        s.ask(base)
        s.ask(self.words())
        s.ask(sig_text(rng.uniform(r.F1, r.FH), 4))
        if sweep is None:
            sweep = rng.random() < 0.5
        if sweep:
            s.ask(rng.choice(["Y", "y"]))
            s.ask(sig_text(rng.uniform(3, 45), 3))
        else:
            s.ask(rng.choice(["N", "n", ""]))
        if termination is None:
            termination = rng.random() < 0.5
        how = self._rear_termination("NW model", termination)
        s.cp("NW model written (%s, termination %s)" % ("swept" if sweep else "straight", how),
             "Saving Design as 'NEC for Wires' input file.", "PRESS ENTER TO CONTINUE:")
        s.k("\n")
        self.files.append(base + ".ANT")

    # -- recall

    def recall(self, name, review_toggles=None, missing_first=False):
        s, r, rng = self, self.r, self.rng
        full = name.endswith(".LPD")
        if missing_first:
            s.k(rng.choice("Rr"))
            s.k(rng.choice("Dd") if full else rng.choice("Ll"))
            s.ask("NOSUCH")
            s.cp("recall refused: no such file", "Could not read NOSUCH")
            s.k("\n")
        s.k(rng.choice("Rr"))
        s.cp("recall menu", "RECALL MENU", "WARNING: If no files exist")
        s.junk_key("LlDdMm")
        s.k(rng.choice("Dd") if full else rng.choice("Ll"))
        s.cp("recall: file list (" + name[-3:] + ")",
             "No more LPD files found" if full else "No more LPA files found", name,
             "Enter filename (no extension) to recall:")
        s.ask(name[:-4])
        s.cp("recall finished", "Finished recalling parameters.", "PRESS 'ENTER' TO EDIT OR REVIEW PARAMETERS")
        s.k("\n")
        v = self.saved[name]
        # The file holds each value to 7 significant digits.
        r.F1, r.FH = default_text(v["F1"]), default_text(v["FH"])
        r.TAU, r.SIGMA = default_text(v["TAU"]), default_text(v["SIGMA"])
        r.BL, r.N = default_text(v["BL"]), v["N"]
        r.D1, r.L1, r.DIA = default_text(v["D1"]), default_text(v["L1"]), default_text(v["DIA"])
        if full:
            r.DIAF, r.DIAR = default_text(v["DIAF"]), default_text(v["DIAR"])
            r.zchar = default_text(v["ZCHAR"])
            r.fullformat = True
        else:
            r.DIAF = r.DIAR = r.DIA
        r.entered, r.calculated = True, False
        self._review_screen(review_toggles, after_recall=True)

    def recall_menu_only(self):
        s, rng = self, self.rng
        s.k(rng.choice("Rr"))
        s.cp("recall menu", "RECALL MENU")
        s.k(rng.choice("Mm"))

    def calculation_predictable(self):
        """Whether it is clear if a calculation now gets past the element
        tables: after recalling a short parameter file every element counts
        as the rear one's diameter, which often makes the front one too thick."""
        r = self.r
        ldf, _ = front_length_ratio(r.L1, r.TAU, r.N, r.DIAF)
        return abs(ldf - 10.0) > 0.5


# ---------------------------------------------------------------------------
# Designs and their two sessions.


def random_design(rng):
    """The physical design: band, rear element, design ratios."""
    if rng.random() < 0.04:
        # UHF: a rear element under 4 inches leaves no room for the AO and
        # NW models' rear termination
        F1 = rng.uniform(1500, 3000)
    else:
        F1 = math.exp(rng.uniform(math.log(1.8), math.log(1400)))
    F1t = sig_text(F1, 4)
    F1 = typed(F1t)
    roll = rng.random()
    if roll < 0.08:
        ratio = rng.uniform(1.03, 1.17)
    else:
        ratio = math.exp(rng.uniform(math.log(1.25), math.log(14.5)))
    FH = min(F1 * ratio, 9990.0)
    if FH / F1 < 1.02:
        FH = F1 * 1.05
    FHt = sig_text(FH, 5)
    L1 = 5904.0 / F1
    thick = rng.random() < 0.06 and L1 / 7.5 < 7.5
    if thick:
        dia = L1 / rng.uniform(5.0, 8.5)
    else:
        dia = L1 / math.exp(rng.uniform(math.log(16), math.log(3000)))
    dia = min(max(dia, 0.013), 7.5)
    tau = number_text(rng.uniform(0.775, 0.975), rng.choice([2, 3]))
    sigma = number_text(rng.uniform(0.02, 0.2), rng.choice([2, 3]))
    # Element count for the other method: near a TAU of its own
    FA = 1.3 * typed(FHt)
    tau_ec = rng.uniform(0.76, 0.97)
    N = int(round(math.log(FA / F1) / -math.log(tau_ec))) + 1
    N = min(max(N, 4), 65)
    return dict(F1=F1t, FH=FHt, DIAR=dia, tau=tau, sigma=sigma, N=N,
                sigma_ec=rng.uniform(0.03, 0.19), thick=thick)


def session_a(rng, design, idx, cut_scale):
    """Entry, review, calculation, report, layout, all five files, recall."""
    s = Session(rng, "A", cut_scale)
    metric = rng.random() < 0.5
    s.start(metric, instructions=rng.random() < 0.08)
    if rng.random() < 0.3:
        s.refused_screens()
    method = rng.choice(["tausigma", "count"])
    known = method == "count" and rng.random() < 0.5
    s.method = method
    s.entry(design, method, known, refusals=0.15)
    if rng.random() < 0.7:
        s.review()
    s.calculate()
    # On LPT1 after the calculation; after a refused calculation (front
    # element too thick) the report asks for the feeder impedance and
    # completes the record the writers need.
    s.report("lpt1")
    if rng.random() < 0.6:
        s.report("screen")
    s.layout()
    tag = f"{idx:04d}"
    s.save("lpa", "P" + tag)
    s.save("lpd", "Q" + tag)
    exports = [("nec", "N" + tag), ("ao", "A" + tag), ("n4w", "W" + tag), ("nw", "X" + tag)]
    rng.shuffle(exports)
    for kind, base in exports:
        s.save(kind, base)
    if rng.random() < 0.1:
        s.save("menu", "")
    if rng.random() < 0.1:
        s.recall_menu_only()
    s.recall(rng.choice(["P" + tag + ".LPA", "Q" + tag + ".LPD"]),
             missing_first=rng.random() < 0.15)
    if s.calculation_predictable() and rng.random() < 0.7:
        s.calculate()
    if rng.random() < 0.1:
        s.help()
    s.quit()
    return s


def session_b(rng, design, idx, cut_scale, first_method):
    """The other method and unit, the report before any calculation, an edit
    from the review screen, recall of both parameter files and the writers'
    other options."""
    s = Session(rng, "B", cut_scale)
    metric = rng.random() < 0.5
    s.start(metric)
    method = "count" if first_method == "tausigma" else "tausigma"
    known = method == "count" and rng.random() < 0.6
    s.entry(design, method, known, refusals=0.3)
    s.layout()  # refused: not calculated
    s.report(rng.choice(["lpt1", "screen"]))  # asks for the feeder impedance
    s.layout(magnify=rng.choice([0, 1, 2]))
    tag = f"{idx:04d}"
    s.save("lpa", "R" + tag)
    # Edit from the review screen: the first method again
    other_known = first_method == "count" and rng.random() < 0.5
    s.review(edit=(design, first_method, other_known, 0.15))
    if s.calculate(feedline=True, square=rng.random() < 0.5) is not False:
        s.save("lpd", "S" + tag)
        s.save("nec", "T" + tag)
        s.save(rng.choice(["ao", "n4w"]), "U" + tag)
        s.save("nw", "V" + tag)
        s.recall("S" + tag + ".LPD")
        if s.calculation_predictable():
            s.calculate(keep=rng.random() < 0.6)
    s.recall("R" + tag + ".LPA")
    if s.calculation_predictable() and rng.random() < 0.5:
        s.calculate()
    s.quit()
    return s


# The band analysis runs the design in nec2c, one engine per processor,
# at 41 to 241 frequencies; the feeder tuning does that for some fourteen
# feeders. Only designs whose model is small enough get these sessions, so
# that a run takes seconds: the model's segments are about a twentieth of
# the shortest wavelength long, at least five an element.
ANALYSIS_SEGMENTS = 160
TUNING_SEGMENTS = 120


def model_segments(r):
    """The segments of the program's analysis model of the record's design."""
    segment_in = 299.792458 / r.FH * INCHES_PER_METRE / 20.0
    total, L = 0, r.L1
    for _ in range(r.N):
        odd = 2.0 * round((L / segment_in - 1.0) / 2.0) + 1.0
        total += max(int(odd), 5)
        L *= r.TAU
    return total


def begin_band_analysis(s, design, segments):
    """Start-up, the design entered by TAU and SIGMA, the calculation and key
    A of the print / view menu; False when the design is not one for the
    band analysis or its model has more than `segments` segments."""
    r = s.r
    try:
        s.start(s.rng.random() < 0.5)
        s.entry(design, "tausigma", False, refusals=0)
        # Elements spaced well wider than their diameters (the same ratio
        # all along the array), or the analysis refuses the design.
        if model_segments(r) > segments or not r.D1 > 2.0 * r.DIAR:
            return False
        if not s.calculate(refuse_rate=0):
            return False
    except Unpredictable:
        return False
    s.open_print_menu()
    s.k(s.rng.choice("Aa"))
    return True


def session_c(idx, seed, design, cut_scale, tune):
    """The band analysis of the design entered by TAU and SIGMA: the band
    picture, its marker moved, the pattern, both Smith charts, the result
    files, and with `tune` the feeder tuning, its kept feeder in the report
    and in a parameter file. None when the design is not one for it.

    Every run of this session starts the engines again, so it is cut only at
    the analysis screens (each of them every time), never at the screens
    that show the engines' progress and the time left, nor at the screens
    the other sessions cover."""
    rng = random.Random(f"{seed}:{idx}:analysis")
    s = Session(rng, "T" if tune else "C", 0)
    cut = cut_scale > 0

    def acp(screen, *markers):
        if cut:
            s.checkpoints.append(Checkpoint(s.length, screen, markers))

    tag = f"{idx:04d}"
    if not begin_band_analysis(s, design, TUNING_SEGMENTS if tune else ANALYSIS_SEGMENTS):
        return None
    acp("band analysis: band picture", "NEC-2 analysis in free space (nec2c)", "Worst SWR:",
        "Left/Right/Home/End marker")
    s.k("{RIGHT}" * rng.randint(1, 6) + rng.choice(["", "{LEFT}"]))
    acp("band analysis: band picture: marker moved right", "NEC-2 analysis in free space (nec2c)", " SWR/Zin")
    s.k("{END}")
    acp("band analysis: band picture: marker at the end", "NEC-2 analysis in free space (nec2c)", " SWR/Zin")
    s.k(rng.choice("Pp"))
    acp("band analysis: pattern at the highest frequency", "Radiation pattern at", "Front-to-rear",
        "Press any key to return to the band picture.")
    s.k(rng.choice(["x", " ", "\n"]))
    s.k("{HOME}" + "{RIGHT}" * rng.randint(0, 4))
    s.k(rng.choice("Zz"))
    acp("band analysis: Smith chart normalised to Zin", "Smith chart, normalised to Zin =",
        "Z: normalise to 50 ohms")
    s.k(rng.choice("Zz"))
    acp("band analysis: Smith chart normalised to 50 ohms", "Smith chart, normalised to 50 ohms",
        "Z: normalise to Zin")
    s.k(rng.choice(["x", " "]))
    s.k(rng.choice("Ss"))
    s.ask("B" + tag)
    acp("band analysis: band results saved", f"Results saved to B{tag}.CSV and B{tag}.S1P",
        "Press any key to return to the band picture.")
    s.files += ["B" + tag + ".CSV", "B" + tag + ".S1P"]
    s.k(rng.choice(["x", " "]))
    if tune:
        s.k(rng.choice("Tt"))
        acp("band analysis: feeder tuning: the candidates", "Feeder tuning in nec2c:", "<- chosen",
            "K keeps the chosen feeder; any other key returns to the band picture.")
        s.k(rng.choice("Kk"))
        acp("band analysis: feeder tuning: the chosen feeder kept", "Feeder impedance ZCHAR",
            "Nothing else of the design has changed; it stays calculated.", "PRESS ENTER TO CONTINUE:")
        s.k("\n")
        # The report on the screen, its pages as the other sessions see them.
        s.k(rng.choice("Pp") + rng.choice("Vv") + "\n\n")
        acp("band analysis: report of the tuned design: summary", "Characteristic Z of Feedline =",
            "Printing job complete!")
        s.k("\n")
        s.save("lpd", "K" + tag)
    else:
        s.k("\n")
    s.quit()
    return s


# Key G of the band picture: where the array is analysed. A ground sweep
# runs the engines twice (over the ground and, beside it, in free space),
# and real ground by Sommerfeld-Norton costs more than free space, so only
# the designs with the smallest models get these sessions.
GROUND_SEGMENTS = 80
# The optimiser's limits are kept small (the fewest elements the band
# needs, or one more, on the design's boom), so that it tries a handful of
# shapes and each optimisation takes seconds.
OPTIMISE_SEGMENTS = 120
OPTIMISE_MOST_ELEMENTS = 7
GROUND_PRESETS = ("very good ground", "good ground", "average ground", "poor ground", "very poor ground",
                  "sea water", "fresh water")
GROUND_WAYS = ("preset", "perfect", "typed")


def engine_cp(s, cut, screen, *markers):
    """A checkpoint of a session that starts the engines: made every time
    (the draw of the other sessions is not made, so their scripts stay)."""
    if cut:
        s.checkpoints.append(Checkpoint(s.length, screen, markers))


def height_text(s, height_in):
    """A boom height as typed at the ground dialogue, in the display unit."""
    return sig_text(height_in / 39.37 if s.r.metric else height_in / 12.0, 3)


def choose_ground(s, cut, way, label):
    """Key G at the band picture and a ground chosen `way` (a preset,
    perfect ground or typed constants), horizontal or vertical elements at
    a height in the display unit; the band is then analysed over it.
    Returns the ground's name as the screens say it."""
    rng, r = s.rng, s.r
    s.k(rng.choice("Gg"))
    engine_cp(s, cut, label + ": ground menu", "Where the array is analysed, now in free space:",
              "Esc  keeps it as it is")
    if way == "perfect":
        s.k(rng.choice("Pp"))
        place = "over perfect ground"
    elif way == "preset":
        i = rng.randrange(len(GROUND_PRESETS))
        s.k(str(i + 1))
        place = "over " + GROUND_PRESETS[i]
    else:
        s.k(rng.choice("Cc"))
        s.ask(rng.choice(["", "5", "20", "81", "3.5"]))
        s.ask(rng.choice(["", "0.001", "0.01", "0.03"]))
        place = "over ground of"
    s.k(rng.choice(["h", "H", "v", "V", "\n"]))
    # From a little above half the longest element up: clear of the ground
    # either way the elements lie.
    s.ask(height_text(s, r.L1 * rng.uniform(0.7, 1.5)))
    return place


def ground_refusals(s, cut):
    """Key G at the band picture in free space, answers the dialogue refuses
    and asks again (a dielectric constant out of range, 1 and 0 S/m, which
    is free space, a height at which the elements touch the ground), then
    Escape: the band picture stays in free space."""
    rng, r = s.rng, s.r
    s.k(rng.choice("Gg"))
    engine_cp(s, cut, "ground: menu", "Where the array is analysed, now in free space:", "Esc  keeps it as it is")
    s.k(rng.choice("Cc"))
    engine_cp(s, cut, "ground: dielectric constant question", "Relative dielectric constant of the ground (average 13):")
    s.ask(rng.choice(["0.5", "150", "101"]))
    engine_cp(s, cut, "ground refused: dielectric constant",
              "The relative dielectric constant of a ground is from 1 to 100",
              "Relative dielectric constant of the ground (average 13):")
    s.ask("1")
    s.ask("0")
    engine_cp(s, cut, "ground refused: 1 and 0 S/m is free space", "that is free space (key F).",
              "Conductivity of the ground, S/m (average 0.005):")
    s.ask(rng.choice(["", "0.002"]))
    s.k(rng.choice("Vv"))
    unit = "metres" if r.metric else "feet"
    engine_cp(s, cut, "ground: height question", "Height of the boom above the ground, " + unit + ":")
    s.ask(rng.choice(["0", "0.01"]))
    engine_cp(s, cut, "ground refused: an element touches the ground",
              "an element touches the ground: the boom must be above",
              "Height of the boom above the ground, " + unit + ":")
    s.k("{ESC}")
    engine_cp(s, cut, "ground: left with Escape, band picture in free space", "NEC-2 analysis in free space (nec2c)",
              "Worst SWR:", "G ground")


def session_g(idx, seed, design, cut_scale, way):
    """The band analysis over ground: refusals at key G, then a ground
    chosen `way`, and over it the band picture, the marker, the pattern,
    both Smith charts and the result files. None when the design's model
    is too large for it. Cut only at screens that wait for a key."""
    rng = random.Random(f"{seed}:{idx}:ground")
    s = Session(rng, "G", 0)
    cut = cut_scale > 0
    tag = f"{idx:04d}"
    if not begin_band_analysis(s, design, GROUND_SEGMENTS):
        return None
    engine_cp(s, cut, "ground: band picture in free space", "NEC-2 analysis in free space (nec2c)", "G ground")
    ground_refusals(s, cut)
    place = choose_ground(s, cut, way, "ground")
    engine_cp(s, cut, f"ground ({way}): band picture", "NEC-2 (nec2c) " + place, "Worst SWR:",
              "Left/Right/Home/End marker")
    s.k("{RIGHT}" * rng.randint(1, 6) + rng.choice(["", "{LEFT}"]))
    engine_cp(s, cut, f"ground ({way}): band picture: marker moved", "NEC-2 (nec2c) over", "G ground")
    s.k(rng.choice("Pp"))
    engine_cp(s, cut, f"ground ({way}): pattern", "Radiation pattern at", place[:12],
              "Press any key to return to the band picture.")
    s.k(rng.choice(["x", " ", "\n"]))
    s.k("{END}" + rng.choice("Zz"))
    engine_cp(s, cut, f"ground ({way}): Smith chart normalised to Zin", "Smith chart, normalised to Zin =")
    s.k(rng.choice("Zz"))
    engine_cp(s, cut, f"ground ({way}): Smith chart normalised to 50 ohms", "Smith chart, normalised to 50 ohms")
    s.k(rng.choice(["x", " "]))
    s.k(rng.choice("Ss"))
    s.ask("H" + tag)
    engine_cp(s, cut, f"ground ({way}): band results saved", f"Results saved to H{tag}.CSV and H{tag}.S1P",
              "Press any key to return to the band picture.")
    s.files += ["H" + tag + ".CSV", "H" + tag + ".S1P"]
    s.k(rng.choice(["x", " "]))
    s.k("\n")
    s.quit()
    return s


def fewest_elements(r):
    """The fewest elements the optimiser's screen can give the band: at its
    lowest TAU, 0.78, or 4."""
    FA = f32(f32(1.3) * r.FH)
    return max(4, tau_sigma_count(r.F1, FA, f32(0.78)))


def optimise(s, cut, label, most, over_ground):
    """Key O at the band picture: the limits (a refused boom or element
    count now and then, the design's boom, `most` elements, an SWR and a
    front-to-back), the designs compared, K, and the kept design."""
    rng, r = s.rng, s.r
    s.k(rng.choice("Oo"))
    engine_cp(s, cut, label + ": the limits", "Optimise the array in the NEC-2 engine nec2c",
              "Longest boom, " + ("metres" if r.metric else "feet"))
    if rng.random() < 0.5:
        s.ask("0")
        engine_cp(s, cut, label + " refused: boom", "The boom must be longer than 0")
    s.ask("")
    if rng.random() < 0.5:
        s.ask(rng.choice(["3", "4.5", "70"]))
        engine_cp(s, cut, label + " refused: element count", "The element count must be a whole number from 4 to")
    s.ask(str(most))
    s.ask(rng.choice(["", "2", "1.8", "3"]))
    s.ask(rng.choice(["", "10", "6.5", "0"]))
    engine_cp(s, cut, label + ": the designs compared", "Optimised in nec2c:", "Entered by",
              "Measured over perfect ground at" if over_ground else "Measured in free space.",
              "K keeps the chosen design")
    s.k(rng.choice("Kk"))
    engine_cp(s, cut, label + ": the chosen design kept", "The band and the rear element are as they were",
              "PRESS ENTER TO CONTINUE:")
    s.k("\n")


def session_o(idx, seed, design, cut_scale, over_ground):
    """The optimiser with small limits through its result screen and K,
    the kept design saved as a .LPD; with `over_ground` the band picture is
    over perfect ground first. None when the band needs too many elements
    or the model is too large."""
    rng = random.Random(f"{seed}:{idx}:optimise")
    s = Session(rng, "O", 0)
    cut = cut_scale > 0
    tag = f"{idx:04d}"
    if not begin_band_analysis(s, design, GROUND_SEGMENTS if over_ground else OPTIMISE_SEGMENTS):
        return None
    most = fewest_elements(s.r) + rng.randint(0, 1)
    if most > OPTIMISE_MOST_ELEMENTS:
        return None
    label = "optimiser over ground" if over_ground else "optimiser"
    engine_cp(s, cut, label + ": band picture in free space", "NEC-2 analysis in free space (nec2c)", "O optimise")
    if over_ground:
        place = choose_ground(s, cut, "perfect", label)
        engine_cp(s, cut, label + ": band picture over ground", "NEC-2 (nec2c) " + place, "O optimise")
    optimise(s, cut, label, most, over_ground)
    s.save("lpd", "O" + tag)
    s.quit()
    # What the runs of torva-analyse on the saved design need to know.
    s.analyse_info = dict(most=most, L1=s.r.L1, metric=s.r.metric)
    return s


# torva-analyse on the design a session saved: plain, tuned, optimised
# (small limits) and over ground, writing each kind of file, and refusals
# of bad options and of a missing file. Each run starts in a directory of
# its own holding only the design file.
def analyse_session(idx, seed, source, info):
    rng = random.Random(f"{seed}:{idx}:analyse")
    name = source[1]
    unit = "m" if info["metric"] else "ft"
    height = sig_text(info["L1"] * rng.uniform(0.7, 1.5) / (39.37 if info["metric"] else 12.0), 3) + unit
    ground = rng.choice(["perfect", "very-good", "good", "average", "poor", "very-poor", "sea", "fresh",
                         "13,0.005", "5,0.001"])
    vertical = ["--vertical"] if rng.random() < 0.5 else []
    runs = [
        ("plain", [name], 0, [], ["re: ^[A-Za-z]"]),
        ("plain, CSV and Touchstone files", ["--csv", "a.csv", "--s1p", "a.s1p", name], 0, ["a.csv", "a.s1p"], []),
        ("tuned", ["--tune", "--csv", "t.csv", name], 0, ["t.csv"], ["Feeder tuning in nec2c:", "<- chosen"]),
        ("tuned, two engines, Touchstone", ["--jobs", "2", "--tune", "--s1p", "t.s1p", name], 0, ["t.s1p"],
         ["Feeder tuning in nec2c:"]),
        ("optimised", ["--optimise", "--elements", str(info["most"]), "--swr", rng.choice(["2", "1.8"]),
                       "--fb", rng.choice(["10", "6"]), "--out", "o.LPD", "--csv", "o.csv", "--s1p", "o.s1p", name],
         0, ["o.LPD", "o.csv", "o.s1p"], ["Optimised in nec2c:", "<- chosen"]),
        ("over ground", ["--ground", ground, "--height", height] + vertical + ["--csv", "g.csv", "--s1p", "g.s1p", name],
         0, ["g.csv", "g.s1p"], []),
        ("refused: unknown option", ["--frobnicate", name], 2, [], ["unknown option"]),
        ("refused: missing file", ["NOSUCH.LPD"], 1, [], ["cannot read NOSUCH.LPD"]),
        ("refused: unknown ground", ["--ground", "mud", "--height", height, name], 2, [], ["--ground 'mud'"]),
        ("refused: ground without a height", ["--ground", ground, name], 2, [], ["needs the boom's height"]),
        ("refused: element touches the ground", ["--ground", ground, "--height", "0.01" + unit, "--vertical", name],
         1, [], ["an element touches the ground"]),
        ("refused: too few elements", ["--optimise", "--elements", "3", name], 2, [], ["--elements '3'"]),
        ("refused: optimise and tune", ["--tune", "--optimise", name], 2, [], ["do not go together"]),
    ]
    return dict(name="Y", source=list(source), checkpoints=[], files=[], script="",
                runs=[dict(screen="torva-analyse: " + what, args=args, rc=rc, files=files, markers=markers)
                      for what, args, rc, files, markers in runs])


def generate_design(idx, seed, cut_scale):
    """Design number idx and its two sessions (the same for the same seed)."""
    for attempt in range(50):
        rng = random.Random(f"{seed}:{idx}:{attempt}")
        design = random_design(rng)
        try:
            a = session_a(rng, design, idx, cut_scale)
            b = session_b(rng, design, idx, cut_scale, a.method)
        except Unpredictable:
            continue
        return design, [a, b]
    raise RuntimeError(f"design {idx}: no predictable script found")


def stored(sessions):
    return [dict(name=s.name, script=s.script(), files=sorted(set(s.files)),
                 checkpoints=[[c.pos, c.screen, c.markers] for c in s.checkpoints]) for s in sessions]


def generate(idx, seed, cut_scale):
    """The sessions of design number idx (the same for the same seed)."""
    return stored(generate_design(idx, seed, cut_scale)[1])


def analysis_picks(count, seed, cut_scale, wanted, tuned, grounds=0, optimised=0, analysed=0):
    """The designs that also go through the band analysis: `wanted` of them,
    one from each of as many even stretches of the design numbers (the first
    in its stretch whose model is small enough), the first `tuned` of those
    whose model is smaller still also through the feeder tuning. Likewise,
    each picked from even stretches of its own, `grounds` designs through
    key G (the ways of choosing a ground in turn) and `optimised` through the
    optimiser (the first of them over ground), and of those the first
    `analysed` saved designs through torva-analyse. Returns {design number:
    its sessions, those of the engines last}."""
    extra = {}
    designs = {}

    def design_of(idx):
        if idx not in designs:
            designs[idx] = generate_design(idx, seed, cut_scale)
        return designs[idx]

    def pick(n, make):
        n = min(n, count)
        for k in range(n):
            for idx in range(k * count // n, (k + 1) * count // n):
                session = make(k, idx, design_of(idx)[0])
                if session is not None:
                    extra.setdefault(idx, []).append(session)
                    break

    def analysis(k, idx, design):
        tune = sum(1 for ss in extra.values() for s in ss if s.name == "T") < tuned
        return session_c(idx, seed, design, cut_scale, tune) or \
            (session_c(idx, seed, design, cut_scale, False) if tune else None)

    pick(wanted, analysis)
    pick(grounds, lambda k, idx, design: session_g(idx, seed, design, cut_scale, GROUND_WAYS[k % len(GROUND_WAYS)]))
    pick(optimised, lambda k, idx, design: session_o(idx, seed, design, cut_scale, k == 0))
    picks = {}
    left = analysed
    for idx in sorted(extra):
        sessions = stored(design_of(idx)[1] + extra[idx])
        for s in extra[idx]:
            if s.name == "O" and left > 0:
                sessions.append(analyse_session(idx, seed, (f"d{idx:04d}O-end", f"O{idx:04d}.LPD"),
                                                s.analyse_info))
                left -= 1
        picks[idx] = sessions
    return picks


ENGINE_SESSIONS = ("C", "T", "G", "O")  # the band analysis, with the feeder tuning, over ground, optimised
ANALYSE_SESSION = "Y"  # torva-analyse on a saved design


def runs_of(idx, sessions):
    """Every run of a design: each whole session and each of its checkpoints."""
    runs = []
    for sess in sessions:
        if sess["name"] == ANALYSE_SESSION:
            for n, a in enumerate(sess["runs"]):
                runs.append(dict(id=f"d{idx:04d}{sess['name']}-{n:02d}", script="", screen=a["screen"],
                                 markers=a["markers"], quit=False, files=a["files"], engine=True,
                                 analyse=dict(args=a["args"], rc=a["rc"], source=sess["source"])))
            continue
        script = sess["script"]
        engine = sess["name"] in ENGINE_SESSIONS
        for n, (pos, screen, markers) in enumerate(sess["checkpoints"]):
            runs.append(dict(id=f"d{idx:04d}{sess['name']}-{n:02d}", script=script[:pos], screen=screen,
                             markers=markers, quit=False, files=[], engine=engine))
        runs.append(dict(id=f"d{idx:04d}{sess['name']}-end", script=script, screen="whole session",
                         markers=[], quit=True, files=sess["files"], engine=engine))
    return runs


# ---------------------------------------------------------------------------
# Running the binaries.


def run_binary(binary, script, scratch, timeout):
    """One run in a fresh directory: rows, end line, exit status, picture, files."""
    work = tempfile.mkdtemp(prefix="run-", dir=scratch)
    ppm = work + ".ppm"
    try:
        try:
            p = subprocess.run([binary, "--ppm", ppm], input=script.encode("latin-1"), cwd=work,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                               env=_child_env())
            out = dict(stdout=p.stdout, stderr=p.stderr, rc=p.returncode)
        except subprocess.TimeoutExpired as e:
            out = dict(stdout=e.stdout or b"", stderr=(e.stderr or b"") + b"\n[timed out]", rc=-999)
        try:
            with open(ppm, "rb") as f:
                out["ppm"] = f.read()
        except OSError:
            out["ppm"] = None
        files = {}
        for root, dirs, names in os.walk(work):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, work)] = f.read()
        out["files"] = files
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)
        try:
            os.unlink(ppm)
        except OSError:
            pass


def run_analyse(binary, args, input_name, input_data, scratch, timeout):
    """One run of torva-analyse in a fresh directory holding only the design
    file: standard output and error, exit status and the files written."""
    work = tempfile.mkdtemp(prefix="analyse-", dir=scratch)
    try:
        with open(os.path.join(work, input_name), "wb") as f:
            f.write(input_data)
        try:
            p = subprocess.run([binary] + args, stdin=subprocess.DEVNULL, cwd=work, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=timeout, env=_child_env())
            out = dict(stdout=p.stdout, stderr=p.stderr, rc=p.returncode, ppm=None)
        except subprocess.TimeoutExpired as e:
            out = dict(stdout=e.stdout or b"", stderr=(e.stderr or b"") + b"\n[timed out]", rc=-999, ppm=None)
        files = {}
        for root, dirs, names in os.walk(work):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, work)
                with open(path, "rb") as f:
                    data = f.read()
                # The design file is the run's input; it counts only if changed.
                if rel != input_name or data != input_data:
                    files[rel] = data
        out["files"] = files
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


_ENV = None


def _child_env():
    global _ENV
    if _ENV is None:
        _ENV = dict(os.environ)
        _ENV.update(LC_ALL="C", LANG="C", TZ="UTC")
    return _ENV


def rows_of(out):
    return out["stdout"].decode("latin-1").split("\n")


def check_reached(run, out):
    """Whether a run ended where its script meant it to end."""
    end = out["stderr"].decode("latin-1")
    if run.get("analyse"):
        if out.get("missing_input"):
            return False, out["missing_input"]
        if out["rc"] != run["analyse"]["rc"]:
            return False, f"exit status {out['rc']}, not {run['analyse']['rc']}: " + end.strip()[:200]
        missing = [f for f in run["files"] if f not in out["files"]]
        if missing:
            return False, "files missing: " + ", ".join(missing)
        if run["analyse"]["rc"] == 0 and not out["stdout"] and not run["files"]:
            return False, "nothing on standard output"
        rows = (out["stdout"] + out["stderr"]).decode("latin-1").split("\n")
        text = "\n".join(rows)
        for m in run["markers"]:
            if m.startswith("re: "):
                if not any(re.search(m[4:], row) for row in rows):
                    return False, "output lacks /" + m[4:] + "/"
            elif m not in text:
                return False, "output lacks '" + m + "'"
        return True, ""
    if run["quit"]:
        if "end: quit" not in end:
            return False, "did not reach the quit screen"
        missing = [f for f in run["files"] if f not in out["files"]]
        if missing:
            return False, "files missing: " + ", ".join(missing)
        return True, ""
    if "end: keys exhausted" not in end:
        return False, "did not stop at the checkpoint"
    rows = rows_of(out)
    text = "\n".join(rows)
    for m in run["markers"]:
        if m.startswith("re: "):
            if not any(re.search(m[4:], row) for row in rows):
                return False, "screen lacks /" + m[4:] + "/"
        elif m not in text:
            return False, "screen lacks '" + m + "'"
    return True, ""


# ---------------------------------------------------------------------------
# Comparing.


def text_diff(label, a, b, lines=8):
    da = a.decode("latin-1").splitlines()
    db = b.decode("latin-1").splitlines()
    diff = list(difflib.unified_diff(da, db, "before/" + label, "after/" + label, n=1, lineterm=""))
    if not diff and a != b:
        # Same lines, different bytes (line ends): show the first difference.
        i = next(i for i in range(min(len(a), len(b)) + 1) if i >= min(len(a), len(b)) or a[i] != b[i])
        diff = [f"{label}: first differing byte at offset {i} "
                f"(before {a[i:i + 16]!r}, after {b[i:i + 16]!r}; sizes {len(a)} / {len(b)})"]
    return diff[:lines + 2] + (["  ..."] if len(diff) > lines + 2 else [])


def ppm_diff(a, b):
    if a is None or b is None:
        return ["picture: " + ("missing before" if a is None else "missing after")]
    head = b"P6\n640 480\n255\n"
    if not (a.startswith(head) and b.startswith(head)) or len(a) != len(b):
        return [f"picture: headers or sizes differ ({len(a)} / {len(b)} bytes)"]
    line = 640 * 3
    rows = [y for y in range(480) if a[len(head) + y * line:len(head) + (y + 1) * line] !=
            b[len(head) + y * line:len(head) + (y + 1) * line]]
    y = rows[0]
    start = len(head) + y * line
    x = next(i for i in range(640) if a[start + 3 * i:start + 3 * i + 3] != b[start + 3 * i:start + 3 * i + 3])
    text_rows = sorted({r // 16 + 1 for r in rows})
    return [f"picture: {len(rows)} pixel lines differ, in text rows {text_rows[0]}-{text_rows[-1]}; "
            f"first pixel at x={x} y={y} (text row {y // 16 + 1}, column {x // 8 + 1})"]


def compare(before, after):
    """The differences between two runs' outputs, as lines of text."""
    lines = []
    if before["stdout"] != after["stdout"]:
        lines += text_diff("screen rows", before["stdout"], after["stdout"])
    if before["stderr"] != after["stderr"]:
        lines += text_diff("standard error", before["stderr"], after["stderr"])
    if before["rc"] != after["rc"]:
        lines.append(f"exit status: {before['rc']} / {after['rc']}")
    if before["ppm"] != after["ppm"]:
        lines += ppm_diff(before["ppm"], after["ppm"])
    names = sorted(set(before["files"]) | set(after["files"]))
    for name in names:
        a, b = before["files"].get(name), after["files"].get(name)
        if a is None:
            lines.append(f"file {name}: only after")
        elif b is None:
            lines.append(f"file {name}: only before")
        elif a != b:
            lines += text_diff(name, a, b)
    return lines


# Saved outputs: one zip archive per design. Each distinct output (rows,
# picture, file) is stored once under its hash; index.json tells, for each
# run, which output is which. The checkpoint runs of a session repeat most
# of each other's files, so this keeps the archive small.


class SavedDesign:
    def __init__(self, path, mode):
        self.zf = zipfile.ZipFile(path, mode, zipfile.ZIP_DEFLATED, compresslevel=6)
        self.blobs = set()
        self.index = {} if mode == "w" else json.loads(self.zf.read("index.json"))

    def _put(self, data):
        h = hashlib.sha1(data).hexdigest()
        if h not in self.blobs:
            self.zf.writestr("blobs/" + h, data)
            self.blobs.add(h)
        return h

    def save(self, run_id, out):
        self.index[run_id] = dict(stdout=self._put(out["stdout"]), stderr=self._put(out["stderr"]),
                                  rc=out["rc"], ppm=None if out["ppm"] is None else self._put(out["ppm"]),
                                  files={n: self._put(d) for n, d in out["files"].items()})

    def load(self, run_id):
        e = self.index[run_id]
        get = lambda h: self.zf.read("blobs/" + h)
        return dict(stdout=get(e["stdout"]), stderr=get(e["stderr"]), rc=e["rc"],
                    ppm=None if e["ppm"] is None else get(e["ppm"]),
                    files={n: get(h) for n, h in e["files"].items()})

    def close(self):
        if self.zf.mode == "w":
            self.zf.writestr("index.json", json.dumps(self.index))
        self.zf.close()


# ---------------------------------------------------------------------------
# One design, in a worker process.


def design_task(job):
    idx, cfg = job["idx"], job["cfg"]
    sessions = job["sessions"] or generate(idx, cfg["seed"], cfg["cut_scale"])
    runs = runs_of(idx, sessions)
    scratch = cfg["scratch"]
    results = []
    name = f"d{idx:04d}.zip"
    saved = SavedDesign(os.path.join(cfg["save"], "runs", name), "w") if cfg["save"] else None
    stored = SavedDesign(os.path.join(cfg["against"], "runs", name), "r") if cfg["against"] else None
    try:
        sources = {}  # whole sessions' outputs, as the before-binary gave them
        for run in runs:
            timeout = cfg["engine_timeout"] if run["engine"] else cfg["timeout"]
            before = after = None
            a = run.get("analyse")
            if a is not None:
                # Both binaries get the design file one session wrote, as
                # the before-binary (or the saved outputs) wrote it.
                source_id, input_name = a["source"]
                data = sources.get(source_id, {}).get("files", {}).get(input_name)
                if data is None:
                    missing = dict(stdout=b"", stderr=b"", rc=-998, ppm=None, files={},
                                   missing_input=f"no {input_name} from {source_id}")
                    results.append(dict(id=run["id"], screen=run["screen"], quit=False, reached=False,
                                        why=missing["missing_input"], engine=True, analyse=True, files=[],
                                        nfiles=0))
                    if saved is not None:
                        saved.save(run["id"], missing)
                    continue
                if stored is not None:
                    before = stored.load(run["id"])
                elif cfg["before_analyse"]:
                    before = run_analyse(cfg["before_analyse"], a["args"], input_name, data, scratch, timeout)
                if cfg["after"]:
                    after = run_analyse(cfg["after_analyse"], a["args"], input_name, data, scratch, timeout)
            else:
                if stored is not None:
                    before = stored.load(run["id"])
                elif cfg["before"]:
                    before = run_binary(cfg["before"], run["script"], scratch, timeout)
                if cfg["after"]:
                    after = run_binary(cfg["after"], run["script"], scratch, timeout)
                if run["quit"]:
                    sources[run["id"]] = before if before is not None else after
            if saved is not None:
                saved.save(run["id"], before)
            shown = after if after is not None else before
            reached, why = check_reached(run, shown)
            res = dict(id=run["id"], screen=run["screen"], quit=run["quit"], reached=reached, why=why,
                       engine=run["engine"], analyse=a is not None,
                       files=sorted(shown["files"]) if run["quit"] else [],
                       nfiles=len(set(before["files"]) | set(after["files"])) if after and before else 0)
            if before is not None and after is not None:
                res["diff"] = compare(before, after)
            results.append(res)
    finally:
        if saved is not None:
            saved.close()
        if stored is not None:
            stored.close()
    return dict(idx=idx, results=results, sessions=sessions if cfg["save"] else None)


# ---------------------------------------------------------------------------


FILE_KINDS = ("LPT1 report", "parameter file (.LPA)", "parameter file (.LPD)", "NEC deck (.NEC)",
              "AO model (.ANT)", "NEC4WIN95 model (.N4W)", "NW model (.ANT)")


def file_kind(name):
    """A written file by what it is; AO models are named A... or U..., NW models X... or V..."""
    if name == "LPT1":
        return "LPT1 report"
    ext = name.rsplit(".", 1)[-1] if "." in name else ""
    if ext == "ANT":
        return "AO model (.ANT)" if name[0] in "AU" else "NW model (.ANT)"
    return {"LPA": "parameter file (.LPA)", "LPD": "parameter file (.LPD)", "NEC": "NEC deck (.NEC)",
            "N4W": "NEC4WIN95 model (.N4W)", "CSV": "band results (.CSV)",
            "S1P": "band results, Touchstone (.S1P)"}.get(ext, "other: " + name)


def default_scratch():
    """A memory file system when there is one: the program syncs every file
    it writes, which on a disk costs more than the run itself."""
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK | os.X_OK):
        return shm
    return None


def main(argv=None):
    ap = argparse.ArgumentParser(description="Compare two torva-headless builds over random designs.",
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("Usage:")[1])
    ap.add_argument("--before", help="torva-headless of the program as it was")
    ap.add_argument("--after", help="torva-headless of the program as it is now")
    ap.add_argument("--count", type=int, default=None, help="designs (default 300)")
    ap.add_argument("--seed", type=int, default=None, help="generator seed (default 1)")
    ap.add_argument("--jobs", type=int, default=2, help="runs in parallel (default 2)")
    ap.add_argument("--save", metavar="DIR", help="write the before-outputs to DIR")
    ap.add_argument("--against", metavar="DIR", help="compare --after with outputs saved in DIR")
    ap.add_argument("--show", type=int, default=5, help="differing runs shown in detail (default 5)")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds per run (default 60)")
    ap.add_argument("--analysis", type=int, default=None, metavar="N",
                    help="designs that also go through the band analysis in nec2c (default 6)")
    ap.add_argument("--tuning", type=int, default=None, metavar="M",
                    help="of those, designs that also go through the feeder tuning (default 1)")
    ap.add_argument("--ground", type=int, default=None, metavar="N",
                    help="designs that also go through key G of the band picture (default 3)")
    ap.add_argument("--optimise", type=int, default=None, metavar="N",
                    help="designs that also go through the optimiser, the first over ground (default 3)")
    ap.add_argument("--analyse-runs", type=int, default=None, metavar="N", dest="analyse_runs",
                    help="of the optimised designs, those whose saved .LPD goes through torva-analyse "
                         "(default 3)")
    ap.add_argument("--before-analyse", metavar="BIN",
                    help="torva-analyse of the program as it was (default: beside --before)")
    ap.add_argument("--after-analyse", metavar="BIN",
                    help="torva-analyse of the program as it is now (default: beside --after)")
    ap.add_argument("--engine-timeout", type=float, default=300.0, metavar="T",
                    help="seconds per run that starts the engines (default 300)")
    ap.add_argument("--cuts", type=float, default=1.0, dest="cut_scale",
                    help="scale of how often a checkpoint gets a run of its own (default 1; "
                         "screens with design numbers get one every time from 1 up)")
    ap.add_argument("--scratch", metavar="DIR",
                    help="where the run directories go (default /dev/shm when there is one)")
    ap.add_argument("--quiet", action="store_true", help="no progress lines")
    args = ap.parse_args(argv)

    if args.against and args.before:
        ap.error("--against replaces --before")
    if args.against and not args.after:
        ap.error("--against needs --after")
    if not args.against and not args.before:
        ap.error("give --before (and --after or --save), or --after with --against")
    if not args.against and not (args.after or args.save):
        ap.error("give --after to compare with, or --save DIR to keep the outputs")
    for b in (args.before, args.after):
        if b and not (os.path.isfile(b) and os.access(b, os.X_OK)):
            print(f"compare-designs: {b} is not an executable file", file=sys.stderr)
            return 2
    before = os.path.abspath(args.before) if args.before else None
    after = os.path.abspath(args.after) if args.after else None

    stored_sessions = None
    count = args.count if args.count is not None else 300
    seed = args.seed if args.seed is not None else 1
    analysis = args.analysis if args.analysis is not None else 6
    tuning = args.tuning if args.tuning is not None else 1
    grounds = args.ground if args.ground is not None else 3
    optimised = args.optimise if args.optimise is not None else 3
    analysed = args.analyse_runs if args.analyse_runs is not None else 3
    if min(analysis, tuning, grounds, optimised, analysed) < 0:
        ap.error("--analysis, --tuning, --ground, --optimise and --analyse-runs take a count from 0 up")
    cut_scale = args.cut_scale
    if args.against:
        try:
            with open(os.path.join(args.against, "manifest.json")) as f:
                manifest = json.load(f)
        except (OSError, ValueError) as e:
            print(f"compare-designs: cannot read {args.against}/manifest.json: {e}", file=sys.stderr)
            return 2
        if manifest.get("format") != TOOL_FORMAT:
            print("compare-designs: saved outputs of another format", file=sys.stderr)
            return 2
        given = dict(count=args.count, seed=args.seed, analysis=args.analysis, tuning=args.tuning,
                     ground=args.ground, optimise=args.optimise, analyse_runs=args.analyse_runs)
        if any(v is not None and v != manifest.get(k, 0) for k, v in given.items()):
            print("compare-designs: --count/--seed/--analysis/--tuning/--ground/--optimise/--analyse-runs "
                  "differ from the saved set; using the saved scripts", file=sys.stderr)
        count, seed, cut_scale = manifest["count"], manifest["seed"], manifest["cut_scale"]
        analysis, tuning = manifest.get("analysis", 0), manifest.get("tuning", 0)
        grounds, optimised = manifest.get("ground", 0), manifest.get("optimise", 0)
        analysed = manifest.get("analyse_runs", 0)
        stored_sessions = manifest["designs"]
    if args.save:
        os.makedirs(os.path.join(args.save, "runs"), exist_ok=True)
    if stored_sessions is None:
        # Chosen before the runs: which designs fit depends on the designs
        # before them in their stretch.
        stored_sessions = [None] * count
        for i, sessions in analysis_picks(count, seed, cut_scale, analysis, tuning, grounds, optimised,
                                          analysed).items():
            stored_sessions[i] = sessions
    uses_analyse = any(s["name"] == ANALYSE_SESSION for ss in stored_sessions if ss for s in ss)
    before_analyse = after_analyse = None
    if uses_analyse:
        # torva-analyse beside the torva-headless of the same side, unless named.
        beside = lambda b: os.path.join(os.path.dirname(b), "torva-analyse") if b else None
        before_analyse = args.before_analyse or (beside(before) if not args.against else None)
        after_analyse = args.after_analyse or beside(after)
        for b in (before_analyse, after_analyse):
            if b and not (os.path.isfile(b) and os.access(b, os.X_OK)):
                print(f"compare-designs: {b} is not an executable file (torva-analyse: see --before-analyse, "
                      f"--after-analyse, --analyse-runs 0)", file=sys.stderr)
                return 2
        before_analyse = os.path.abspath(before_analyse) if before_analyse else None
        after_analyse = os.path.abspath(after_analyse) if after_analyse else None

    scratch = tempfile.mkdtemp(prefix="compare-designs-", dir=args.scratch or default_scratch())
    cfg = dict(seed=seed, cut_scale=cut_scale, before=before, after=after, timeout=args.timeout,
               engine_timeout=args.engine_timeout, before_analyse=before_analyse, after_analyse=after_analyse,
               save=os.path.abspath(args.save) if args.save else None,
               against=os.path.abspath(args.against) if args.against else None, scratch=scratch)
    jobs = [dict(idx=i, cfg=cfg, sessions=stored_sessions[i]) for i in range(count)]

    start = time.monotonic()
    results = []
    designs_sessions = [None] * count
    try:
        with multiprocessing.Pool(max(1, args.jobs)) as pool:
            for n, res in enumerate(pool.imap_unordered(design_task, jobs), 1):
                results.append(res)
                designs_sessions[res["idx"]] = res["sessions"]
                if not args.quiet and (n % 25 == 0 or n == count):
                    print(f"  {n}/{count} designs, {time.monotonic() - start:.0f} s", file=sys.stderr)
    except (OSError, KeyError, ValueError, zipfile.BadZipFile) as e:
        print(f"compare-designs: {type(e).__name__}: {e}", file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    elapsed = time.monotonic() - start
    results.sort(key=lambda r: r["idx"])

    if args.save:
        sha = hashlib.sha256(open(before, "rb").read()).hexdigest()
        with open(os.path.join(args.save, "manifest.json"), "w") as f:
            json.dump(dict(format=TOOL_FORMAT, count=count, seed=seed, cut_scale=cut_scale,
                           analysis=analysis, tuning=tuning, ground=grounds, optimise=optimised,
                           analyse_runs=analysed, analyse_binary=before_analyse,
                           binary=before, binary_sha256=sha, designs=designs_sessions), f)

    return report(results, args, elapsed, count, seed)


def report(results, args, elapsed, count, seed):
    runs = [r for d in results for r in d["results"]]
    sessions = [r for r in runs if r["quit"]]
    cuts = [r for r in runs if not r["quit"] and not r.get("analyse")]
    screens = {}
    for r in cuts + [r for r in runs if r.get("analyse")]:
        s = screens.setdefault(r["screen"], [0, 0])
        s[0] += 1
        s[1] += r["reached"]
    files = {}
    every_kind = 0
    for d in results:
        kinds = set()
        for r in d["results"]:
            if r["quit"] and r["reached"]:
                for name in r["files"]:
                    kinds.add(file_kind(name))
                    files[file_kind(name)] = files.get(file_kind(name), 0) + 1
        every_kind += len(kinds & set(FILE_KINDS)) == len(FILE_KINDS)
    differing = [r for r in runs if r.get("diff")]

    p = print
    p(f"designs: {count} (seed {seed}); runs: {len(runs)} ({len(sessions)} whole sessions, "
      f"{len(cuts)} cut at a checkpoint, {len(runs) - len(sessions) - len(cuts)} of torva-analyse); "
      f"wall time {elapsed:.1f} s")
    p(f"complete runs: {sum(r['reached'] for r in runs)} of {len(runs)}")
    p(f"  whole sessions that reached the quit screen with all their files written: "
      f"{sum(r['reached'] for r in sessions)} of {len(sessions)}")
    p(f"  runs cut at a checkpoint that stopped at the screen meant: "
      f"{sum(r['reached'] for r in cuts)} of {len(cuts)}")
    p("screens where runs stopped (as meant / runs):")
    for name in sorted(screens):
        ok, total = screens[name][1], screens[name][0]
        p(f"  {ok:6d} / {total:<6d} {name}")
    p("files written by complete whole sessions:")
    for kind in sorted(files):
        p(f"  {files[kind]:6d}  {kind}")
    p(f"  designs with every kind of file written: {every_kind} of {count}")
    engine_runs = [r for r in runs if r.get("engine")]
    band_runs = [r for r in engine_runs if r["id"][5] in "CT"]
    analysed = {r["id"][:5] for r in band_runs}
    tuned = {r["id"][:5] for r in band_runs if r["id"][5] == "T"}
    p(f"band analysis in nec2c: {len(analysed)} designs ({len(tuned)} with the feeder tuning), "
      f"{len(band_runs)} runs, {sum(r['reached'] for r in band_runs)} of them complete")
    for name, what in (("G", "over ground (key G)"), ("O", "through the optimiser (key O)")):
        mine = [r for r in engine_runs if r["id"][5] == name]
        p(f"band analysis {what}: {len({r['id'][:5] for r in mine})} designs, {len(mine)} runs, "
          f"{sum(r['reached'] for r in mine)} of them complete")
    analyse = [r for r in runs if r.get("analyse")]
    p(f"torva-analyse: {len({r['id'][:5] for r in analyse})} designs, {len(analyse)} runs, "
      f"{sum(r['reached'] for r in analyse)} of them complete")
    incomplete = [r for r in runs if not r["reached"]]
    for r in incomplete[:10]:
        p(f"  incomplete: {r['id']} ({r['screen']}): {r['why']}")
    if len(incomplete) > 10:
        p(f"  ... and {len(incomplete) - 10} more incomplete runs")
    if args.after:
        p(f"compared: {len(runs)} runs (screen rows, end line, exit status, picture) and "
          f"{sum(r['nfiles'] for r in runs)} written files")
        p(f"differences: {len(differing)} runs")
        for r in differing[:args.show]:
            p(f"--- {r['id']} ({r['screen']})")
            for line in r["diff"][:30]:
                p("    " + line)
        if len(differing) > args.show:
            p(f"... and {len(differing) - args.show} more differing runs: "
              + " ".join(r["id"] for r in differing[args.show:args.show + 40])
              + (" ..." if len(differing) > args.show + 40 else ""))
        if not differing:
            p("no output byte differs")
    if args.save:
        p(f"outputs of {args.before} saved in {args.save}")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
