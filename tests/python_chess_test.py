#!/usr/bin/env python3
"""Quintar driven by python-chess, the library of lichess-bot and most
engine scripts, through its own xboard driver (chess.engine.XBoardProtocol)
with no adjustment for this engine.

Checks, each against a fresh engine process in a folder that holds the
repository's quintar.ini:

  handshake   python-chess accepts the engine's features (it refuses an
              engine without ping=1 and setboard=1) and reads its name;
  limits      a searched legal move under Limit(time=...) with fractional
              seconds, Limit(depth=...) with no clock, Limit(nodes=...)
              (the same move and node count twice), and on the clock;
  games       four games against Fairy-Max, also driven by python-chess,
              from set positions with White and with Black to move, each
              engine moving first in some of them;
  analysis    infinite analysis stopped with stop(): depth, score, nodes
              and a variation of which every move is legal; a mate found
              is read as python-chess's Mate score;
  ping        answered, also right after a search;
  quit        during a game search and during analysis the engine ends
              at once with status 0.

Every line between python-chess and the engines is written to LOGDIR
(one file per check); on a failure the check's transcript is printed.

    python_chess_test.py QUINTAR_BINARY LOGDIR [--games N [--clock S] [--moves M]]

--games N plays N games against Fairy-Max instead of the checks (each set
position twice, colours swapped, the positions in turn) and prints the
figures; --clock gives each side S seconds for the game (default 6), and
--moves caps a game at M moves of each side (default 20; 0 plays to the
end).

Exit status 0 when every check passes, 1 on a failure, 77 (skipped) when
python-chess cannot be imported or Fairy-Max is not installed. python-chess
is found on PYTHONPATH (the CI script points it at a copy of the library).
"""
import argparse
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

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAIRYMAX = shutil.which("fairymax") or shutil.which("/usr/games/fairymax")

# A bound on any single exchange with an engine: only a guard against a
# hang, far above what a check needs.
HANG_GUARD = 60.0

# Set positions for the games, White and Black to move. The second has no
# White pawn on a2, the third an en-passant square, the fourth no castling
# rights and a half-move clock.
POSITIONS = [
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pppp1ppp/5n2/4p3/P3P3/2N5/1PPP1PPP/R1BQKBNR b KQkq - 1 3",
    "rnbqkbnr/pp2pppp/3p4/2p5/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3",
    "2r3k1/pp3ppp/2n1b3/8/3P4/2N1B3/PP3PPP/2R3K1 w - - 4 21",
]

# White mates in two: 1. Rd8+ Rxd8 2. Rxd8#.
MATE_IN_TWO = "r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1"


class Transcript(logging.Handler):
    """Every line python-chess exchanges with an engine, tagged with it."""

    def __init__(self):
        super().__init__(logging.DEBUG)
        self.lines = []

    def emit(self, record):
        args = record.args if isinstance(record.args, tuple) else ()
        if record.msg in ("%s: << %s", "%s: >> %s") and len(args) == 2:
            direction = "<<" if "<<" in record.msg else ">>"
            self.lines.append((args[0], direction, str(args[1])))
        else:
            self.lines.append((None, "--", record.getMessage()))

    def received(self, protocol):
        return [line for who, d, line in self.lines if who is protocol and d == ">>"]

    def write(self, path):
        with open(path, "w") as out:
            for who, direction, line in self.lines:
                out.write("%s %s %s\n" % (who if who is not None else "python-chess", direction, line))


class EditModeXBoard(chess.engine.XBoardProtocol):
    """python-chess's xboard driver for Fairy-Max, which has no setboard:
    a set position goes to it through edit mode, as xboard sends one."""

    def _line_received(self, line):
        if line.startswith("feature "):
            line = line.replace("setboard=0", "setboard=1")
        super()._line_received(line)

    def send_line(self, line):
        if not line.startswith("setboard "):
            super().send_line(line)
            return
        board = chess.Board(line[len("setboard "):])
        if board.turn == chess.BLACK:
            super().send_line("black")
        super().send_line("edit")
        super().send_line("#")
        for colour in (chess.WHITE, chess.BLACK):
            if colour == chess.BLACK:
                super().send_line("c")
            for square, piece in board.piece_map().items():
                if piece.color == colour:
                    super().send_line(piece.symbol().upper() + chess.square_name(square))
        super().send_line(".")


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


async def start_quintar(binary, folder):
    return await chess.engine.popen_xboard(binary, cwd=folder)


