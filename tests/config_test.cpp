// The configuration file: entries, values, messages, refusals and the
// rules that carry settings from one reading to the next.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

// These two texts frame the output of a reading that found its file, so a case lists just the
// lines between them. Without a file neither appears.
const std::string kFound = "\nquintar.ini found. Loading values....   \n\n";
const std::string kDone = "\ndone. \n\n";

// Reads `text` as quintar.ini (from a fresh directory) and returns the
// output of the reading.
std::string ReadConfig(const std::string& text) {
  // A new directory for each call means that no file of an earlier call can be read. The engine's
  // settings are not reset here, which lets a test read several files in a row.
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", text);
  return test::WithInput("", dir, [] { ReadConfigFile("quintar.ini"); });
}

TEST(Config, WithoutAFileEverySettingKeepsItsValue) {
  test::ResetEngineState();
  const std::string out = test::WithInput("", "", [] { ReadConfigFile("quintar.ini"); });
  EXPECT_EQ(out, "\nNo quintar.ini file found - setting internal default values.\n\n");
  EXPECT_EQ(timeAdjust, 0);
  EXPECT_EQ(resignEnabled, 0);
  EXPECT_EQ(drawOfferEnabled, 0);
  EXPECT_EQ(insufDrawEnabled, 0);
  EXPECT_EQ(useBig1Flag, 1);
  EXPECT_EQ(useNewFlag, 0);
  EXPECT_EQ(pawnValueSetting, 80);
  // The score is held at ten times the number used in the file, so this 900 corresponds to an
  // entry of 90.
  EXPECT_EQ(resignScore, 900);
  EXPECT_EQ(resignCount, 3);
}

// The text is a std::string because some cases build very long files from repeated characters. The
// check runs after the reading, on the settings it left.
struct FileCase {
  const char* name;
  std::string text;
  std::string messages;  // between the found line and "done."
  std::function<void()> check;
};

