// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS file services over the Linux file system: the current directory
// string, the directory search and its masks.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/run.h"
#include "ui/state.h"

namespace {

// Runs the test body in another working directory and comes back after it.
class InDirectory : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, so it is saved here and restored in
  // TearDown, which runs even when an ASSERT has ended the body early.
  void SetUp() override { ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr); }
  void TearDown() override { EXPECT_EQ(chdir(saved_), 0); }
  char saved_[PATH_MAX];
};

// The absolute path of a directory with its links resolved.
std::string real(const std::string& path) {
  // Resolving links matters because getcwd reports a path without them, while the scratch path may
  // pass through one. A path that cannot be resolved gives an empty string.
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Every name findfirst/findnext give for a mask, in their order.
std::vector<std::string> search(const char* mask, int attrib) {
  // A directory's name gets a "<" in front, so one list shows order and kind together. A mask that
  // matches nothing makes findfirst return nonzero, and the list stays empty.
  std::vector<std::string> names;
  ffblk f;
  for (int done = findfirst(mask, &f, attrib); done == 0; done = findnext(&f))
    names.push_back((f.ff_attrib & FA_DIREC ? "<" : "") + f.ff_name);
  return names;
}

TEST_F(InDirectory, CurrentDirAtTheRootIsEmpty) {
  ASSERT_EQ(chdir("/"), 0);
  // An old value is put in first, so the check proves that it was cleared. With the root as an
  // empty string, current_dir + "/" + name gives "/name" and not "//name".
  app_state.current_dir = "stale";
  build_current_dir();
  EXPECT_EQ(app_state.current_dir, "");
  std::string dir = "x";
  EXPECT_EQ(getcurdir(0, &dir), 0);
  EXPECT_EQ(dir, "");
  EXPECT_EQ(getdisk(), 0);
}

TEST_F(InDirectory, CurrentDirBelowTheRootIsTheAbsolutePath) {
  ScratchDir scratch;
  // Capitals and a space, neither of which may be changed or cut.
  std::string deep = scratch.file("Lab/Date Pacienti");
  ASSERT_EQ(mkdir(scratch.file("Lab").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  ASSERT_EQ(dos_chdir(deep.c_str()), 0);
  build_current_dir();
  EXPECT_EQ(app_state.current_dir, real(deep));  // case and spaces kept, no trailing '/'
  EXPECT_NE(app_state.current_dir.back(), '/');
  std::string dir;
  EXPECT_EQ(getcurdir(0, &dir), 0);
  // getcurdir leaves out the leading '/', whereas current_dir keeps it.
  EXPECT_EQ("/" + dir, real(deep));
  // A file name joined with '/' names the file in that directory.
  write_file("NET.RET", "x");
  EXPECT_EQ(read_file(app_state.current_dir + "/" + "NET.RET"), "x");
  EXPECT_EQ(dos_chdir(".."), 0);
  build_current_dir();
  EXPECT_EQ(app_state.current_dir, real(scratch.file("Lab")));
  EXPECT_NE(dos_chdir("no such directory"), 0);
  // The scratch directory is a local object and goes before TearDown runs, so the test leaves it
  // first.
  ASSERT_EQ(chdir(saved_), 0);
}

TEST_F(InDirectory, SearchListsDirectoriesFirstSortedIgnoringCase) {
  ScratchDir scratch;
  // beta.ret is a directory with a network file's ending, to show that the kind decides its place
  // and not the name.
  for (const char* d : {"zeta", "Alfa", "beta.ret"}) ASSERT_EQ(mkdir(scratch.file(d).c_str(), 0755), 0);
  for (const char* f :
       {"b.RET", "a.ret", "B.ret", "c.sim", "Retea.ret", "noext", "long name of a network.ret"})
    write_file(scratch.file(f), "12345");
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);

  // FA_DIREC adds directories to the files rather than selecting them alone. B.ret and b.RET are
  // equal when case is ignored; the tie goes by character code, 'B' (66) before 'b' (98).
  EXPECT_EQ(search("*.*", FA_DIREC),
            (std::vector<std::string>{"<.", "<..", "<Alfa", "<beta.ret", "<zeta", "a.ret", "B.ret", "b.RET",
                                      "c.sim", "long name of a network.ret", "noext", "Retea.ret"}));
  // Without FA_DIREC the directory beta.ret drops out, although the mask fits its name.
  EXPECT_EQ(search("*.ret", 0),
            (std::vector<std::string>{"a.ret", "B.ret", "b.RET", "long name of a network.ret", "Retea.ret"}));
  EXPECT_EQ(search("*.RET", FA_DIREC), (std::vector<std::string>{"<beta.ret", "a.ret", "B.ret", "b.RET",
                                                                 "long name of a network.ret", "Retea.ret"}));
  EXPECT_EQ(search("?.ret", 0), (std::vector<std::string>{"a.ret", "B.ret", "b.RET"}));
  EXPECT_TRUE(search("*.lst", 0).empty());

  ffblk f;
  // The mask differs in case from the file, and ff_name must give the name as it is on disk. The
  // size is that of the text "12345", and the attribute is 0 for a plain file.
  ASSERT_EQ(findfirst("c.SIM", &f, 0), 0);
  EXPECT_EQ(f.ff_name, "c.sim");
  EXPECT_EQ(f.ff_fsize, 5);
  EXPECT_EQ(f.ff_attrib, 0);
  EXPECT_NE(findnext(&f), 0);
  ASSERT_EQ(chdir(saved_), 0);
}

TEST_F(InDirectory, DotEntriesLeadEvenBeforeNamesThatSortLower) {
  ScratchDir scratch;
  // A space (32), '(' (40) and '-' (45) have lower codes than '.' (46), so plain sorting would put
  // these names ahead of the dot entries.
  for (const char* d : {"Alpha", "-old", "(2)", " spaced"})
    ASSERT_EQ(mkdir(scratch.file(d).c_str(), 0755), 0);
  // '!' (33) sorts low as well, yet a file still comes after the directories.
  write_file(scratch.file("!first.ret"), "x");
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);
  EXPECT_EQ(search("*.*", FA_DIREC),
            (std::vector<std::string>{"<.", "<..", "< spaced", "<(2)", "<-old", "<Alpha", "!first.ret"}));
  ASSERT_EQ(chdir(saved_), 0);
}

TEST_F(InDirectory, TheRootHasNoParentEntry) {
  ASSERT_EQ(chdir("/"), 0);
  // Linux lists ".." in the root too, so the search has to leave it out itself.
  std::vector<std::string> names = search("*.*", FA_DIREC);
  for (const auto& n : names) EXPECT_NE(n, "<..");
  // An empty list would pass the loop above without checking a name.
  EXPECT_FALSE(names.empty());
}

TEST(DosMask, StarAndQuestionMarkIgnoringCase) {
  // "*.*" fits a name without a dot, as in DOS. "A?B*.RET" refuses ab.ret because '?' takes the b
  // and the '.' then meets the mask's B. "?" needs one character, so the empty name fails.
  struct {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {{"*.ret", "RETEA.RET", true},
               {"*.ret", "retea.ret.bak", false},
               {"*.RET", "a.ret", true},
               {"A?B*.RET", "axb.ret", true},
               {"A?B*.RET", "axbyz.ret", true},
               {"A?B*.RET", "ab.ret", false},
               {"*.*", "noext", true},
               {"*", "anything.at.all", true},
               {"?", "", false},
               {"nr.lab", "NR.LAB", true},
               {"*a*", "bab", true},
               {"*a", "bab", false},
               {"**.sim", "x.sim", true}};
  for (const auto& c : cases) EXPECT_EQ(dos_mask_match(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

// The mask matched by a table over mask and name positions (the reference).
bool mask_reference(const std::string& m, const std::string& n) {
  // at[i][j] says whether the mask from i on matches the name from j on. The extra row and column
  // stand for an empty rest.
  std::vector<std::vector<char>> at(m.size() + 1, std::vector<char>(n.size() + 1, 0));
  // An empty mask matches an empty name, and the other cells are built up from this one.
  at[m.size()][n.size()] = 1;
  // Filled from the end backwards, because a cell needs those at i + 1 and j + 1. For "*a" and
  // "ba", at[1][1] is true as a meets a, then at[0][1] and at[0][0] follow through the star.
  for (size_t i = m.size(); i-- > 0;)
    for (size_t j = n.size() + 1; j-- > 0;) {
      // A star either takes nothing, which moves on in the mask, or takes one more character and
      // stays in place.
      if (m[i] == '*') at[i][j] = at[i + 1][j] || (j < n.size() && at[i][j + 1]);
      else
        at[i][j] =
            j < n.size() && (m[i] == '?' || std::tolower(m[i]) == std::tolower(n[j])) && at[i + 1][j + 1];
    }
  return at[0][0];
}

TEST(DosMask, ManyStarsOnALongNameMatchAsTheReferenceWithoutBacktrackingForever) {
  // A recursion tries every way of spreading the stars: this one would run for years.
  std::string name(4000, 'a');
  // The name has no b, so the answer is no, but a plain recursion learns that only after trying
  // each way to share 4000 letters among the stars.
  EXPECT_FALSE(dos_mask_match("*a*a*a*a*a*a*a*a*a*a*ab", name.c_str()));
  EXPECT_TRUE(dos_mask_match("*a*a*a*a*a*a*a*a*a*a*a", name.c_str()));
  // Random masks and names over a small alphabet agree with the table.
  std::mt19937 gen(29);
  const char mask_chars[] = "ab*?.", name_chars[] = "abAB.";
  for (int k = 0; k < 20000; ++k) {
    std::string m, n;
    // Masks have 0 to 7 characters and names 0 to 9, so empty ones occur too. The modulus 5 keeps
    // the arrays' closing zero out.
    for (int i = gen() % 8; i > 0; --i) m += mask_chars[gen() % 5];
    for (int i = gen() % 10; i > 0; --i) n += name_chars[gen() % 5];
    // The table would ask for a real dot, so it disagrees with dos_mask_match on a name such as
    // "ab".
    if (m == "*.*") continue;  // DOS's "every file"
    ASSERT_EQ(dos_mask_match(m.c_str(), n.c_str()), mask_reference(m, n)) << m << " " << n;
  }
}

}  // namespace