async def start_fairymax():
    transport, protocol = await EditModeXBoard.popen(FAIRYMAX)
    await guarded(protocol.initialize(), "Fairy-Max's handshake")
    return transport, protocol


async def guarded(awaitable, what):
    try:
        return await asyncio.wait_for(awaitable, HANG_GUARD)
    except asyncio.TimeoutError:
        raise Failure("%s: no answer in %.0f s" % (what, HANG_GUARD))


def check_lines(transcript, engine):
    """No line of the engine that a client reads as an error or a claim."""
    for line in transcript.received(engine):
        expect(not line.startswith("Error") and "llegal" not in line and
               not line.startswith("tellusererror"), "the engine wrote %r" % line)


def whole_variation(line, board):
    """The variation of a thinking line, every move played on a copy of the
    board; None when the line is not a thinking line."""
    tokens = line.split()
    numbers = 0
    while numbers < len(tokens) and tokens[numbers].lstrip("-").isdigit():
        numbers += 1
    if numbers < 4:
        return None
    position = board.copy(stack=False)
    moves = []
    for token in tokens[numbers:]:
        try:
            moves.append(position.push_xboard(token))
        except ValueError:
            raise Failure("thinking line %r: %r is no legal move in %s" % (line, token, position.fen()))
    return moves


# -- The checks. Each gets a started Quintar and the transcript.

async def check_handshake(quintar, transcript, folder, binary):
    expect(quintar.id.get("name", "").startswith("Quintar"),
           "python-chess read the name %r" % quintar.id.get("name"))
    for feature in ("ping", "setboard", "nps"):
        expect(quintar.features.get(feature) == 1, "feature %s=%r" % (feature, quintar.features.get(feature)))
    await guarded(quintar.ping(), "ping after the handshake")


async def check_limits(quintar, transcript, folder, binary):
    board = chess.Board(POSITIONS[1])
    # Fractional seconds per move: searched (a thinking line with a depth
    # and nodes), and for 1.5 s longer than a whole second.
    for seconds in (0.3, 0.99, 1.5):
        started = time.monotonic()
        result = await guarded(quintar.play(board, chess.engine.Limit(time=seconds),
                                            info=chess.engine.INFO_ALL, game=object()),
                               "Limit(time=%g)" % seconds)
        took = time.monotonic() - started
        expect(result.move in board.legal_moves, "Limit(time=%g): move %s" % (seconds, result.move))
        expect(result.info.get("depth", 0) >= 1 and result.info.get("nodes", 0) > 0,
               "Limit(time=%g): unsearched move, info %r" % (seconds, result.info))
        if seconds > 1:
            expect(took > 1.1, "Limit(time=%g) thought only %.2f s" % (seconds, took))
    # A depth with no clock: the search reaches that depth.
    for depth in (1, 4):
        result = await guarded(quintar.play(board, chess.engine.Limit(depth=depth),
                                            info=chess.engine.INFO_ALL, game=object()),
                               "Limit(depth=%d)" % depth)
        expect(result.move in board.legal_moves, "Limit(depth=%d): move %s" % (depth, result.move))
        expect(result.info.get("depth") == depth, "Limit(depth=%d): info %r" % (depth, result.info))
    # Nodes: within the budget, and the same search twice from a new game.
    nodes = 30000
    played = []
    for _ in range(2):
        result = await guarded(quintar.play(board, chess.engine.Limit(nodes=nodes),
                                            info=chess.engine.INFO_ALL, game=object()),
                               "Limit(nodes=%d)" % nodes)
        expect(result.move in board.legal_moves, "Limit(nodes=%d): move %s" % (nodes, result.move))
        expect(0 < result.info.get("nodes", 0) <= nodes,
               "Limit(nodes=%d): info %r" % (nodes, result.info))
        played.append((result.move, result.info.get("nodes"), result.info.get("depth")))
    expect(played[0] == played[1], "Limit(nodes=%d) twice: %r" % (nodes, played))
    # On the clock, with and without an increment and moves to go, a few
    # moves of one game: each searched and well inside the clock.
    game = object()
    for limit in (chess.engine.Limit(white_clock=10, black_clock=10),
                  chess.engine.Limit(white_clock=8, black_clock=9, white_inc=1, black_inc=1),
                  chess.engine.Limit(white_clock=20, black_clock=20, remaining_moves=10)):
        started = time.monotonic()
        result = await guarded(quintar.play(board, limit, info=chess.engine.INFO_ALL, game=game),
                               "clock %r" % limit)
        took = time.monotonic() - started
        expect(result.move in board.legal_moves, "clock %r: move %s" % (limit, result.move))
        expect(result.info.get("depth", 0) >= 1, "clock %r: unsearched move, info %r" % (limit, result.info))
        expect(took < 5, "clock %r: %.2f s for one move" % (limit, took))
        board.push(result.move)
        board.push(next(iter(board.legal_moves)))
    check_lines(transcript, quintar)


