#!/usr/bin/env python3
"""Quintar in UCI mode driven by python-chess's own UCI client
(chess.engine.UciProtocol, started with popen_uci) with no adjustment for
this engine.

Checks, each against a fresh engine process in a folder that holds the
repository's quintar.ini:

  handshake   the name and author; every option with its type, default
              and range or choices, as the engine offers them; no Ponder
              option; nothing but UCI lines after "uci";
  options     configure() with every kind (spin, check, combo, button,
              a name in another case): each one taken (a value set holds,
              shown by the statistics it switches on); a value out of
              range refused by python-chess itself;
  limits      a searched legal move under Limit(time=...), depth (the
              depth reached), nodes (the same move, node count and depth
              twice, each in a new game), the clocks with and without
              increments and moves to go, mate (the mating move, read as
              a Mate score), and with ponder=True (there is nothing to
              ponder on);
  analysis    infinite analysis stopped with stop(), and analyse() with a
              depth and a node limit: depth, score, nodes and a variation
              of which every move is legal in every info line; a mate
              read as python-chess's Mate score;
  games       four games against Fairy-Max, driven by python-chess's xboard
              client, from set positions with White and with Black to
              move, Quintar with each colour;
  ping        isready answered, also right after a search and an analysis;
  quit        during analysis the engine ends at once with status 0.

Every line between python-chess and the engines is written to LOGDIR (one
file per check); on a failure the check's transcript is printed.

    python_chess_uci_test.py QUINTAR_BINARY LOGDIR

Exit status 0 when every check passes, 1 on a failure, 77 (skipped) when
python-chess cannot be imported or Fairy-Max is not installed. python-chess
is found on PYTHONPATH (the CI script points it at a copy of the library).
"""
import asyncio
import logging
import os
import shutil
import sys
import time

SKIPPED = 77

try:
    import chess
    import chess.engine
except ImportError:
    print("SKIPPED: python-chess is not importable (put its folder on PYTHONPATH)")
    sys.exit(SKIPPED)

# The xboard test's helpers: the transcript, the guard, Fairy-Max through
# edit mode, the set positions.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import python_chess_test as xboard_test  # noqa: E402

from python_chess_test import (FAIRYMAX, MATE_IN_TWO, POSITIONS, REPO, Failure,  # noqa: E402
                               Transcript, expect, guarded, start_fairymax)

# Every option with (type, default, min, max, choices) as the engine offers
# it in a folder with the repository's quintar.ini (its values are the
# built-in ones).
OPTIONS = {
    "Hash": ("spin", 16, 1, 32768, []),
    "Clear Hash": ("button", None, None, None, []),
    "Replacement": ("combo", "Big1", None, None, ["New", "Old", "Deep", "Big1", "BigAll"]),
    "Two-Level Table": ("check", True, None, None, []),
    "Pawn Value": ("spin", 80, 1, 1000, []),
    "Knight Value": ("spin", 325, 0, 2000, []),
    "Bishop Value": ("spin", 325, 0, 2000, []),
    "Rook Value": ("spin", 500, 0, 2000, []),
    "Queen Value": ("spin", 975, 0, 2000, []),
    "King Value": ("spin", 3200, 0, 10000, []),
    "Pawn Value Endgame": ("spin", 80, 1, 1000, []),
    "Knight Value Endgame": ("spin", 325, 0, 2000, []),
    "Bishop Value Endgame": ("spin", 325, 0, 2000, []),
    "Rook Value Endgame": ("spin", 500, 0, 2000, []),
    "Queen Value Endgame": ("spin", 975, 0, 2000, []),
    "King Value Endgame": ("spin", 3200, 0, 10000, []),
    "Castling Bonus": ("spin", 80, -1000, 1000, []),
    "Time Adjust": ("spin", 0, 0, 99, []),
    "Show Statistics": ("check", False, None, None, []),
}

UCI_LINES = ("id name ", "id author ", "option name ", "info ", "bestmove ")


async def start_quintar(binary, folder):
    return await chess.engine.popen_uci(binary, cwd=folder)


def received_after_uci(transcript, engine):
    """The engine's lines from its first answer to "uci" on (the banner
    before it is not read by a UCI client)."""
    lines = transcript.received(engine)
    for number, line in enumerate(lines):
        if line.startswith("id name "):
            return lines[number:]
    return []


