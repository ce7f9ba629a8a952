// The engine's turn: the game-end rules on scripted scores, the move and
// score lines, and turns that end without a move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/engineturn.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "tests/board_helpers.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::Replies;

// The engine plays White in the start position, outside force mode.
void EnginePlaysWhite() {
  // The reset comes first, so a test has to set its own switches, such as resignEnabled or
  // icsMode, after calling this function.
  test::ResetEngineState();
  SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
  test::LoadStartPosition();
  engineColor = kWhite;
  forceMode = 0;
}

// `continues` is what FinishEngineTurn returned and has no value until ScriptedTurn has run it;
// `output` is everything written during that turn.
struct Turn {
  bool continues;
  std::string output;
};

// One scripted turn with e2-e4 and the score; the move, when made, is
// taken back so that the next turn starts from the same position.
Turn ScriptedTurn(i16 score) {
  // The move is looked up in the current position, so e2-e4 must be playable there, with White to
  // move.
  const Move move = FindMove("e2e4");
  Turn t;
  t.output = test::WithInput("", "", [&] { t.continues = FinishEngineTurn(move, score); });
  // A turn that resigns, claims a draw or ends in a mate result leaves ply at 0, and then there is
  // nothing to take back. Only the move and engineColor are restored: forceMode and the engine's
  // memory of earlier scores and offers carry over, which the resignation and draw offer tests
  // depend on.
  if (ply == 1) {
    UnmakeMove();
    engineColor = kWhite;
  }
  return t;
}

// The score is in hundredths: 35 is printed as 0.35, while lastMoveScore keeps the undivided 35.
// The move count line shows moveCount as it was set before the turn.
TEST(EngineTurn, TheMoveAndItsScoreAreWrittenAndTheMoveIsMade) {
  EnginePlaysWhite();
  moveCount = 4;
  const Move move = FindMove("e2e4");
  bool continues = false;
  const std::string out = test::WithInput("", "", [&] { continues = FinishEngineTurn(move, 35); });
  EXPECT_TRUE(continues);
  EXPECT_EQ(out, "move  e2-e4 \n# move count = 4\n\nbest move score = 0.35\n");
  EXPECT_EQ(ply, 1);
  EXPECT_FLOAT_EQ(lastMoveScore, 35.0f);
  EXPECT_EQ(forceMode, 0);
}

// The move text fills a fixed width, so all four lines are 12 characters long. Short castling is
// padded on both sides, and a promotion letter takes the place of the closing blank.
TEST(EngineTurn, CapturesAndCastlingAreWrittenInTheEnginesForm) {
  struct Case {
    const char* fen;
    const char* move;
    const char* line;
  };
  const Case cases[] = {
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "e4d5", "move  e4xd5 "},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", "e1g1", "move   0-0  "},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", "e1c1", "move  0-0-0 "},
      {"8/4P1k1/8/8/8/8/6K1/8 w - -", "e7e8n", "move  e7-e8n"},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
    SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
    test::LoadFen(c.fen);
    engineColor = kWhite;
    forceMode = 0;
    const Move move = FindMove(c.move);
    // A score of 0 keeps the turn clear of the mate and resignation rules, so the move line is
    // written in the ordinary way.
    const std::string out = test::WithInput("", "", [&] { FinishEngineTurn(move, 0); });
    EXPECT_EQ(test::EngineMoves(out), std::vector<std::string>{c.line}) << c.move;
  }
}

// The whole output is compared because the order matters: the whispered move follows the move
// count, and the whispered score follows the plain score line.
TEST(EngineTurn, IcsModeWhispersTheMoveAndTheScore) {
  EnginePlaysWhite();
  icsMode = 1;
  const Turn t = ScriptedTurn(-120);
  EXPECT_EQ(t.output,
            "move  e2-e4 \n# move count = 0\ntellics whisper kibitz  e2-e4 \n"
            "\nbest move score = -1.20\ntellics whisper kibitz best move score = -1.20\n");
}

