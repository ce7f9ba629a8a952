#!/usr/bin/env python3
"""Quintar's own moves, read by PyChess's engine-move parser.

PyChess takes the second word of an engine's "move ..." line and reads it
with pychess.Utils.Move.parseAny, then checks it with
pychess.Utils.logic.validate. This test plays whole games in which Quintar
makes every move (castling, en passant and promotions included) twice,
with *plain_moves 1 and with *plain_moves 0 in quintar.ini; the search is
seeded, so both runs play the same game. The moves of the default run,
read from the engine's own move text, are the moves made. Every plain move
must be read by PyChess as that move; the default texts are put through
the same parser to show what PyChess makes of them.

    pychess_moves_test.py QUINTAR_BINARY

Exit status 0 when every plain move is read right, 1 on a failure, 77
(skipped) when the pychess package is missing.
"""
import os
import subprocess
import sys
import tempfile

SKIPPED = 77

# Depth of every search, and a bound on the plies of one game.
DEPTH = 3
MAX_PLIES = 400

# Each game: a name, the position set up for it with xboard's edit
# commands (None for the start position; White is to move), and opening
# moves fed in force mode before the engine takes over both sides.
GAMES = [
    ("start position", None, []),
    # The d-pawn's double step attacks the bishop on c4 and the knight on
    # e4; the engine answers e5xd6 en passant.
    ("en passant", None, ["e2e4", "a7a6", "e4e5", "a6a5", "b1c3", "a5a4", "c3e4", "h7h6",
                          "f1c4", "d7d5"]),
    # White: Kg1, Pb7, Pa2; Black: Kh8, Pa7, Nc8, Pe2. Both sides promote.
    ("promotions", ["Kg1", "Pb7", "Pa2", "c", "Kh8", "Pa7", "Nc8", "Pe2"], []),
]


def import_pychess():
    """PyChess's parser, from the interpreter or the distribution's copy."""
    try:
        from pychess.Utils.Board import Board
        from pychess.Utils.Move import parseAny
        from pychess.Utils.logic import validate
        from pychess.Utils.lutils.ldata import ParsingError  # noqa: F401
    except ImportError:
        # The Debian package installs it for the system interpreter only.
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            from pychess.Utils.Board import Board
            from pychess.Utils.Move import parseAny
            from pychess.Utils.logic import validate
        except ImportError:
            return None
    return Board, parseAny, validate