def check_lines(transcript, engine):
    """Nothing but UCI lines after "uci", and no remark of a refusal."""
    for line in received_after_uci(transcript, engine):
        expect(line.startswith(UCI_LINES) or line in ("uciok", "readyok"),
               "the engine wrote %r, no UCI line" % line)
        expect("ignored" not in line and "does not fit" not in line and "cannot be played" not in line
               and "refused" not in line, "the engine wrote %r" % line)


def legal_variations(transcript, engine, board, first):
    """Every info line with a variation from line `first` on, each move
    played on a copy of the board (python-chess itself drops a variation
    it cannot read, with a log line only). Returns the number of lines."""
    count = 0
    for line in transcript.received(engine)[first:]:
        tokens = line.split()
        if not tokens or tokens[0] != "info" or "pv" not in tokens:
            continue
        count += 1
        position = board.copy(stack=False)
        for token in tokens[tokens.index("pv") + 1:]:
            try:
                position.push_uci(token)
            except ValueError:
                raise Failure("info line %r: %r is no legal move in %s" % (line, token, position.fen()))
        expect(position.move_stack, "info line %r has no variation" % line)
    return count


# -- The checks. Each gets a started Quintar and the transcript.

async def check_handshake(quintar, transcript, folder, binary):
    expect(quintar.id.get("name") == "Quintar 1.30", "python-chess read the name %r" % quintar.id.get("name"))
    expect(quintar.id.get("author"), "python-chess read the author %r" % quintar.id.get("author"))
    offered = {name: (o.type, o.default, o.min, o.max, list(o.var or [])) for name, o in quintar.options.items()}
    expect(offered == OPTIONS, "the options read: %r" % offered)
    expect("Ponder" not in quintar.options, "a Ponder option is offered")
    # Names in any case, as python-chess keeps them.
    expect(quintar.options["pawn value"].default == 80, "the option pawn value: %r" % quintar.options.get("pawn value"))
    await guarded(quintar.ping(), "ping after the handshake")
    check_lines(transcript, quintar)


async def check_options(quintar, transcript, folder, binary):
    board = chess.Board(POSITIONS[0])
    # Each kind; the statistics lines show that a set value holds across
    # new games.
    await guarded(quintar.configure({"Hash": 32, "Replacement": "Deep", "Two-Level Table": False,
                                     "pawn value": 100, "Castling Bonus": -20, "Time Adjust": 10,
                                     "Show Statistics": True}), "configure")
    for _ in range(2):
        first = len(transcript.received(quintar))
        result = await guarded(quintar.play(board, chess.engine.Limit(depth=3), game=object()),
                               "a search after configure")
        expect(result.move in board.legal_moves, "move %r" % result.move)
        lines = transcript.received(quintar)[first:]
        expect(any(" nodes (int:" in line and line.startswith("info string ") for line in lines),
               "no statistics after Show Statistics: %r" % lines)
        expect(any(line == "info string Keepmethod   : Deep" for line in lines),
               "the new game's table is not Deep: %r" % lines)
    await guarded(quintar.configure({"Clear Hash": None}), "the Clear Hash button")
    await guarded(quintar.ping(), "ping after Clear Hash")
    expect("info string table cleared" in transcript.received(quintar), "Clear Hash: no answer")
    # Off again.
    await guarded(quintar.configure({"Show Statistics": False}), "configure")
    first = len(transcript.received(quintar))
    await guarded(quintar.play(board, chess.engine.Limit(depth=2), game=object()), "a search")
    expect(not any(" nodes (int:" in line for line in transcript.received(quintar)[first:]),
           "statistics after Show Statistics false")
    # python-chess refuses a value out of range itself.
    try:
        await quintar.configure({"Pawn Value": 0})
    except chess.engine.EngineError:
        pass
    else:
        raise Failure("python-chess sent Pawn Value 0, below the option's min")
    sent = [line for who, d, line in transcript.lines if who is quintar and d == "<<"]
    for line in ("setoption name Hash value 32", "setoption name Replacement value Deep",
                 "setoption name Two-Level Table value false", "setoption name pawn value value 100",
                 "setoption name Show Statistics value true", "setoption name Clear Hash"):
        expect(line in sent, "python-chess did not send %r: %r" % (line, sent))
    check_lines(transcript, quintar)


