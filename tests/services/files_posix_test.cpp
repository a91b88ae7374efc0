// Letter case on file systems that keep it: a name that differs only in
// case finds the one file there is, and two candidates are never guessed
// between. (Windows folders ignore case themselves.)

#include <gtest/gtest.h>

#include <vector>

#include "services/files.h"
#include "services/staged_file.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using testing::bytes_of;
using testing::exists;
using testing::file_bytes;
using testing::put_file;
using testing::temp_folder;

class LetterCase : public ::testing::Test {
 protected:
  temp_folder dir;
};

TEST_F(LetterCase, CaseDifferencesResolveToTheExistingFile) {
  put_file(dir / "pmodel/p0.pos", bytes_of("old"));
  EXPECT_EQ(read_whole_file(dir / "PMODEL/P0.POS").value(), bytes_of("old"));
  EXPECT_TRUE(replace_file_atomically(dir / "PModel/P0.pos", bytes_of("newer")).ok());
  EXPECT_EQ(file_bytes(dir / "pmodel/p0.pos"), bytes_of("newer"));
  EXPECT_FALSE(exists(dir / "pmodel/P0.POS"));  // no second file that differs only in case
}

TEST_F(LetterCase, AmbiguousCaseMatchesAreNotGuessed) {
  put_file(dir / "twins/a.txt", bytes_of("lower"));
  put_file(dir / "twins/A.txt", bytes_of("upper"));
  EXPECT_EQ(read_whole_file(dir / "twins/a.txt").value(), bytes_of("lower"));
  EXPECT_EQ(read_whole_file(dir / "twins/A.txt").value(), bytes_of("upper"));
  EXPECT_FALSE(read_whole_file(dir / "twins/A.TXT").ok());
}

TEST_F(LetterCase, OneLookThroughAFolderFindsEachNameAsAPathLookupWould) {
  put_file(dir / "Game/common/Character.AMB.vantor-tmp", bytes_of("x"));
  put_file(dir / "Game/common/twin.txt", bytes_of("lower"));
  put_file(dir / "Game/common/TWIN.txt", bytes_of("upper"));
  const std::vector<text> names = {"character.amb.vantor-tmp", "twin.txt", "Twin.txt", "absent", ""};
  const std::vector<text> found = find_in_folder(dir / "game/Common", names);
  ASSERT_EQ(found.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // The same answer as looking the path up on its own.
    const text alone = resolve_path(dir / ("game/Common/" + names[i]));
    EXPECT_EQ(found[i], i < 2 ? alone : text());
  }
  EXPECT_EQ(found[0], dir / "Game/common/Character.AMB.vantor-tmp");
  EXPECT_EQ(find_in_folder(dir / "missing", {"a"}), std::vector<text>{text()});
}

}  // namespace
}  // namespace vantor
