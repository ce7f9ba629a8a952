#!/usr/bin/env python3
"""Many games in one engine process, as a GUI that reuses its engine plays them.

One engine process plays GAMES games against itself: each game is "new", a
limit (a depth, "st" with a fraction of a second, or a node limit), sometimes
a position by setboard, then one "go" per ply, each sent only once the move
before it has arrived, with pings, take-backs and "?" between, and "result"
at the end; "ping" after each game must be answered before the next starts.
Lines read ahead by the engine while it thinks never end a search here, so
every search plays its move. At the end: the number of games and moves, the
engine's peak resident memory (from /proc while it runs) after the first
game and after the last, and whether the engine ended cleanly (status 0, no
sanitizer report). Deterministic for a seed.

  games_in_one_process.py ENGINE [--games N] [--plies N] [--seed S]
"""
import argparse
import os
import random
import select
import subprocess
import sys
import tempfile
import time

FENS = ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 4 8",
        "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
        "8/5k2/8/8/8/8/2R5/4K3 w - - 0 1"]


class Engine:
    def __init__(self, path, work):
        env = dict(os.environ, QUINTAR_KEY_SEED="12345")
        self.p = subprocess.Popen([path], cwd=work, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.buffer = b""
        self.transcript = []

    def send(self, text):
        self.p.stdin.write(text.encode())
        self.p.stdin.flush()

    def line(self, limit=60.0):
        end = time.time() + limit
        while b"\n" not in self.buffer:
            left = end - time.time()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                raise TimeoutError("no line from the engine")
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise EOFError("the engine ended")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\n", 1)
        text = text.decode("latin-1")
        self.transcript.append(text)
        return text

    def until(self, predicate):
        while True:
            text = self.line()
            if predicate(text):
                return text

    def resident_kb(self):
        with open("/proc/%d/status" % self.p.pid) as f:
            for row in f:
                if row.startswith("VmHWM:"):
                    return int(row.split()[1])
        return -1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("engine")
    parser.add_argument("--games", type=int, default=300)
    parser.add_argument("--plies", type=int, default=30)
    parser.add_argument("--seed", type=int, default=20261221)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="quintar-games-")
    engine = Engine(os.path.abspath(args.engine), work)
    engine.send("xboard\nprotover 2\n")
    engine.until(lambda t: t == "feature done=1")
    moves = 0
    first_game_kb = None
    games = 0
    try:
        for game in range(args.games):
            limit = rng.choice(["sd %d" % rng.randint(1, 4)] * 3 + ["st 0.05", "nps 2000\nst 0.1"])
            engine.send("new\n%s\npost\n" % limit)
            if rng.random() < 0.3:
                engine.send("force\nsetboard %s\n" % rng.choice(FENS))
            for ply in range(rng.randint(1, args.plies)):
                extra = rng.random()
                if extra < 0.05:
                    engine.send("ping %d\n" % ply)
                elif extra < 0.08:
                    engine.send("undo\n")
                engine.send("go\n")
                text = engine.until(lambda t: t.startswith("move ") or t.startswith("1-0")
                                    or t.startswith("0-1") or t.startswith("1/2-1/2")
                                    or t == "resign" or t.startswith("Error (")
                                    or t.startswith("tellusererror"))
                if not text.startswith("move "):
                    break
                moves += 1
            engine.send("force\nresult 1/2-1/2 {end}\nping %d\n" % (100000 + game))
            engine.until(lambda t: t == "pong %d" % (100000 + game))
            games += 1
            if first_game_kb is None:
                first_game_kb = engine.resident_kb()
        last_kb = engine.resident_kb()
        engine.send("quit\n")
        rest, _ = engine.p.communicate(timeout=120)
        engine.transcript += rest.decode("latin-1").splitlines()
        status = engine.p.returncode
    except (TimeoutError, EOFError) as problem:
        last_kb = -1
        engine.p.kill()
        engine.p.wait()
        status = "%s after %d games" % (problem, games)
    reports = [t for t in engine.transcript if "Sanitizer" in t or "runtime error" in t]
    print("games %d, engine moves %d, peak resident %s kB after the first game, %s kB after "
          "the last; exit status %s; sanitizer report lines %d"
          % (games, moves, first_game_kb, last_kb, status, len(reports)))
    for t in reports[:20]:
        print(t)
    return 0 if status == 0 and not reports and games == args.games else 1


if __name__ == "__main__":
    sys.exit(main())