async def check_limits(quintar, transcript, folder, binary):
    board = chess.Board(POSITIONS[1])
    for seconds in (0.3, 1.2):
        started = time.monotonic()
        result = await guarded(quintar.play(board, chess.engine.Limit(time=seconds), info=chess.engine.INFO_ALL,
                                            game=object()), "Limit(time=%g)" % seconds)
        took = time.monotonic() - started
        expect(result.move in board.legal_moves, "Limit(time=%g): move %s" % (seconds, result.move))
        expect(result.info.get("depth", 0) >= 1 and result.info.get("nodes", 0) > 0,
               "Limit(time=%g): unsearched move, info %r" % (seconds, result.info))
        expect(took < seconds + 5, "Limit(time=%g) took %.2f s" % (seconds, took))
    for depth in (1, 4, 6):
        result = await guarded(quintar.play(board, chess.engine.Limit(depth=depth), info=chess.engine.INFO_ALL,
                                            game=object()), "Limit(depth=%d)" % depth)
        expect(result.move in board.legal_moves, "Limit(depth=%d): move %s" % (depth, result.move))
        expect(result.info.get("depth") == depth, "Limit(depth=%d): info %r" % (depth, result.info))
    nodes = 30000
    played = []
    for _ in range(2):
        result = await guarded(quintar.play(board, chess.engine.Limit(nodes=nodes), info=chess.engine.INFO_ALL,
                                            game=object()), "Limit(nodes=%d)" % nodes)
        expect(result.move in board.legal_moves, "Limit(nodes=%d): move %s" % (nodes, result.move))
        expect(0 < result.info.get("nodes", 0) <= nodes, "Limit(nodes=%d): info %r" % (nodes, result.info))
        played.append((result.move, result.info.get("nodes"), result.info.get("depth"), result.info.get("score")))
    expect(played[0] == played[1], "Limit(nodes=%d) twice: %r" % (nodes, played))
    # The clocks, moves of one game (only the new moves go to the engine).
    game = object()
    for limit in (chess.engine.Limit(white_clock=10, black_clock=10),
                  chess.engine.Limit(white_clock=8, black_clock=9, white_inc=1, black_inc=1),
                  chess.engine.Limit(white_clock=20, black_clock=20, remaining_moves=10),
                  chess.engine.Limit(white_clock=0.4, black_clock=0.4),
                  chess.engine.Limit(white_clock=3, black_clock=3, white_inc=0.5, black_inc=0.5)):
        started = time.monotonic()
        result = await guarded(quintar.play(board, limit, info=chess.engine.INFO_ALL, game=game, ponder=True),
                               "clock %r" % limit)
        took = time.monotonic() - started
        expect(result.move in board.legal_moves, "clock %r: move %s" % (limit, result.move))
        expect(result.info.get("depth", 0) >= 1, "clock %r: unsearched move, info %r" % (limit, result.info))
        clock = limit.white_clock if board.turn == chess.WHITE else limit.black_clock
        expect(took < clock + 2, "clock %r: %.2f s for one move" % (limit, took))
        board.push(result.move)
        board.push(next(iter(board.legal_moves)))
    # Mate in two: the mating move, and the score read as a mate.
    board = chess.Board(MATE_IN_TWO)
    result = await guarded(quintar.play(board, chess.engine.Limit(mate=2), info=chess.engine.INFO_ALL,
                                        game=object()), "Limit(mate=2)")
    expect(result.move in (chess.Move.from_uci("d2d8"), chess.Move.from_uci("d1d8")),
           "Limit(mate=2): move %s" % result.move)
    expect(result.info.get("score") is not None and result.info["score"].white() == chess.engine.Mate(2),
           "Limit(mate=2): score %r" % result.info.get("score"))
    check_lines(transcript, quintar)