class Engine:
    """The engine binary on pipes, in a folder with its quintar.ini."""

    def __init__(self, binary, folder, plain):
        with open(os.path.join(folder, "quintar.ini"), "w") as ini:
            ini.write("*plain_moves %d\n" % plain)
        env = dict(os.environ, QUINTAR_KEY_SEED="12345")
        self.process = subprocess.Popen([binary], cwd=folder, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.pings = 0

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def lines_to_pong(self):
        """Every line up to the answer of a new ping."""
        self.pings += 1
        self.send("ping %d" % self.pings)
        lines = []
        while True:
            line = self.process.stdout.readline()
            if line == "":
                return lines, False
            line = line.rstrip("\n")
            if line == "pong %d" % self.pings:
                return lines, True
            lines.append(line)

    def close(self):
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        self.process.communicate(timeout=60)


def play(binary, plain, setup, forced):
    """Plays one game in which the engine makes every move; returns the
    texts of its move lines (the second word, as PyChess takes it) and
    whether the game ended by a result."""
    with tempfile.TemporaryDirectory() as folder:
        engine = Engine(binary, folder, plain)
        engine.send("xboard")
        engine.send("protover 2")
        engine.send("new")
        if setup is not None:
            engine.send("edit")
            engine.send("#")
            for piece in setup:
                engine.send(piece)
            engine.send(".")
        engine.send("force")
        for move in forced:
            engine.send(move)
        engine.send("sd %d" % DEPTH)
        texts = []
        ended = False
        while len(texts) < MAX_PLIES and not ended:
            engine.send("go")
            lines, alive = engine.lines_to_pong()
            moves = [l.split()[1] for l in lines
                     if l.split()[:1] == ["move"] and not l.startswith("move count")]
            texts.extend(moves)
            ended = not alive or not moves or any(
                l.startswith(("1-0", "0-1", "1/2-1/2", "resign", "game is a draw")) for l in lines)
        engine.close()
        return texts, ended


def engine_text_to_move(text, white_to_move):
    """The move named by one of the engine's own texts ("g1-f3", "e4xd5",
    "e7-e8q", "0-0", "0-0-0"), as from, to and promotion letter."""
    rank = "1" if white_to_move else "8"
    if text == "0-0":
        return "e" + rank + "g" + rank
    if text == "0-0-0":
        return "e" + rank + "c" + rank
    return text[0:2] + text[3:5] + text[5:].lower()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 1
    pychess = import_pychess()
    if pychess is None:
        print("SKIPPED: the pychess package is missing (Debian: apt-get install pychess); "
              "PyChess's move parser cannot be tried")
        return SKIPPED
    Board, parseAny, validate = pychess
    binary = os.path.abspath(sys.argv[1])

    failures = 0
    misreadings = []
    specials = {"castling": 0, "en passant": 0, "promotion": 0}
    for name, setup, forced in GAMES:
        plain_texts, _ = play(binary, 1, setup, forced)
        default_texts, ended = play(binary, 0, setup, forced)
        if len(plain_texts) != len(default_texts):
            print("FAIL %s: %d plain moves, %d default moves" % (name, len(plain_texts),
                                                                 len(default_texts)))
            failures += 1
            continue
        board = Board(setup=True if setup is None else setup_fen(setup))
        for move_text in forced:
            board = board.move(parseAny(board, move_text))
        for ply, (plain, default) in enumerate(zip(plain_texts, default_texts)):
            made = engine_text_to_move(default, board.color == 0)
            try:
                read = parseAny(board, plain)
                ok = validate(board, read)
            except Exception as error:  # PyChess's ParsingError and its relatives
                read, ok = None, False
                print("FAIL %s ply %d: PyChess cannot parse %r: %s" % (name, ply, plain, error))
            if read is not None and not ok:
                print("FAIL %s ply %d: PyChess rejects %r" % (name, ply, plain))
            if read is None or not ok or as_coordinates(read) != made:
                if read is not None and ok:
                    print("FAIL %s ply %d: %r read as %s, the move made is %s" %
                          (name, ply, plain, as_coordinates(read), made))
                failures += 1
                break
            # What PyChess makes of the default text at the same point.
            try:
                other = parseAny(board, default)
                other_text = as_coordinates(other) if validate(board, other) else "rejected"
            except Exception:
                other_text = "rejected"
            if other_text != made:
                misreadings.append((name, "%s (%s) read as %s" % (default, made, other_text)))
            count_special(read, specials)
            board = board.move(read)
        print("%s: %d engine moves%s" % (name, len(plain_texts), ", game ended" if ended else ""))

    for kind, count in specials.items():
        print("%s moves: %d" % (kind, count))
        if count == 0:
            print("FAIL: no %s move in the games" % kind)
            failures += 1
    print("with plain_moves 0, PyChess misreads %d moves, for example:" % len(misreadings))
    for name, _, _ in GAMES:
        for game, line in [m for m in misreadings if m[0] == name][:3]:
            print("  %s: %s" % (game, line))
    if not misreadings:
        print("FAIL: the default texts were all read right, so the games show nothing")
        failures += 1
    return 1 if failures else 0


def as_coordinates(move):
    """PyChess's move as from, to and promotion letter."""
    letters = {2: "n", 3: "b", 4: "r", 5: "q"}
    text = str(move.cord0) + str(move.cord1)
    if move.promotion:
        text += letters[move.promotion]
    return text


def count_special(move, specials):
    """Counts castling (flag 1, 2), en passant (3) and promotions (4 to 7)."""
    if move.flag in (1, 2):
        specials["castling"] += 1
    elif move.flag == 3:
        specials["en passant"] += 1
    elif 4 <= move.flag <= 7:
        specials["promotion"] += 1


def setup_fen(setup):
    """The FEN of an edit set-up: White's pieces, then after "c" Black's;
    White to move, no castling rights, no en passant square."""
    board = {}
    white = True
    for word in setup:
        if word == "c":
            white = False
            continue
        letter = word[0] if white else word[0].lower()
        board[word[1:3]] = letter
    rows = []
    for rank in "87654321":
        row, empty = "", 0
        for file in "abcdefgh":
            piece = board.get(file + rank)
            if piece is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += piece
        if empty:
            row += str(empty)
        rows.append(row)
    return "/".join(rows) + " w - - 0 1"


if __name__ == "__main__":
    sys.exit(main())
