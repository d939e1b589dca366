// SPDX-License-Identifier: GPL-3.0-or-later
// A list or a network shared through a symbolic link: a save replaces the
// file the link leads to, in that file's own directory, and the link stays.
#include <filesystem>
#include <string>

#include "platform/safe_file.h"
#include "support/records_fixture.h"

namespace {

class LinkedList : public RecordsTest {
 protected:
  ScratchDir shared;
};

TEST_F(LinkedList, ASaveIntoALinkedListReplacesTheSharedList) {
  save("Avram", "Ion", "40", false);
  ASSERT_EQ(read_list().size(), 1u);
  std::filesystem::rename(list_path(), shared.file("pacienti.lst"));
  std::filesystem::create_symlink(shared.file("pacienti.lst"), list_path());
  save("Barbu", "Ana", "33", true);
  EXPECT_TRUE(std::filesystem::is_symlink(list_path()));
  EXPECT_EQ(records_of(shared.file("pacienti.lst")).size(), 2u);
  // No temporary file is left beside the link or beside the list.
  for (const std::string& d : {dir.path, shared.path})
    for (const auto& e : std::filesystem::directory_iterator(d))
      EXPECT_EQ(e.path().filename().string().find(".lst."), std::string::npos) << e.path();
}

TEST(LinkedFile, ReplaceFileFollowsALinkOnlyWhenAsked) {
  ScratchDir here, there;
  write_file(there.file("retea.ret"), "OLD");
  std::filesystem::create_symlink(there.file("retea.ret"), here.file("retea.ret"));
  ASSERT_EQ(replace_file(here.file("retea.ret"), "NEW", 3, true), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(here.file("retea.ret")));
  EXPECT_EQ(read_file(there.file("retea.ret")), "NEW");
  // Not asked (an export): the link itself is replaced, its target untouched.
  ASSERT_EQ(replace_file(here.file("retea.ret"), "MINE", 4), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(here.file("retea.ret")));
  EXPECT_EQ(read_file(there.file("retea.ret")), "NEW");
}

}  // namespace