async def check_analysis(quintar, transcript, folder, binary):
    # Infinite analysis with White and with Black to move, stopped.
    for fen in (POSITIONS[0], POSITIONS[2]):
        board = chess.Board(fen)
        first = len(transcript.received(quintar))
        analysis = await guarded(quintar.analysis(board), "analysis of %s" % fen)
        deepest = {}
        started = time.monotonic()
        while time.monotonic() - started < xboard_test.HANG_GUARD:
            info = await guarded(analysis.get(), "analysis info")
            if "depth" in info and "pv" in info:
                deepest = info
            if deepest.get("depth", 0) >= 5 and time.monotonic() - started > 0.5:
                break
        analysis.stop()
        best = await guarded(analysis.wait(), "the end of analysis")
        expect(deepest.get("depth", 0) >= 5, "analysis of %s: deepest info %r" % (fen, deepest))
        expect(isinstance(deepest.get("score"), chess.engine.PovScore) and deepest.get("nodes", 0) > 0
               and deepest.get("time") is not None, "analysis of %s: info %r" % (fen, deepest))
        expect(best.move in board.legal_moves, "analysis of %s: best move %r" % (fen, best.move))
        expect(legal_variations(transcript, quintar, board, first) >= 5, "analysis of %s: few info lines" % fen)
        await guarded(quintar.ping(), "ping after analysis")
    # With a limit: the depth reached, and a node limit kept.
    board = chess.Board(POSITIONS[3])
    for limit, key, most in ((chess.engine.Limit(depth=6), "depth", 6), (chess.engine.Limit(nodes=50000), "nodes", 50000)):
        first = len(transcript.received(quintar))
        info = await guarded(quintar.analyse(board, limit, game=object()), "analyse %r" % limit)
        expect(0 < info.get(key, 0) <= most and isinstance(info.get("score"), chess.engine.PovScore)
               and info.get("pv") and info["pv"][0] in board.legal_moves, "analyse %r: %r" % (limit, info))
        if key == "depth":
            expect(info["depth"] == 6, "analyse %r: depth %r" % (limit, info.get("depth")))
        legal_variations(transcript, quintar, board, first)
    # A mate found is a mate score, from both sides' view.
    board = chess.Board(MATE_IN_TWO)
    info = await guarded(quintar.analyse(board, chess.engine.Limit(depth=5), game=object()), "the mate in two")
    expect(info.get("score") is not None and info["score"].white() == chess.engine.Mate(2)
           and info["score"].black() == chess.engine.Mate(-2), "mate in two read as %r" % info.get("score"))
    expect(info.get("pv", [None])[0] in (chess.Move.from_uci("d1d8"), chess.Move.from_uci("d2d8")),
           "mate in two: pv %r" % info.get("pv"))
    # Black to move, mated next move.
    board = chess.Board("6k1/5Q2/6K1/8/8/8/8/8 b - - 0 1")
    info = await guarded(quintar.analyse(board, chess.engine.Limit(depth=4), game=object()), "mated in one")
    expect(info.get("score") is not None and info["score"].relative == chess.engine.Mate(-1),
           "mated in one read as %r" % info.get("score"))
    check_lines(transcript, quintar)


async def check_ping(quintar, transcript, folder, binary):
    for _ in range(3):
        await guarded(quintar.ping(), "ping")
    await guarded(quintar.play(chess.Board(), chess.engine.Limit(depth=3), game=object()), "Limit(depth=3)")
    await guarded(quintar.ping(), "ping after a search")
    sent = [line for who, d, line in transcript.lines if who is quintar and d == "<<"]
    expect(sent.count("isready") >= 4, "python-chess's pings: %r" % sent)
    check_lines(transcript, quintar)


async def check_quit(quintar, transcript, folder, binary):
    analysis = await guarded(quintar.analysis(chess.Board(POSITIONS[3])), "analysis")
    for _ in range(3):
        await guarded(analysis.get(), "analysis info")
    search = asyncio.ensure_future(analysis.wait())
    started = time.monotonic()
    await guarded(quintar.quit(), "quit during analysis")
    took = time.monotonic() - started
    code = quintar.returncode.result()
    expect(code == 0, "quit during analysis: exit status %r" % code)
    expect(took < 5, "quit during analysis: the engine ended after %.1f s" % took)
    try:
        await search
    except chess.engine.EngineTerminatedError:
        pass


# -- Games against Fairy-Max.