TEST(Config, FilesAndTheSettingsAndLinesTheyProduce) {
  // A setting that is taken with the value 0 changes without a message. The resign score applies
  // when a nonzero use_resign was read before it; the resign count is taken in any case, but is
  // reported after use_resign alone.
  const FileCase cases[] = {
      {"resign with score", "*use_resign 1\n*resign_score 90\n",
       "\n[quintar] using resign selected\n\n[quintar] resign score = -90\n",
       [] {
         EXPECT_EQ(resignEnabled, 1);
         // The file's 90 is stored as 90 * 10 = 900 and printed as -90.
         EXPECT_EQ(resignScore, 900);
         // The number last read for use_resign is kept apart from the switch itself, since it
         // decides whether a resign_score that follows is applied.
         EXPECT_EQ(lastUseResignValue, 1);
       }},
      {"score before use_resign", "*resign_score 50\n*use_resign 1\n",
       "\n[quintar] using resign selected\n", [] { EXPECT_EQ(resignScore, 900); }},
      {"score 900 is marked default", "*use_resign 1 *resign_score 900",
       "\n[quintar] using resign selected\n\n[quintar] resign score = -900 (default)\n",
       [] { EXPECT_EQ(resignScore, 9000); }},
      {"resign count 0", "*use_resign 1\n*resign_count 0\n", "\n[quintar] using resign selected\n",
       [] { EXPECT_EQ(resignCount, 0); }},
      {"resign count without use_resign", "*resign_count 5\n", "",
       [] { EXPECT_EQ(resignCount, 5); }},
      {"resign count default", "*use_resign 2\n*resign_count 3\n*resign_count 4\n",
       "\n[quintar] using resign selected\n\n[quintar] resign count = 3 (default)\n"
       "\n[quintar] resign count = 4\n",
       [] { EXPECT_EQ(resignCount, 4); }},
      {"king value 0", "*king_value 0\n", "", [] { EXPECT_EQ(kingValueSetting, 0); }},
      {"hash size 32", "*use_hashsize 32\n", "\n[quintar] using hashsize 32mb selected\n",
       [] {
         // A supported size sets the number of table bits and turns the memory command off. The
         // size is looked up, not computed: 32 gives 19 bits here and 22 gives 20 in the next
         // case.
         EXPECT_EQ(requestedTtBits, 19);
         EXPECT_EQ(memoryCommandEnabled, 0);
       }},
      {"hash size 22", "*use_hashsize 22\n", "\n[quintar] using hashsize 22mb selected\n",
       [] { EXPECT_EQ(requestedTtBits, 20); }},
      {"hash size 64", "*use_hashsize 64\n",
       "\n[quintar] using hashsize 64mb selected\n[quintar] hash size selected not supported\n"
       "[quintar] using default 32mb hash size\n",
       [] {
         // An unsupported size is announced first and then refused. Both settings stay at their
         // defaults: no size is requested and the memory command remains on.
         EXPECT_EQ(requestedTtBits, 0);
         EXPECT_EQ(memoryCommandEnabled, 1);
       }},
      {"star inside a comment", "A remark * rook_value 400 and more text\n",
       "\n[quintar] rook value   = 400\n", [] { EXPECT_EQ(rookValueSetting, 400); }},
      {"words on separate lines", "*\n\tknight_value\n\n  310\n",
       "\n[quintar] knight value = 310\n", [] { EXPECT_EQ(knightValueSetting, 310); }},
      {"time adjust 70", "*time_adjust 70\n", "\n[quintar] time adjust  = 70 (default)\n",
       [] { EXPECT_EQ(timeAdjust, 70); }},
      {"time adjust 50", "*time_adjust 50\n", "\n[quintar] time adjust  = 50\n",
       [] { EXPECT_EQ(timeAdjust, 50); }},
      {"time adjust 0", "*time_adjust 0\n", "", [] { EXPECT_EQ(timeAdjust, 0); }},
      {"time adjust 100 and -1 refused", "*time_adjust 100\n*time_adjust -1\n*time_adjust 99\n",
       "\n[quintar] time_adjust 100 refused (it must be 1 to 99), keeping 0\n"
       "\n[quintar] time_adjust -1 refused (it must be 1 to 99), keeping 0\n"
       "\n[quintar] time adjust  = 99\n",
       [] { EXPECT_EQ(timeAdjust, 99); }},
      {"a '*' in a comment leaves the next entry alone", "This is *important\n*pawn_value 90\n",
       "\n[quintar] entry refused: no value after the key on line 1\n"
       "\n[quintar] pawn value   = 90\n",
       [] { EXPECT_EQ(pawnValueSetting, 90); }},
      {"a '*' before two comment words, then entries",
       "The values *below are defaults\n*pawn_value 90\n*rook_value 400\n",
       "\n[quintar] pawn value   = 90\n\n[quintar] rook value   = 400\n",
       [] {
         // After the '*', "below" is read as the key and "are" as its value. The key is unknown,
         // so the pair is passed over silently, and "defaults" is plain text. The reading is back
         // in step before the real entries on the next lines.
         EXPECT_EQ(pawnValueSetting, 90);
         EXPECT_EQ(rookValueSetting, 400);
       }},
      {"an entry without a value before the next", "*unknown_key *rook_value 400\n",
       "\n[quintar] entry refused: no value after the key on line 1\n"
       "\n[quintar] rook value   = 400\n",
       [] { EXPECT_EQ(rookValueSetting, 400); }},
      {"a '*' without a key before the next", "Comment\r\n**rook_value 400\r\n* \n",
       "\n[quintar] entry refused: no key after the '*' on line 2\n"
       "\n[quintar] rook value   = 400\n"
       "\n[quintar] entry refused: no key after the '*' on line 3\n",
       [] { EXPECT_EQ(rookValueSetting, 400); }},
      {"a file read up to its limit",
       "*rook_value 400\n" + std::string(70000, 'x') + "\n*queen_value 900\n",
       "\n[quintar] rook value   = 400\n"
       "\n[quintar] quintar.ini is longer than 65536 bytes: the rest of it is not read\n",
       [] {
         EXPECT_EQ(rookValueSetting, 400);
         // The first entry takes 16 bytes and the filler 70000, so the queen entry lies beyond
         // byte 65536 and the default 975 stays. In the next case just 15 bytes of the entry fit,
         // "*knight_value 3"; it is dropped whole, as otherwise the knight would be worth 3.
         EXPECT_EQ(queenValueSetting, 975);
       }},
      {"an entry cut by the limit is not taken",
       std::string(65536 - 15, '\n') + "*knight_value 310\n",
       "\n[quintar] quintar.ini is longer than 65536 bytes: the rest of it is not read\n",
       [] { EXPECT_EQ(knightValueSetting, 325); }},
      {"a file of exactly the limit is read whole",
       std::string(65536 - 17, ' ') + "*knight_value 310", "\n[quintar] knight value = 310\n",
       [] { EXPECT_EQ(knightValueSetting, 310); }},
      {"keys are case-sensitive", "*Rook_value 400\n*use_new 1\n", "",
       [] {
         // Neither key matches its spelling in the table, rook_value and Use_New. An unknown key
         // that has a value is skipped without a message, so a wrong letter shows up just by the
         // missing line.
         EXPECT_EQ(rookValueSetting, 500);
         EXPECT_EQ(useNewFlag, 0);
       }},
      {"values read like atoi", "*rook_value 450abc\n*queen_value abc\n*knight_value +12\n",
       "\n[quintar] rook value   = 450\n\n[quintar] knight value = 12\n",
       [] {
         EXPECT_EQ(rookValueSetting, 450);
         // A value without leading digits reads as 0 and is still assigned. The queen's default of
         // 975 is lost, and as 0 prints no line, the output does not tell.
         EXPECT_EQ(queenValueSetting, 0);
         EXPECT_EQ(knightValueSetting, 12);
       }},
      {"the same key twice", "*rook_value 400\n*rook_value 0\n", "\n[quintar] rook value   = 400\n",
       [] { EXPECT_EQ(rookValueSetting, 0); }},
      {"pawn value 0 refused", "*pawn_value 0\n",
       "\n[quintar] pawn_value 0 refused (it must be 1 to 1000), keeping 80\n",
       [] { EXPECT_EQ(pawnValueSetting, 80); }},
      {"pawn value 1001 refused", "*pawn_value 1001\n*pawn_value_endgame 5000\n",
       "\n[quintar] pawn_value 1001 refused (it must be 1 to 1000), keeping 80\n"
       "\n[quintar] pawn_value_endgame 5000 refused (it must be 1 to 1000), keeping 80\n",
       [] {
         // Pawn values are limited to 1 to 1000, whereas the king and rook accept 0 in other
         // cases. A refused number leaves the current value in place, and the message names that
         // value.
         EXPECT_EQ(pawnValueSetting, 80);
         EXPECT_EQ(pawnValueEndgameSetting, 80);
       }},
      {"negative pawn value refused", "*pawn_value_endgame -40\n",
       "\n[quintar] pawn_value_endgame -40 refused (it must be 1 to 1000), keeping 80\n",
       [] { EXPECT_EQ(pawnValueEndgameSetting, 80); }},
      {"pawn values 1 and 1000 taken", "*pawn_value 1000\n*pawn_value_endgame 1\n",
       "\n[quintar] pawn value   = 1000\n\n[quintar] end pawn val   = 1\n",
       [] {
         // Both ends of the range belong to it.
         EXPECT_EQ(pawnValueSetting, 1000);
         EXPECT_EQ(pawnValueEndgameSetting, 1);
       }},
      {"an over-long key is refused and the reading goes on",
       "*rook_value 400\n*" + std::string(120, 'k') + " 1\n*queen_value 900\n",
       "\n[quintar] rook value   = 400\n"
       "\n[quintar] entry refused: key longer than 119 characters\n"
       "\n[quintar] queen value  = 900\n",
       [] {
         EXPECT_EQ(rookValueSetting, 400);
         // The key has 120 characters, one more than allowed. The reading resumes after it, so the
         // "1" left over is plain text and the queen entry is found. A key of 119 characters, in
         // the next case, is read as an unknown one.
         EXPECT_EQ(queenValueSetting, 900);
       }},
      {"a key of 119 characters is read", "*" + std::string(119, 'k') + " 1\n*queen_value 900\n",
       "\n[quintar] queen value  = 900\n", [] { EXPECT_EQ(queenValueSetting, 900); }},
      {"an over-long value is refused and the reading goes on",
       "*rook_value 400\n*queen_value 9" + std::string(4000, '9') + "\n*bishop_value 300\n",
       "\n[quintar] rook value   = 400\n"
       "\n[quintar] queen_value refused: value longer than 3999 characters\n"
       "\n[quintar] bishop value = 300\n",
       [] {
         // The value has 1 + 4000 = 4001 digits, above the limit of 3999, so the setting is not
         // touched. The case after this one has 3996 zeros and "900", exactly 3999 characters, and
         // gives 900.
         EXPECT_EQ(queenValueSetting, 975);
         EXPECT_EQ(bishopValueSetting, 300);
       }},
      {"a value of 3999 characters is read", "*queen_value " + std::string(3996, '0') + "900\n",
       "\n[quintar] queen value  = 900\n", [] { EXPECT_EQ(queenValueSetting, 900); }},
      {"a star with one word at the end", "*rook_value 400\n*knight_value",
       "\n[quintar] rook value   = 400\n"
       "\n[quintar] entry refused: no value after the key on line 2\n",
       [] { EXPECT_EQ(knightValueSetting, 325); }},
      {"a star alone at the end", "*rook_value 400 *",
       "\n[quintar] rook value   = 400\n"
       "\n[quintar] entry refused: no key after the '*' on line 1\n",
       [] {}},
      {"switches are only switched on",
       "*use_draw_offer 0\n*use_insuf_draw 0\n*use_bookthinker 0\n", "",
       [] {
         // For these keys a 0 does nothing and prints nothing: they can turn a setting on but not
         // off again.
         EXPECT_EQ(drawOfferEnabled, 0);
         EXPECT_EQ(insufDrawEnabled, 0);
         EXPECT_EQ(bookthinkerMode, 0);
       }},
  };
  for (const FileCase& c : cases) {
    // Settings are globals that outlive a reading, so without the reset each case would start from
    // what the one before it had set.
    test::ResetEngineState();
    EXPECT_EQ(ReadConfig(c.text), kFound + c.messages + kDone) << c.name;
    c.check();
  }
}