// A score counts as hopeless when it is strictly below -900, and the run must be unbroken. With
// -950, -800, -950, -950, -950 and a count of 3, the -800 at index 1 ends the first run, so the
// third hopeless score in a row is at index 4.
TEST(EngineTurn, ResignationFollowsConsecutiveHopelessScores) {
  struct Case {
    const char* name;
    int count;
    std::vector<i16> scores;
    int resignsOn;  // index of the move that resigns, -1 for none
  };
  const Case cases[] = {
      {"three in a row", 3, {-901, -950, -1000}, 2},
      {"a better score starts again", 3, {-950, -800, -950, -950, -950}, 4},
      {"exactly the threshold is not hopeless", 3, {-900, -900, -900, -900}, -1},
      {"count 1", 1, {-901}, 0},
      {"count 0 never resigns", 0, {-2000, -2000, -2000, -2000}, -1},
  };
  for (const Case& c : cases) {
    // Setting up anew for each case keeps a run of bad scores from reaching into the next case.
    // Inside a case there is no reset, so the run can build up over the turns.
    EnginePlaysWhite();
    resignEnabled = 1;
    resignCount = c.count;
    for (int i = 0; i < static_cast<int>(c.scores.size()); ++i) {
      const Turn t = ScriptedTurn(c.scores[i]);
      // This repeats the engine's rule to predict the concede line: it comes with each hopeless
      // score, also before the count is reached, but not at all when the count is 0.
      const bool hopeless = c.scores[i] < -900 && c.count > 0;
      if (hopeless) {
        EXPECT_EQ(Replies(t.output, "[quintar]"),
                  std::vector<std::string>{"[quintar] score is " + std::to_string(c.scores[i]) +
                                           " | concede score is -900"})
            << c.name << " " << i;
      } else {
        EXPECT_EQ(Replies(t.output, "[quintar]"), std::vector<std::string>{}) << c.name << " " << i;
      }
      // For a case that never resigns resignsOn is -1, which no index equals, so all its scores
      // are played through.
      if (i == c.resignsOn) {
        EXPECT_FALSE(t.continues) << c.name;
        // The first line is the concede line. Cutting it off must leave nothing but "resign",
        // which shows that no move, move count or score was written on that turn.
        EXPECT_EQ(t.output.substr(t.output.find('\n') + 1), "resign\n") << c.name;
        EXPECT_EQ(test::EngineMoves(t.output), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(ply, 0) << c.name;
        EXPECT_EQ(forceMode, 1) << c.name;
        break;
      }
      EXPECT_TRUE(t.continues) << c.name << " " << i;
      EXPECT_EQ(test::EngineMoves(t.output).size(), 1u) << c.name << " " << i;
    }
  }
}

// The score of -5000 is far below the concede score but above the mate scores, so the missing
// switch is what keeps the game going here.
TEST(EngineTurn, WithoutUseResignNoConcedeLineIsWritten) {
  EnginePlaysWhite();
  for (int i = 0; i < 4; ++i) {
    const Turn t = ScriptedTurn(-5000);
    EXPECT_TRUE(t.continues);
    EXPECT_EQ(Replies(t.output, "[quintar]"), std::vector<std::string>{});
  }
}

// With a count of 1 the first hopeless score resigns. Its concede line is repeated as a whisper,
// and the resignation itself is also said to the opponent.
TEST(EngineTurn, AResignationInIcsModeIsToldToTheServer) {
  EnginePlaysWhite();
  resignEnabled = 1;
  resignCount = 1;
  icsMode = 1;
  const Turn t = ScriptedTurn(-1000);
  EXPECT_EQ(t.output,
            "[quintar] score is -1000 | concede score is -900\n"
            "tellics whisper [quintar] score is -1000 | concede score is -900\n"
            "resign\ntellics say I resign\n");
}

TEST(EngineTurn, MateScores) {
  // Mated: the result for the other side, the game ends, no move.
  EnginePlaysWhite();
  // The result is the entire output, so neither the move nor its score may come before it.
  Turn t = ScriptedTurn(-9999);
  EXPECT_FALSE(t.continues);
  EXPECT_EQ(t.output, "0-1 {Black mates}\n");
  EXPECT_EQ(forceMode, 1);
  // The engine had White, but ending its play leaves engineColor at Black; the later tests that
  // end in force mode expect the same.
  EXPECT_EQ(engineColor, kBlack);

  test::ResetEngineState();
  SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
  test::LoadFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  engineColor = kBlack;
  bool continues = true;
  std::string out =
      test::WithInput("", "", [&] { continues = FinishEngineTurn(FindMove("e7e5"), -10000); });
  EXPECT_FALSE(continues);
  EXPECT_EQ(out, "1-0 {White mates}\n");

  // Mate announced: the move is written, then the result; the move is not
  // made and the engine stops playing.
  test::ResetEngineState();
  SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
  test::LoadFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  engineColor = kBlack;
  out = test::WithInput("", "", [&] { continues = FinishEngineTurn(FindMove("e7e5"), 9999); });
  // Announcing a mate returns true, unlike being mated, although both end in force mode.
  EXPECT_TRUE(continues);
  EXPECT_EQ(out, "move  e7-e5 \n# move count = 0\n\nbest move score = 99.99\n0-1 {Black mates}\n");
  // The move was written but not made, so the position is still the one before e7-e5.
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(forceMode, 1);
  EXPECT_EQ(engineColor, kBlack);

  EnginePlaysWhite();
  // As the mating move is not made, ply stays 0 and ScriptedTurn takes nothing back.
  t = ScriptedTurn(9999);
  EXPECT_NE(t.output.find("1-0 {White mates}\n"), std::string::npos);
  // 9998 is a long mate, not an announced one.
  EnginePlaysWhite();
  t = ScriptedTurn(9998);
  EXPECT_EQ(Replies(t.output, "1-0"), std::vector<std::string>{});
}

// The steps share one game state and must stay in this order. At 250 a score of 1 brings no offer
// and 0 does; after that offer a score of 0 brings none at 300 but one at 301, and the next comes
// at 321, not at 320.
TEST(EngineTurn, DrawOffersInLongGamesAreRenewedAtTheirMoveCounts) {
  EnginePlaysWhite();
  drawOfferEnabled = 1;
  struct Step {
    int moveCount;
    i16 score;
    bool offers;
  };
  const Step steps[] = {{239, 0, false},   {250, 1, false}, {250, 0, true},
                        {260, -50, false}, {300, 0, false}, {301, 0, true},
                        {310, -5, false},  {320, 0, false}, {321, 0, true}};
  for (const Step& s : steps) {
    moveCount = s.moveCount;
    const Turn t = ScriptedTurn(s.score);
    // The newlines around the text make this count whole lines only, so a mention of a draw inside
    // another line would not match.
    EXPECT_EQ(test::Count(t.output, "\noffer draw\n"), s.offers ? 1 : 0) << s.moveCount;
    EXPECT_TRUE(t.continues);
  }
  // Without use_draw_offer, or in analyze mode, no offer is made.
  EnginePlaysWhite();
  // This is the same count and score that brought an offer above, leaving the missing
  // drawOfferEnabled as the difference.
  moveCount = 250;
  EXPECT_EQ(test::Count(ScriptedTurn(0).output, "offer draw"), 0);
  EnginePlaysWhite();
  drawOfferEnabled = 1;
  analyzeMode = 1;
  moveCount = 250;
  resignEnabled = 1;
  resignCount = 1;
  // Outside analysis a score of -5000 with a count of 1 would resign at once; in analyze mode the
  // turn has to go on.
  const Turn t = ScriptedTurn(-5000);
  EXPECT_TRUE(t.continues);
  EXPECT_EQ(test::Count(t.output, "offer draw"), 0);
  EXPECT_EQ(test::Count(t.output, "resign"), 0);
}

TEST(EngineTurn, TheFutileOfferIsMadeOncePerProcess) {
  EnginePlaysWhite();
  drawOfferEnabled = 1;
  futilePosition = 1;
  Turn t = ScriptedTurn(50);
  // The searched text "score = 0.50\n" is 13 characters long, so adding 13 starts the comparison
  // right after the score line.
  EXPECT_EQ(t.output.substr(t.output.find("score = 0.50\n") + 13),
            "\n[Quintar] futile position\n\noffer draw\n");
  EXPECT_EQ(futileOfferMade, 1);
  t = ScriptedTurn(50);
  // futilePosition and drawOfferEnabled are still set, so futileOfferMade is what holds back a
  // second offer. The score of 50 also keeps the long-game offer, which wants 0, out of the
  // picture.
  EXPECT_EQ(test::Count(t.output, "futile"), 0);
}

// The board is the full start position, so the claim follows from the flag set here and not from
// counting pieces during the turn. The first turn shows that the flag alone, without
// insufDrawEnabled, changes nothing.
TEST(EngineTurn, InsufficientMaterialIsClaimedWhenEnabled) {
  EnginePlaysWhite();
  insufficientMaterial = 1;
  EXPECT_TRUE(ScriptedTurn(0).continues);
  insufDrawEnabled = 1;
  const Turn t = ScriptedTurn(0);
  EXPECT_FALSE(t.continues);
  // The claim is the whole output, so it replaces the engine's move instead of following it.
  EXPECT_EQ(t.output, "[Quintar] claiming draw (insufficient material)\ngame is a draw\n");
  EXPECT_EQ(forceMode, 1);
}

// A whole turn with the search, from an in-process session.
std::string WholeTurn(const std::string& fen, int depth, bool* continues) {
  // The engine takes whichever side the FEN has to move, so engineColor can be set only after
  // LoadFen. The state is left as the turn ended it, for the caller to inspect.
  test::ResetEngineState();
  SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
  test::LoadFen(fen);
  engineColor = sideToMove;
  forceMode = 0;
  depthLimit = depth;
  moveTimeBudget = 33554432;
  return test::WithInput("", "", [&] { *continues = EngineTurn(); });
}

// Without a search there is no move to play, yet the turn returns true, so the session goes on
// while the engine itself stops playing.
TEST(EngineTurn, DepthZeroEndsTheTurnInForceMode) {
  for (int depth : {0, 256}) {  // 256 is 0 as a signed 8-bit depth
    bool continues = false;
    const std::string out =
        WholeTurn("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", depth, &continues);
    EXPECT_TRUE(continues);
    EXPECT_EQ(test::EngineMoves(out), std::vector<std::string>{});
    EXPECT_EQ(forceMode, 1);
    EXPECT_EQ(engineColor, kBlack);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(allocatedMoveLists, 0);
    EXPECT_EQ(allocatedPathMoves, 0);
  }
  // Through the loop: the next command is read and answered.
  const test::ProcessResult run = test::RunEngine("new\nsd 0\ngo\nping 9\n");
  // The answer to "ping" can come only if the loop read on after the turn that produced no move.
  EXPECT_NE(run.output.find("pong 9\n"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

// The black king on h8 is not in check, but the white queen on f7 covers g8, g7 and h7, so Black
// has no move. The result is written and the session continues.
TEST(EngineTurn, NoLegalMoveLeavesTheEngineInForceMode) {
  bool continues = false;
  const std::string out = WholeTurn("7k/5Q2/6K1/8/8/8/8/8 b - -", 3, &continues);
  EXPECT_TRUE(continues);
  EXPECT_EQ(Replies(out, "1/2-1/2"), std::vector<std::string>{"1/2-1/2 {Stalemate}"});
  EXPECT_EQ(forceMode, 1);
  EXPECT_EQ(engineColor, kBlack);
}

// After a1-a8 the black king is shut in by its own pawns on f7, g7 and h7. The mate in one scores
// 9999, printed as 99.99, which is the score that announces the result.
TEST(EngineTurn, AMateInOneIsPlayedAndAnnounced) {
  bool continues = false;
  const std::string out = WholeTurn("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", 3, &continues);
  EXPECT_TRUE(continues);
  EXPECT_EQ(test::EngineMoves(out), std::vector<std::string>{"move  a1-a8 "});
  EXPECT_NE(out.find("\nbest move score = 99.99\n1-0 {White mates}\n"), std::string::npos) << out;
  EXPECT_EQ(forceMode, 1);
}

TEST(EngineTurn, TheEndgameIsDetectedOnceOutsideAnalysis) {
  bool continues = false;
  const char* const fen = "4k3/4r3/8/8/8/8/4R3/4K3 w - -";  // 3700 each
  std::string out = WholeTurn(fen, 1, &continues);
  EXPECT_EQ(test::Count(out, "\n[Quintar] endgame reached\n"), 1);
  EXPECT_EQ(endgameFlag, 1);

  // The setup is written out here because analyzeMode must be set between the reset and the turn,
  // and WholeTurn does both in one call.
  test::ResetEngineState();
  SetPlainMoves(0);  // the engine's own texts, as with plain_moves 0
  test::LoadFen(fen);
  engineColor = kWhite;
  forceMode = 0;
  depthLimit = 1;
  moveTimeBudget = 33554432;
  analyzeMode = 1;
  out = test::WithInput("", "", [] { EngineTurn(); });
  EXPECT_EQ(test::Count(out, "endgame reached"), 0);
  // Analysis must leave the flag unset as well as the message unwritten, although the position is
  // the one that set it above.
  EXPECT_EQ(endgameFlag, 0);

  out = WholeTurn("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, &continues);
  EXPECT_EQ(test::Count(out, "endgame reached"), 0);
}

TEST(EngineTurn, AGameThatFillsTheStacksEndsTheEnginesPlay) {
  EnginePlaysWhite();
  // The four knight moves lead back to the start position, so ply % 4 picks a playable move at any
  // length of game.
  const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  while (ply < kMaxGamePly) MakeMove(FindMove(shuffle[ply % 4]));
  // Who is to move depends on whether kMaxGamePly is even or odd, so the engine's colour is taken
  // from the position.
  engineColor = sideToMove;
  forceMode = 0;
  depthLimit = 2;
  bool continues = false;
  const std::string out = test::WithInput("", "", [&] { continues = EngineTurn(); });
  EXPECT_TRUE(continues);
  // The refusal is the only output, and ply stays at its limit, so no move was made beyond the
  // room the stacks have.
  EXPECT_EQ(out, "Error (game too long): no room for the engine's move\n");
  EXPECT_EQ(ply, kMaxGamePly);
  EXPECT_EQ(forceMode, 1);
}

}  // namespace
}  // namespace quintar
