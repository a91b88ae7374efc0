// vantor-patch pack: a modded game becomes an update package that installs
// it byte for byte, or is refused with nothing left behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/cli/patch_command.h"
#include "command_run.h"
#include "services/archive/archive.h"
#include "services/little_endian.h"
#include "support/game_folder.h"
#include "support/native_path.h"

namespace vantor {
namespace {

using testing::bytes_of;
using testing::file_bytes;
using testing::put_file;
namespace fs = std::filesystem;

using testing::run;
using testing::run_result;

// The author's game: the small stock game upgraded with its own update
// package, with more in its model folder (a Chinese name, an empty folder).
struct modded_game {
  // The folder the author packs from; the constructor adds model files on top of what the upgrade
  // installed, so the package has to carry more than the stock update did.
  testing::game_folder game;
  modded_game() {
    // The upgrade has to give exactly one result; otherwise the game is not in the modded state
    // the pack tests start from.
    EXPECT_EQ(testing::click(game, testing::command::upgrade).size(), 1u);
    // A name outside ASCII with 70000 bytes of content, checked later against what the package's
    // archive unpacks to.
    put_file(game.path("pmodel/mesh/头像.msh"), testing::random_bytes(70000, 5));
    put_file(game.path("pmodel/mesh/hero.msh"), bytes_of("hero"));
    // A folder with no files shows up only as a folder entry in contents(), so this checks that
    // empty folders travel in the package.
    testing::put_folder(game.path("pmodel/empty"));
  }
  // Builds pack --from <game root> --out <out> followed by any extra words and runs it in this
  // process, so paths in the output come back with generic separators.
  run_result pack(const std::string& out, std::vector<std::string> more = {}) const {
    std::vector<std::string> words = {"pack", "--from", game.root(), "--out", out};
    words.insert(words.end(), more.begin(), more.end());
    return run(words);
  }
};

// What a folder holds, its files' bytes and its folders.
std::map<std::string, byte_string> contents(const std::string& folder) {
  // Keys are paths relative to the folder in UTF-8, and folders map to the bytes "<folder>", so
  // two trees compare equal only with the same files, the same bytes and the same folders, empty
  // ones included.
  std::map<std::string, byte_string> found;
  const auto top = testing::native_path(folder);
  // A missing folder gives an empty map instead of throwing, so refusal tests can compare an
  // output folder that was never made.
  if (!fs::is_directory(top)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    found[testing::utf8_of(fs::relative(entry.path(), top))] =
        entry.is_regular_file() ? file_bytes(testing::utf8_of(entry.path())) : bytes_of("<folder>");
  return found;
}

// Cover and description come from the game's own update folder, so the package's updatefile should
// equal the one the game was upgraded with, entry for entry.
TEST(Pack, GivesBackTheUpdatePackageAndInstallsTheAuthorsFilesOnAFreshGame) {
  modded_game author;
  const auto& game = author.game;
  testing::temp_folder dir;
  const std::string out = dir / "package";
  const auto made = author.pack(
      out, {"--cover", game.path("updatefile/封面图片.jpg"), "--description", game.path("updatefile/界面说明.txt")});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_NE(made.out.find("new frames: 39, frame numbers 17061 to 17100\n"), std::string::npos) << made.out;
  // The frame file holds its frames plus 4 bytes: with 39 frames of 16 bytes that is 628 bytes.
  EXPECT_NE(made.out.find("updatefile/new.amb.out: " + std::to_string(39 * 16 + 4) + " bytes\n"), std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("models: 3 files in 2 folders below pmodel"), std::string::npos) << made.out;

  // The package is the one the game was upgraded with, and nothing else.
  EXPECT_EQ(contents(out + "/updatefile"), contents(game.path("updatefile")));
  EXPECT_EQ(contents(out).size(), contents(game.path("updatefile")).size() + 2);  // the folder and pmodel.pak
  testing::temp_folder unpacked;
  // The model folder travels as one archive; unpacking it into a fresh folder checks that the
  // Chinese name and the empty folder survive it.
  ASSERT_TRUE(unpack_archive(out + "/pmodel.pak", unpacked / "pmodel"));
  EXPECT_EQ(contents(unpacked / "pmodel"), game.snapshot("pmodel"));

  // A player's fresh stock game gets the author's files byte for byte.
  testing::game_folder player;
  // The player's stock pmodel and updatefile go first, so only the package's copies are present
  // and a file missing from the package cannot be hidden by a stock one.
  fs::remove_all(testing::native_path(player.path("pmodel")));
  fs::remove_all(testing::native_path(player.path("updatefile")));
  fs::copy(testing::native_path(out + "/updatefile"), testing::native_path(player.path("updatefile")),
           fs::copy_options::recursive);
  fs::copy_file(testing::native_path(out + "/pmodel.pak"), testing::native_path(player.path("pmodel.pak")));
  // The player runs the same upgrade the author ran; the checks after it compare the model folder,
  // the bundle and the action file with the author's.
  EXPECT_EQ(testing::click(player, testing::command::upgrade).size(), 1u);
  EXPECT_EQ(player.snapshot("pmodel"), game.snapshot("pmodel"));
  EXPECT_EQ(file_bytes(player.bundle()), file_bytes(game.bundle()));
  EXPECT_EQ(file_bytes(player.action()), file_bytes(game.action()));
}

// Packs twice from one game, the second time after moving one mesh's write time back 50 hours;
// equal outputs show that file times do not reach the package bytes.
TEST(Pack, TheSameGameGivesTheSameBytesWhateverTheFilesTimes) {
  modded_game author;
  testing::temp_folder dir;
  ASSERT_EQ(author.pack(dir / "first").status, 0);
  const auto mesh = testing::native_path(author.game.path("pmodel/mesh/hero.msh"));
  fs::last_write_time(mesh, fs::last_write_time(mesh) - std::chrono::hours(50));
  testing::put_folder(dir / "second");  // an empty folder is taken as it is
  ASSERT_EQ(author.pack(dir / "second").status, 0);
  EXPECT_EQ(contents(dir / "first"), contents(dir / "second"));
}

// Overwrites the 32-bit little-endian frame count at the identity's count offset and leaves every
// other byte of the bundle as it was.
void set_count(const std::string& bundle, std::int32_t count) {
  byte_string bytes = file_bytes(bundle);
  store_le32(bytes.data() + game_stock_identity.count_offset, count);
  put_file(bundle, bytes);
}

// One way to make pack refuse: arrange breaks the game or the output's surroundings before the
// run, more adds words to the command, status is the expected exit code and reason the expected
// line.
struct refusal_case {
  const char* name;
  std::function<void(const testing::game_folder&, const std::string& out)> arrange;
  std::vector<std::string> more;  // after --from and --out
  int status;
  const char* reason;  // a line of standard error, without "reason: "
  // Lets gtest print the case by its name when it reports a parameter.
  friend void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }
};

class PackRefuses : public ::testing::TestWithParam<refusal_case> {};

// A refusal must print nothing on standard output and the given reason on standard error, and
// leave the output folder as it found it: absent if it was absent, with the same contents if it
// existed.
TEST_P(PackRefuses, SaysWhyAndLeavesNothingInTheFolder) {
  const auto& c = GetParam();
  modded_game author;
  testing::temp_folder dir;
  const std::string out = dir / "package";
  c.arrange(author.game, out);
  // Taken after arrange, since some cases create or fill the output folder themselves.
  const auto before = contents(out);
  const bool existed = fs::exists(testing::native_path(out));
  // "<dir>" stands for the test's folder.
  const auto in_dir = [&](std::string word) {
    // Only the first "<dir>" in a word is replaced; each word and reason in the cases holds at
    // most one.
    if (auto at = word.find("<dir>"); at != std::string::npos) word.replace(at, 5, dir.path());
    return word;
  };
  std::vector<std::string> more;
  for (const std::string& word : c.more) more.push_back(in_dir(word));
  const auto result = author.pack(out, more);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, "");
  // The expected reason goes through the same separator conversion as the program's output, so the
  // test folder's path also matches on Windows.
  const std::string reason = testing::generic_path(in_dir(c.reason));
  EXPECT_NE(result.err.find("reason: " + reason + "\n"), std::string::npos) << result.err;
  EXPECT_EQ(fs::exists(testing::native_path(out)), existed);
  EXPECT_EQ(contents(out), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackRefuses,
    ::testing::Values(
        refusal_case{"no_stock_prefix",
                     [](const auto& g, const auto&) {
                       byte_string bytes = file_bytes(g.bundle());
                       // One bit flipped inside the part that should equal the stock bundle.
                       bytes[300] ^= 1;
                       put_file(g.bundle(), bytes);
                     },
                     {},
                     1,
                     "Common/character.amb does not start with the stock bundle (not even with its frame count set "
                     "back)"},
        refusal_case{"stock_count",
                     [](const auto& g, const auto&) { set_count(g.bundle(), game_stock_identity.stock_count); },
                     {},
                     1,
                     "Common/character.amb holds no new frames (its frame count is the stock one)"},
        refusal_case{"count_below_stock",
                     [](const auto& g, const auto&) { set_count(g.bundle(), 17000); },
                     {},
                     1,
                     "Common/character.amb holds a frame count that does not fit its frames"},
        refusal_case{"no_frame_bytes",
                     [](const auto& g, const auto&) {
                       byte_string bytes = file_bytes(g.bundle());
                       // Cut back to the stock size: the count still claims new frames, but no
                       // frame bytes follow it.
                       bytes.resize(testing::small_stock().bundle.size());
                       put_file(g.bundle(), bytes);
                     },
                     {},
                     1,
                     "Common/character.amb holds a frame count that does not fit its frames"},
        refusal_case{"backup_not_the_prefix",
                     [](const auto& g, const auto&) {
                       byte_string bytes = file_bytes(g.backup());
                       // One extra byte makes the backup differ from the stock prefix while the
                       // live bundle stays untouched.
                       bytes.push_back(0);
                       put_file(g.backup(), bytes);
                     },
                     {},
                     1,
                     "Common/原始动画备份.amb is not the stock bundle the modded bundle starts with"},
        refusal_case{"no_pose",
                     [](const auto& g, const auto&) { fs::remove(testing::native_path(g.pose())); },
                     {},
                     1,
                     "pmodel/P0.POS is missing or empty"},
        refusal_case{"no_action",
                     [](const auto& g, const auto&) { fs::remove(testing::native_path(g.action())); },
                     {},
                     1,
                     "Common/character.act is missing or empty"},
        refusal_case{"no_model_folder",
                     [](const auto& g, const auto&) { fs::remove_all(testing::native_path(g.path("pmodel"))); },
                     {},
                     1,
                     "pmodel is missing or empty"},
        refusal_case{"model_name_outside_gbk",
                     [](const auto& g, const auto&) { put_file(g.path("pmodel/mesh/\xD1\xA7.msh"), "x"); },
                     {},
                     1,
                     "pmodel/mesh/\xD1\xA7.msh has a name that GBK cannot hold so that it reads back the same "
                     "(rename it)"},
        refusal_case{
            "cover_not_a_picture",
            [](const auto&, const auto& out) { put_file(fs::path(out).parent_path().string() + "/c.jpg", "text"); },
            {"--cover", "<dir>/c.jpg"},
            1,
            "<dir>/c.jpg is not a picture the patcher's window shows (JPEG, BMP, GIF, ICO, CUR or PCX)"},
        refusal_case{"description_outside_gbk",
                     [](const auto&, const auto& out) {
                       // The first word is one GBK can hold and the emoji after it is not; the
                       // expected reason names the emoji with its code point.
                       put_file(fs::path(out).parent_path().string() + "/d.txt", "新帧 \xF0\x9F\x98\x80");
                     },
                     {"--description", "<dir>/d.txt"},
                     1,
                     "<dir>/d.txt holds \xF0\x9F\x98\x80 (U+1F600), which GBK cannot hold: the window reads the "
                     "description in GBK"},
        refusal_case{"folder_not_empty",
                     [](const auto&, const auto& out) { put_file(out + "/notes.txt", "mine"); },
                     {},
                     2,
                     "<dir>/package is not an empty folder"},
        refusal_case{"empty_folder_kept_when_refused",
                     [](const auto& g, const auto& out) {
                       // The output folder exists and is empty, so it is accepted; the refusal
                       // that follows must leave it in place rather than remove it.
                       testing::put_folder(out);
                       fs::remove(testing::native_path(g.action()));
                     },
                     {},
                     1,
                     "Common/character.act is missing or empty"}));

#ifndef _WIN32
// Two names in two letter cases install as one file, as on Windows: the
// package would not give the author's model folder, and the trial install
// says so.
TEST(Pack, KeepsNoPackageThatDoesNotInstallTheGameAsItIs) {
  modded_game author;
  // A second file whose name differs from hero.msh only in letter case, with different bytes.
  put_file(author.game.path("pmodel/mesh/Hero.msh"), "other hero");
  testing::temp_folder dir;
  const auto result = author.pack(dir / "package");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("reason: pmodel/mesh/Hero.msh is not what the package installs on a stock game\n"),
            std::string::npos)
      << result.err;
  // A package that fails its trial install is not left in the output folder.
  EXPECT_FALSE(fs::exists(dir / "package"));
}
#endif

// Status 2 for a missing --out, for --game (which pack does not take) and for --out given to
// another command; an option without its value is named on standard error.
TEST(PackCommand, TakesItsOwnOptionsOnly) {
  EXPECT_EQ(run({"pack", "--from", "a"}).status, 2);
  EXPECT_EQ(run({"pack", "--game", "a", "--from", "a", "--out", "b"}).status, 2);
  EXPECT_EQ(run({"status", "--out", "b"}).status, 2);
  EXPECT_NE(run({"pack", "--from", "a", "--out"}).err.find("--out needs a folder"), std::string::npos);
}

}  // namespace
}  // namespace vantor