TEST(Config, EveryKeyWithItsMessage) {
  test::ResetEngineState();
  // The opening sentence has no '*' and is skipped. Of the 27 entries 26 produce a line, in the
  // order of the file; Use_Big1 is silent because its value is 0.
  const std::string file =
      "All 27 keys, in table order.\n"
      "*use_bookthinker 1\n*use_resign 1\n*pawn_value 90\n*knight_value 300\n"
      "*bishop_value 310\n*rook_value 480\n*queen_value 950\n*king_value 3000\n"
      "*Use_New 1\n*Use_Big1 0\n*Use_BigAll 1\n*Use_Deep 1\n*Use_Old 1\n"
      "*show_hash_stats 1\n*castling_incentive 60\n*use_draw_offer 1\n*use_hashsize 82\n"
      "*time_adjust 60\n*resign_count 2\n*resign_score 80\n*pawn_value_endgame 100\n"
      "*knight_value_endgame 290\n*bishop_value_endgame 320\n*rook_value_endgame 520\n"
      "*queen_value_endgame 1000\n*king_value_endgame 3100\n*use_insuf_draw 1\n";
  const std::string expected =
      "\n[quintar] using bookthinker selected\n"
      "\n[quintar] using resign selected\n"
      "\n[quintar] pawn value   = 90\n"
      "\n[quintar] knight value = 300\n"
      "\n[quintar] bishop value = 310\n"
      "\n[quintar] rook value   = 480\n"
      "\n[quintar] queen value  = 950\n"
      "\n[quintar] king value   = 3000\n"
      "\n[quintar] hashtable keep method = new\n"
      "\n[quintar] hashtable keep method = bigall\n"
      "\n[quintar] hashtable keep method = deep\n"
      "\n[quintar] hashtable keep method = old\n"
      "\n[quintar] show hash stats       = yes\n"
      "\n[quintar] castle bonus = 60\n"
      "\n[quintar] using offer-drw selected\n"
      "\n[quintar] using hashsize 82mb selected\n"
      "\n[quintar] time adjust  = 60\n"
      "\n[quintar] resign count = 2\n"
      "\n[quintar] resign score = -80\n"
      "\n[quintar] end pawn val   = 100\n"
      "\n[quintar] end knight val = 290\n"
      "\n[quintar] end bishop val = 320\n"
      "\n[quintar] end rook val   = 520\n"
      "\n[quintar] end queen val  = 1000\n"
      "\n[quintar] end king val   = 3100\n"
      "\n[quintar] using insuf-drw selected\n";
  EXPECT_EQ(ReadConfig(file), kFound + expected + kDone);
  EXPECT_EQ(bookthinkerMode, 1);
  EXPECT_EQ(resignEnabled, 1);
  EXPECT_EQ(pawnValueSetting, 90);
  EXPECT_EQ(knightValueSetting, 300);
  EXPECT_EQ(bishopValueSetting, 310);
  EXPECT_EQ(rookValueSetting, 480);
  EXPECT_EQ(queenValueSetting, 950);
  EXPECT_EQ(kingValueSetting, 3000);
  EXPECT_EQ(useNewFlag, 1);
  // This flag starts at 1 and the file's 0 clears it, unlike switches such as use_resign, which
  // ignore a 0.
  EXPECT_EQ(useBig1Flag, 0);
  EXPECT_EQ(useBigAllFlag, 1);
  EXPECT_EQ(useDeepFlag, 1);
  EXPECT_EQ(useOldFlag, 1);
  EXPECT_EQ(showHashStats, 1);
  EXPECT_EQ(castlingIncentive, 60);
  EXPECT_EQ(drawOfferEnabled, 1);
  // Size 82 selects 22 bits, and the memory command is turned off with it.
  EXPECT_EQ(requestedTtBits, 22);
  EXPECT_EQ(memoryCommandEnabled, 0);
  EXPECT_EQ(timeAdjust, 60);
  EXPECT_EQ(resignCount, 2);
  // The entry 80 is stored as 80 * 10 = 800. It applies because use_resign stands earlier in the
  // file; in the opposite order it would be ignored.
  EXPECT_EQ(resignScore, 800);
  EXPECT_EQ(pawnValueEndgameSetting, 100);
  EXPECT_EQ(knightValueEndgameSetting, 290);
  EXPECT_EQ(bishopValueEndgameSetting, 320);
  EXPECT_EQ(rookValueEndgameSetting, 520);
  EXPECT_EQ(queenValueEndgameSetting, 1000);
  EXPECT_EQ(kingValueEndgameSetting, 3100);
  EXPECT_EQ(insufDrawEnabled, 1);
}

