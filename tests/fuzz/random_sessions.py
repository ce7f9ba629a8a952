#!/usr/bin/env python3
"""Random protocol sessions against the engine binary, from a fixed seed.

Each session is a fresh engine process in a fresh directory (sometimes with a
random quintar.ini) fed a random mix of what GUIs send and what they should
not: games, set-ups in edit mode and by setboard, commands before any "new",
white and black, node limits (nps), clocks as the clients write them, pings,
take-backs, every command with ordinary and extreme numbers, long lines,
CR LF, stray bytes and NUL bytes. A session
fails when the engine does not end with status 0 within the time limit or
prints a sanitizer report; failing inputs are kept in the output directory.
Searches stay shallow (every game sets a depth of at most 4 after "new"), so
that a session takes well under a second.

  random_sessions.py ENGINE [--seconds N] [--workers N] [--seed S] [--out DIR]
"""
import argparse
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

FILES = "abcdefgh"
RANKS = "12345678"
EXTREME = ["0", "1", "-1", "255", "256", "2147483647", "-2147483648", "2147483648",
           "99999999999", "-99999999999", "007", "+5", "-", "x", ""]
OPENING = ["e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d4", "e5d4", "e1g1",
           "f8c5", "c2c3", "d7d5", "e4d5", "f6d5", "b1c3", "c8e6", "a2a4", "h7h6"]
INI_KEYS = ["use_bookthinker", "use_resign", "pawn_value", "knight_value", "bishop_value",
            "rook_value", "queen_value", "king_value", "Use_New", "Use_Big1", "Use_BigAll",
            "Use_Deep", "Use_Old", "show_hash_stats", "castling_incentive", "use_draw_offer",
            "use_hashsize", "time_adjust", "resign_count", "resign_score",
            "pawn_value_endgame", "knight_value_endgame", "bishop_value_endgame",
            "rook_value_endgame", "queen_value_endgame", "king_value_endgame",
            "use_insuf_draw", "plain_moves"]


def square(rng):
    return rng.choice(FILES) + rng.choice(RANKS)


def number(rng):
    return rng.choice(EXTREME) if rng.random() < 0.4 else str(rng.randint(-5, 400))


def shallow(rng):
    return "sd %d" % rng.randint(1, 4)


def move(rng):
    r = rng.random()
    if r < 0.5:
        return rng.choice(OPENING)
    if r < 0.9:
        text = square(rng) + square(rng)
        return text + rng.choice("qrbn") if rng.random() < 0.1 else text
    return rng.choice(["O-O", "0-0", "e2-e4", "e", "e2", "a7a8q", "h2h1n", "usermove e2e4"])


FENS = ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "4k3/8/8/8/8/8/4P3/4K3 b - - 99 70",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2K w - - 0 1",
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1 junk",
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
        "4k3/8/8/8/8/8/8/4K3"]


def fen(rng):
    if rng.random() < 0.8:
        return rng.choice(FENS)
    # A random placement: some of these are positions no game can reach.
    rows = []
    for _ in range(rng.randint(1, 9)):
        rows.append("".join(rng.choice("KQRBNPkqrbnp12345678") for _ in range(rng.randint(1, 8))))
    return "/".join(rows) + " " + rng.choice("wbx") + " " + rng.choice(["-", "KQkq", "Kq", "x"]) \
        + " " + rng.choice(["-", square(rng)]) + " %s %s" % (number(rng), number(rng))


def clock(rng):
    """What the clients send for a move's time: whole, fractional, m:ss."""
    return rng.choice(["st %s" % rng.choice(["0.3", "0.99", "1.5", "0", "1"]),
                       "level 0 %s %s" % (rng.choice(["2:00", "0:30", "1", "0:05"]),
                                          rng.choice(["0", "1", "0.5"])),
                       "nps %s" % rng.choice(["1", "1000", "0", "-1", "2147483647"]),
                       "time %s" % number(rng), "otim %s" % number(rng)])


def edit_block(rng):
    lines = ["edit", "#"]
    for _ in range(rng.randint(0, 20)):
        if rng.random() < 0.1:
            lines.append("c")
        else:
            lines.append(rng.choice("KQRBNPkx") + square(rng))
    if rng.random() < 0.9:
        lines.append(".")
    return lines


def garbage(rng):
    r = rng.random()
    if r < 0.3:
        return "".join(chr(rng.randint(1, 255)) for _ in range(rng.randint(1, 40)))
    if r < 0.5:
        return rng.choice(OPENING) + "\0" + rng.choice(OPENING)
    if r < 0.7:
        return rng.choice(["e", "x", "new", "time 1"]) * rng.randint(50, 400)
    return rng.choice(["", " ", "\t", "\r", "?", ".", "exit", "result 1-0 {x}", "told hi",
                       "ics -", "ics host", "name " + "n" * 300, "variant fischerandom"])


