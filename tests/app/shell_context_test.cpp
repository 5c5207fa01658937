/*
 * Checks that make_shell_context fills in the fixed shell data: the app version, the data folder
 * under the test home, five workspace lanes in a set order whose title and summary keys are built
 * as "workspace.<id>.title" and "workspace.<id>.summary", and the privacy and workflow label keys.
 * It also checks that its two arguments become the last recovery time and the recovery flag.
 */
#include "app/shell_context.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace kw::app {
namespace {

TEST(ShellContext, CarriesVersionDataFolderLanesAndKeys) {
  ShellContext c = make_shell_context(std::nullopt, false);
  EXPECT_EQ(c.app_version, "0.3.1");
  EXPECT_EQ(c.data_dir_text, (test::home_dir() / ".keepwell").string());
  ASSERT_EQ(c.workspace_lanes.size(), 5u);
  const char* ids[] = {"dashboard", "record", "evidence", "privacy", "connections"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(c.workspace_lanes[i].id, ids[i]);
    EXPECT_EQ(c.workspace_lanes[i].title_key, std::string("workspace.") + ids[i] + ".title");
    EXPECT_EQ(c.workspace_lanes[i].summary_key, std::string("workspace.") + ids[i] + ".summary");
  }
  EXPECT_EQ(c.privacy_label_keys[0], "privacy.lock_label");
  EXPECT_EQ(c.privacy_label_keys[2], "privacy.audit_label");
  EXPECT_EQ(c.workflow_stage_keys[1], "workflow.stage.share");
  EXPECT_FALSE(c.last_recovered_at.has_value());
  EXPECT_FALSE(c.recovered_last_start);

  // Both recovery arguments come back unchanged, the timestamp text included.
  ShellContext after_crash = make_shell_context("2024-05-01T09:30:00+00:00", true);
  EXPECT_EQ(after_crash.last_recovered_at, "2024-05-01T09:30:00+00:00");
  EXPECT_TRUE(after_crash.recovered_last_start);
}

}  // namespace
}  // namespace kw::app