TEST(Config, LaterReadingsKeepWhatEarlierOnesSetExceptTimeAdjust) {
  test::ResetEngineState();
  // No reset follows between the three readings of this test, since what carries over is the
  // point.
  ReadConfig("*use_resign 1\n*time_adjust 50\n*rook_value 450\n*use_draw_offer 1\n");
  EXPECT_EQ(timeAdjust, 50);
  // The second file only names resign_score: the remembered use_resign
  // value lets it apply; timeAdjust starts from 0 again.
  EXPECT_EQ(ReadConfig("*resign_score 50\n*use_resign 0\n*use_draw_offer 0\n"),
            kFound + "\n[quintar] resign score = -50\n" + kDone);
  // Each reading sets timeAdjust back to 0 before its entries are applied, so a file that leaves
  // the key out turns the adjustment off, while the rook value from the first file stays.
  EXPECT_EQ(timeAdjust, 0);
  EXPECT_EQ(rookValueSetting, 450);
  EXPECT_EQ(resignScore, 500);
  EXPECT_EQ(resignEnabled, 1);     // cannot be switched off
  EXPECT_EQ(drawOfferEnabled, 1);  // likewise
  // The remembered number follows the file down to 0 although resigning itself stays enabled. The
  // two can differ from here on.
  EXPECT_EQ(lastUseResignValue, 0);
  // With the remembered use_resign at 0 the score is ignored without a line, even though
  // resignEnabled is still 1, so the 500 from the second file stays.
  EXPECT_EQ(ReadConfig("*resign_score 70\n"), kFound + kDone);
  EXPECT_EQ(resignScore, 500);
}