async def check_analysis(quintar, transcript, folder, binary):
    # White and Black to move; the search runs until stopped.
    for fen in (POSITIONS[0], POSITIONS[2]):
        board = chess.Board(fen)
        first = len(transcript.received(quintar))
        analysis = await guarded(quintar.analysis(board), "analysis of %s" % fen)
        deepest = {}
        started = time.monotonic()
        while time.monotonic() - started < HANG_GUARD:
            info = await guarded(analysis.get(), "analysis info")
            if "depth" in info and "pv" in info:
                deepest = info
            if deepest.get("depth", 0) >= 5 and time.monotonic() - started > 1:
                break
        analysis.stop()
        best = await guarded(analysis.wait(), "the end of analysis")
        expect(deepest.get("depth", 0) >= 5, "analysis of %s: deepest info %r" % (fen, deepest))
        expect(isinstance(deepest.get("score"), chess.engine.PovScore) and deepest.get("nodes", 0) > 0,
               "analysis of %s: info %r" % (fen, deepest))
        expect(best.move in board.legal_moves, "analysis of %s: best move %r" % (fen, best.move))
        lines = 0
        for line in transcript.received(quintar)[first:]:
            moves = whole_variation(line, board)
            if moves is None:
                continue
            lines += 1
            expect(len(moves) >= 1, "thinking line %r has no variation" % line)
        expect(lines >= 5, "analysis of %s: %d thinking lines" % (fen, lines))
        await guarded(quintar.ping(), "ping after analysis")
    # A mate found is a mate score: mate in two for White.
    board = chess.Board(MATE_IN_TWO)
    info = await guarded(quintar.analyse(board, chess.engine.Limit(depth=5), game=object()),
                         "analysis of the mate in two")
    expect(info.get("score") is not None and info["score"].white() == chess.engine.Mate(2),
           "mate in two read as %r" % info.get("score"))
    expect(info.get("pv", [None])[0] in (chess.Move.from_uci("d1d8"), chess.Move.from_uci("d2d8")),
           "mate in two: pv %r" % info.get("pv"))
    check_lines(transcript, quintar)


async def check_ping(quintar, transcript, folder, binary):
    for _ in range(3):
        await guarded(quintar.ping(), "ping")
    board = chess.Board()
    await guarded(quintar.play(board, chess.engine.Limit(depth=3), game=object()), "Limit(depth=3)")
    await guarded(quintar.ping(), "ping after a search")
    check_lines(transcript, quintar)


async def check_quit(quintar, transcript, folder, binary):
    # A game search of 30 s and an analysis, each ended by quit.
    for kind in ("game search", "analysis"):
        if kind == "analysis":
            quintar = await start_quintar(binary, folder)
            quintar = quintar[1]
            analysis = await guarded(quintar.analysis(chess.Board()), "analysis")
            await guarded(analysis.get(), "analysis info")
            search = asyncio.ensure_future(analysis.wait())
        else:
            search = asyncio.ensure_future(quintar.play(chess.Board(), chess.engine.Limit(time=30)))
            await asyncio.sleep(0.5)
        started = time.monotonic()
        await guarded(quintar.quit(), "quit during a %s" % kind)
        took = time.monotonic() - started
        code = quintar.returncode.result()
        expect(code == 0, "quit during a %s: exit status %r" % (kind, code))
        expect(took < 5, "quit during a %s: the engine ended after %.1f s" % (kind, took))
        try:
            await search
        except chess.engine.EngineTerminatedError:
            pass


# -- Games against Fairy-Max.