async def play_game(quintar, fairymax, fen, quintar_white, clock, moves, transcript):
    """One game from fen; returns (result text, plies played)."""
    board = chess.Board(fen)
    game = object()
    engines = {quintar_white: quintar, not quintar_white: fairymax}
    clocks = {chess.WHITE: float(clock), chess.BLACK: float(clock)}
    plies = 0
    while not board.is_game_over(claim_draw=True) and plies < 2 * moves:
        side = board.turn
        engine = engines[side]
        name = "Quintar" if engine is quintar else "Fairy-Max"
        limit = chess.engine.Limit(white_clock=max(0.1, clocks[chess.WHITE]),
                                   black_clock=max(0.1, clocks[chess.BLACK]))
        started = time.monotonic()
        result = await guarded(engine.play(board, limit, game=game), "%s to move in %s" % (name, board.fen()))
        clocks[side] -= time.monotonic() - started
        expect(clocks[side] > 0, "%s lost on time in %s" % (name, board.fen()))
        if result.resigned:
            return ("%s resigned" % name, plies)
        expect(result.move is not None and result.move in board.legal_moves,
               "%s played %r in %s" % (name, result.move, board.fen()))
        board.push(result.move)
        plies += 1
    check_lines(transcript, quintar)
    if board.is_game_over(claim_draw=True):
        outcome = board.outcome(claim_draw=True)
        return ("%s %s" % (outcome.result(), outcome.termination.name.lower()), plies)
    return ("unfinished after %d moves each" % moves, plies)


async def check_games(quintar, transcript, folder, binary, clock=6, moves=20):
    _, fairymax = await start_fairymax()
    try:
        for number, fen in enumerate(POSITIONS):
            white = number % 2 == 0
            text, plies = await play_game(quintar, fairymax, fen, white, clock, moves, transcript)
            print("  game %d: Quintar %s from %s: %s, %d plies" % (number + 1, "White" if white else "Black",
                                                                 fen, text, plies))
    finally:
        await fairymax.quit()


CHECKS = [
    ("handshake", check_handshake),
    ("options", check_options),
    ("limits", check_limits),
    ("analysis", check_analysis),
    ("games", check_games),
    ("ping", check_ping),
    ("quit", check_quit),
]


async def run_check(name, check, binary, folder, logdir):
    transcript = Transcript()
    logger = logging.getLogger("chess.engine")
    logger.addHandler(transcript)
    quintar = None
    failure = None
    started = time.monotonic()
    try:
        _, quintar = await guarded(start_quintar(binary, folder), "the handshake")
        await check(quintar, transcript, folder, binary)
    except (Failure, chess.engine.EngineError, chess.engine.EngineTerminatedError) as error:
        failure = "%s: %s" % (type(error).__name__, error)
    finally:
        if quintar is not None and not quintar.returncode.done():
            try:
                await asyncio.wait_for(quintar.quit(), 10)
            except (asyncio.TimeoutError, chess.engine.EngineError):
                pass
        logger.removeHandler(transcript)
    log = os.path.join(logdir, name + ".log")
    transcript.write(log)
    if failure:
        print("FAILED %s: %s" % (name, failure))
        print("--- transcript (%s), last 60 lines" % log)
        with open(log) as text:
            for line in text.readlines()[-60:]:
                print("    " + line.rstrip("\n"))
        return False
    print("ok %s (%.1f s)" % (name, time.monotonic() - started))
    return True


async def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if not FAIRYMAX:
        print("SKIPPED: the python-chess UCI test needs Fairy-Max (apt-get install fairymax)")
        return SKIPPED
    binary = os.path.abspath(sys.argv[1])
    logdir = os.path.abspath(sys.argv[2])
    shutil.rmtree(logdir, ignore_errors=True)
    folder = os.path.join(logdir, "engine")
    os.makedirs(folder)
    # The engine's folder: the repository's quintar.ini, nothing else.
    shutil.copy(os.path.join(REPO, "quintar.ini"), folder)
    logging.getLogger("chess.engine").setLevel(logging.DEBUG)
    passed = 0
    for name, check in CHECKS:
        passed += await run_check(name, check, binary, folder, logdir)
    print("%d of %d checks passed (transcripts in %s)" % (passed, len(CHECKS), logdir))
    return 0 if passed == len(CHECKS) else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