def command(rng):
    r = rng.random()
    if r < 0.35:
        return [move(rng)]
    if r < 0.45:
        return ["new", shallow(rng)]
    if r < 0.5:
        return ["force"] + edit_block(rng) + [shallow(rng)]
    if r < 0.55:
        return ["undo" + rng.choice(["", " " + number(rng)])]
    if r < 0.58:
        return ["remove"]
    if r < 0.65:
        # Time commands first, the shallow depth last, so no search runs long.
        return [rng.choice(["st ", "time ", "otim "]) + number(rng), shallow(rng)]
    if r < 0.68:
        return ["level %s %s %s" % (number(rng), number(rng), number(rng)), shallow(rng)]
    if r < 0.72:
        return ["sd " + number(rng), shallow(rng)]
    if r < 0.76:
        return [rng.choice(["go", "white", "black", "a2a3", "draw", "post", "nopost",
                            "computer", "hard", "easy", "?", "force"])]
    if r < 0.80:
        return ["ping " + number(rng), "memory " + number(rng)]
    if r < 0.83:
        return ["xboard", "protover 2"]
    if r < 0.87:
        # python-chess and PyChess: a position by FEN, sometimes while
        # analysing, then a search or the side to move named.
        return (["force"] + ["setboard " + fen(rng)] +
                [rng.choice(["go", "white", "black", "analyze", ".", "exit", shallow(rng)])])
    if r < 0.90:
        # A node limit as python-chess sends it; the depth keeps it short.
        return ["nps %d" % rng.randint(1, 2000), "st %d" % rng.randint(1, 3), shallow(rng)]
    if r < 0.92:
        return [clock(rng), shallow(rng)]
    if r < 0.94:
        return ["ping %d" % rng.randint(0, 99999) for _ in range(rng.randint(1, 30))]
    return [garbage(rng)]


def session(rng):
    lines = []
    if rng.random() < 0.8:
        lines += ["xboard", "protover 2", "accepted done", "memory " + number(rng)]
    if rng.random() < 0.3:
        # Commands before any "new", as GNOME Chess and Scid send them.
        lines += [shallow(rng)]
        for _ in range(rng.randint(1, 6)):
            lines += rng.choice([[move(rng)], ["force"], ["white"], ["black"], ["post"],
                                 ["random"], ["setboard " + fen(rng)], [clock(rng)],
                                 ["memory " + number(rng)], ["ping 1"]])
        lines += [shallow(rng), rng.choice(["go", "analyze", "force"])]
        if lines[-1] == "analyze":
            lines += [".", "exit"]
    lines += ["new", shallow(rng)]
    for _ in range(rng.randint(1, 40)):
        lines += command(rng)
    if rng.random() < 0.5:
        lines.append("quit")
    eol = "\r\n" if rng.random() < 0.1 else "\n"
    return (eol.join(lines) + (eol if rng.random() < 0.9 else "")).encode("latin-1")


def ini(rng):
    if rng.random() < 0.6:
        return None
    entries = []
    for _ in range(rng.randint(1, 12)):
        key = rng.choice(INI_KEYS) if rng.random() < 0.9 else "k" * rng.randint(100, 130)
        value = number(rng) if rng.random() < 0.95 else "9" * rng.randint(3990, 4010)
        entries.append("*%s %s" % (key, value))
        if rng.random() < 0.1:
            # Comments, some with a stray '*' that must not take the next entry.
            entries.append(rng.choice(["A comment", "This is *important", "* ", "**",
                                       "x" * rng.randint(1, 300)]))
    return "\n".join(entries).encode("latin-1")


def run_one(engine, data, config, limit):
    work = tempfile.mkdtemp(prefix="quintar-random-")
    try:
        if config is not None:
            with open(os.path.join(work, "quintar.ini"), "wb") as f:
                f.write(config)
        env = dict(os.environ, QUINTAR_KEY_SEED="12345")
        try:
            done = subprocess.run([engine], input=data, cwd=work, env=env, timeout=limit,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        except subprocess.TimeoutExpired:
            return "hang"
        out = done.stdout.decode("latin-1")
        if "runtime error" in out or "Sanitizer" in out or "LeakSanitizer" in out:
            return "sanitizer report"
        if done.returncode != 0:
            return "exit status %d" % done.returncode
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def worker(args):
    engine, seed, seconds, limit, out = args
    rng = random.Random(seed)
    end = time.time() + seconds
    report = time.time() + 60
    count, failures = 0, 0
    while time.time() < end:
        if time.time() >= report:
            print("seed %d: %d sessions, %d failures" % (seed, count, failures), flush=True)
            report += 60
        data, config = session(rng), ini(rng)
        problem = run_one(engine, data, config, limit)
        count += 1
        if problem:
            failures += 1
            base = os.path.join(out, "seed%d-%d" % (seed, count))
            with open(base + ".input", "wb") as f:
                f.write(data)
            if config is not None:
                with open(base + ".ini", "wb") as f:
                    f.write(config)
            print("seed %d session %d: %s (%s)" % (seed, count, problem, base), flush=True)
    return count, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("engine")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20261221)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--out", default="random-session-failures")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    engine = os.path.abspath(args.engine)
    jobs = [(engine, args.seed + i, args.seconds, args.timeout, args.out)
            for i in range(args.workers)]
    with multiprocessing.Pool(args.workers) as pool:
        results = pool.map(worker, jobs)
    sessions = sum(r[0] for r in results)
    failures = sum(r[1] for r in results)
    print("random sessions: %d, failures: %d" % (sessions, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
