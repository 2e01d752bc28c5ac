#!/usr/bin/env python3
"""The default beta of the fair-odds line (engine/fair_odds.h, default_beta).

The ranked list gives fixed odds by place: the first two dogs by the gap
between their ratings, then the next entries of the odds table by rank, equal
ratings sharing one.  Each price a-b is read as the probability b / (a + b),
and each field's probabilities are scaled to sum to 1.  The beta printed is
the one of least squares between these and the line
p_i = exp(beta r_i) / sum_j exp(beta r_j), over the demonstration race and
over 1,000 random fields (500 of 6 and 500 of 8 dogs, whole ratings from a
normal law with the demonstration race's spread; seed 1).
"""
import math
import random
import statistics

TABLE = ["7-5", "9-5", "2-1", "5-2", "3-1", "4-1", "5-1", "8-1"] + ["10-1"] * 12
DEMO = [126, 118, 114, 89, 85, 84, 81, 58]


def table_odds(r):  # r sorted highest first, as the ranked list holds it
    n = len(r)
    d = r[0] - r[1] if n >= 2 else 0
    first, second, k = 3, 4, 5
    if d == 0: first, second, k = 3, 3, 5
    if d >= 10: first, second, k = 3, 5, 6
    if d >= 15: first, second, k = 2, 4, 5
    if d >= 20: first, second, k = 1, 4, 5
    odds = [TABLE[first - 1], TABLE[second - 1]]
    for i in range(2, n):
        odds.append(TABLE[k - 1])
        if i < n - 1 and r[i] != r[i + 1] and k < 20:
            k += 1
    q = [int(b) / (int(a) + int(b)) for a, b in (o.split("-") for o in odds[:n])]
    return [x / sum(q) for x in q]


def line(r, beta):
    e = [math.exp(beta * (x - max(r))) for x in r]
    return [x / sum(e) for x in e]


def sse(fields, beta):
    return sum((p - q) ** 2 for r in fields for p, q in zip(line(r, beta), table_odds(r)))


def best(fields):
    lo, hi = 0.0, 0.2
    for _ in range(100):
        a, b = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        lo, hi = (lo, b) if sse(fields, a) < sse(fields, b) else (a, hi)
    return (lo + hi) / 2


def rms(fields, beta):
    return math.sqrt(sse(fields, beta) / sum(map(len, fields)))


random.seed(1)
sd = statistics.stdev(DEMO)
fields = [sorted((round(random.gauss(100, sd)) for _ in range(n)), reverse=True) for n in (6, 8) for _ in range(500)]
for name, fs in (("demonstration race", [DEMO]), ("random fields", fields)):
    b = best(fs)
    print(f"{name}: beta {b:.4f}, RMS {rms(fs, b):.4f}; at 0.02 RMS {rms(fs, 0.02):.4f}; at 0 RMS {rms(fs, 0):.4f}")