async def play_game(quintar, fairymax, fen, quintar_white, clock, moves, transcript):
    """One game from fen; returns (result text, plies played, draw offers)."""
    board = chess.Board(fen)
    game = object()
    engines = {quintar_white: quintar, not quintar_white: fairymax}
    clocks = {chess.WHITE: float(clock), chess.BLACK: float(clock)}
    offers = 0
    offered = {True: False, False: False}
    plies = 0
    while not board.is_game_over(claim_draw=True) and (moves == 0 or plies < 2 * moves):
        side = board.turn
        engine = engines[side]
        limit = chess.engine.Limit(white_clock=max(0.1, clocks[chess.WHITE]),
                                   black_clock=max(0.1, clocks[chess.BLACK]))
        started = time.monotonic()
        result = await guarded(engine.play(board, limit, game=game, draw_offered=offered[side]),
                               "%s to move in %s" % ("Quintar" if engine is quintar else "Fairy-Max",
                                                     board.fen()))
        clocks[side] -= time.monotonic() - started
        offered[side] = False
        if result.resigned:
            return ("%s resigned" % ("Quintar" if engine is quintar else "Fairy-Max"), plies, offers)
        if result.draw_offered:
            offers += 1
            offered[not side] = True
        expect(result.move is not None and result.move in board.legal_moves,
               "%s played %r in %s" % ("Quintar" if engine is quintar else "Fairy-Max", result.move, board.fen()))
        board.push(result.move)
        plies += 1
    check_lines(transcript, quintar)
    if board.is_game_over(claim_draw=True):
        outcome = board.outcome(claim_draw=True)
        return ("%s %s" % (outcome.result(), outcome.termination.name.lower()), plies, offers)
    return ("unfinished after %d moves each" % moves, plies, offers)


async def check_games(quintar, transcript, folder, binary, count=4, clock=6, moves=20, report=False):
    _, fairymax = await start_fairymax()
    errors = 0
    try:
        for number in range(count):
            # The checks: each position once, Quintar White and Black in
            # turn; a series of games: each position twice, colours swapped.
            fen = POSITIONS[(number // 2 if report else number) % len(POSITIONS)]
            white = number % 2 == 0
            try:
                text, plies, offers = await play_game(quintar, fairymax, fen, white, clock, moves, transcript)
            except (Failure, chess.engine.EngineError) as error:
                if not report:
                    raise
                errors += 1
                text, plies, offers = "ERROR: %s" % error, 0, 0
            if report:
                print("game %d: Quintar %s from %s: %s, %d plies, %d draw offers" %
                      (number + 1, "White" if white else "Black", fen, text, plies, offers))
                sys.stdout.flush()
    finally:
        await fairymax.quit()
    if report:
        print("%d games against Fairy-Max through python-chess, %d errors" % (count, errors))
        expect(errors == 0, "%d of %d games ended in an error" % (errors, count))


CHECKS = [
    ("handshake", check_handshake),
    ("limits", check_limits),
    ("games", check_games),
    ("analysis", check_analysis),
    ("ping", check_ping),
    ("quit", check_quit),
]


async def run_check(name, check, binary, folder, logdir, **options):
    transcript = Transcript()
    logger = logging.getLogger("chess.engine")
    logger.addHandler(transcript)
    quintar = None
    failure = None
    try:
        _, quintar = await guarded(start_quintar(binary, folder), "the handshake")
        await check(quintar, transcript, folder, binary, **options)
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
    print("ok %s" % name)
    return True


async def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("logdir")
    parser.add_argument("--games", type=int, default=0)
    parser.add_argument("--clock", type=float, default=6)
    parser.add_argument("--moves", type=int, default=20)
    args = parser.parse_args()
    if not FAIRYMAX:
        print("SKIPPED: the python-chess test needs Fairy-Max (apt-get install fairymax)")
        return SKIPPED
    binary = os.path.abspath(args.binary)
    logdir = os.path.abspath(args.logdir)
    shutil.rmtree(logdir, ignore_errors=True)
    folder = os.path.join(logdir, "engine")
    os.makedirs(folder)
    # The engine's folder: the repository's quintar.ini, nothing else.
    shutil.copy(os.path.join(REPO, "quintar.ini"), folder)
    logging.getLogger("chess.engine").setLevel(logging.DEBUG)
    if args.games:
        ok = await run_check("games", check_games, binary, folder, logdir, count=args.games,
                             clock=args.clock, moves=args.moves, report=True)
        return 0 if ok else 1
    passed = 0
    for name, check in CHECKS:
        passed += await run_check(name, check, binary, folder, logdir)
    print("%d of %d checks passed (transcripts in %s)" % (passed, len(CHECKS), logdir))
    return 0 if passed == len(CHECKS) else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