TEST(Config, TheExampleFileOfTheRepositoryHoldsTheDefaults) {
  test::ResetEngineState();
  const std::string dir = test::MakeTempDir();
  // The file is copied into a scratch directory so that the reading finds it under its plain name.
  // The path starts from the test data directory and climbs two levels; the single quotes keep
  // directory names with spaces in one piece for the shell.
  const std::string copy = "cp '" QUINTAR_TEST_DATA "/../../quintar.ini' '" + dir + "/'";
  // The test must stop if the copy fails: a reading without a file leaves the same defaults, so
  // the checks of the settings would pass without having read anything.
  ASSERT_EQ(std::system(copy.c_str()), 0);
  const std::string out = test::WithInput("", dir, [] { ReadConfigFile("quintar.ini"); });
  // Every nonzero default has its message; of the switches only the
  // standard move forms are on.
  EXPECT_EQ(out, kFound +
                     "\n[quintar] pawn value   = 80\n\n[quintar] knight value = 325\n"
                     "\n[quintar] bishop value = 325\n\n[quintar] rook value   = 500\n"
                     "\n[quintar] queen value  = 975\n\n[quintar] king value   = 3200\n"
                     "\n[quintar] end pawn val   = 80\n\n[quintar] end knight val = 325\n"
                     "\n[quintar] end bishop val = 325\n\n[quintar] end rook val   = 500\n"
                     "\n[quintar] end queen val  = 975\n\n[quintar] end king val   = 3200\n"
                     "\n[quintar] castle bonus = 80\n"
                     "\n[quintar] hashtable keep method = big1\n"
                     "\n[quintar] using plain moves selected\n" +
                     kDone);
  EXPECT_EQ(pawnValueSetting, 80);
  EXPECT_EQ(kingValueEndgameSetting, 3200);
  EXPECT_EQ(castlingIncentive, 80);
  EXPECT_EQ(resignEnabled, 0);
  // None of the resign or time lines is in the expected output, and these settings still have the
  // values a reading without a file leaves.
  EXPECT_EQ(resignScore, 900);
  EXPECT_EQ(resignCount, 3);
  EXPECT_EQ(timeAdjust, 0);
  // No table size is requested by the file, which keeps the memory command available to the front
  // end.
  EXPECT_EQ(requestedTtBits, 0);
  EXPECT_EQ(memoryCommandEnabled, 1);
  EXPECT_EQ(useBig1Flag, 1);
  EXPECT_EQ(showHashStats, 0);
}

TEST(Config, EveryNewGameReadsTheFileAgainAndThePolicyFollowsIt) {
  const std::string dir = test::MakeTempDir();
  // Use_Big1 is on by default, so the file clears it as well as choosing Deep.
  test::WriteFile(dir, "quintar.ini", "*Use_Big1 0\n*Use_Deep 1\n*show_hash_stats 1\n");
  const std::string out = test::RunEngine("new\nnew\n", {}, dir).output;
  // Exactly two readings for two "new" commands: starting the engine adds none, and the second
  // game does not reuse the first one's values without opening the file. The keep method is
  // likewise reported once for each game.
  EXPECT_EQ(test::Count(out, kFound), 2);
  EXPECT_EQ(test::Count(out, "Keepmethod   : Deep\n"), 2);
  EXPECT_EQ(test::Count(out, kDone), 2);
}

}  // namespace
}  // namespace quintar
