#include "prod/database.h"

#include <sqlite3.h>

#include "tests/prod/prod_rig.h"

namespace lk::test {
namespace {

// Every database the program must not use is refused with its name and the reason, and
// left as it was.
TEST(DatabaseTest, RefusesWhatItMustNotUseAndChangesNothing) {
  TempDir dir;
  const auto text = dir.Write("notes.txt", std::string(4096, 'x'));
  const auto folder = dir / "folder";
  std::filesystem::create_directories(folder);

  auto make = [&dir](const std::string& name, const std::vector<std::string>& sql) {
    const auto path = dir / name;
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (const std::string& s : sql) sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
  };
  const auto foreign = make("foreign.sqlite", {"CREATE TABLE orders (id INTEGER)"});
  const auto newer = make("newer.sqlite", {});
  ASSERT_TRUE(prod::OpenDatabase("sqlite:" + newer.string()).Ok());
  make("newer.sqlite", {"UPDATE schema_version SET version = 2"});

  struct Case {
    std::string Url;
    std::string Says;
  };
  const Case cases[] = {
      {"sqlite:" + text.string(), "file is not a database"},
      {"sqlite:" + folder.string(), "unable to open"},
      {"sqlite:" + (dir / "no/such/folder/p.sqlite").string(), "unable to open"},
      {"sqlite:" + foreign.string(), "missing: schema_version"},
      {"sqlite:" + newer.string(), "schema version 2"},
      {"postgresql://lk@/postgres?host=" + (dir / "nobody").string(), "No such file"},
      {"mysql://x", "not a database URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Url);
    const std::string before = std::filesystem::is_regular_file(c.Url.substr(7))
                                   ? dir.Read(std::filesystem::path(c.Url.substr(7)).filename())
                                   : "";
    auto db = prod::OpenDatabase(c.Url);
    ASSERT_FALSE(db.Ok());
    EXPECT_EQ(db.ErrorText().rfind("production database ", 0), 0u) << db.ErrorText();
    EXPECT_NE(db.ErrorText().find(c.Says), std::string::npos) << db.ErrorText();
    if (!before.empty()) {
      EXPECT_EQ(dir.Read(std::filesystem::path(c.Url.substr(7)).filename()), before);
    }
    EXPECT_THROW((void)*db, std::logic_error);
  }
}

// A station that holds the write lock longer than the timeout: the next one gives up
// with a message instead of waiting for ever.
TEST(DatabaseTest, ALockHeldBeyondTheTimeoutRefuses) {
  TempDir dir;
  const std::string url = "sqlite:" + (dir / "p.sqlite").string();
  auto holder = prod::OpenDatabase(url);
  ASSERT_TRUE(holder.Ok());
  auto other = prod::OpenDatabase(url, {std::chrono::milliseconds(200)});
  ASSERT_TRUE(other.Ok());
  const auto held = (*holder)->Transaction(prod::kLockSerials, [&]() -> prod::Status {
    auto waited = (*other)->Transaction(prod::kLockSerials, [] { return prod::Ok(); });
    EXPECT_FALSE(waited.Ok());
    EXPECT_NE(waited.ErrorText().find("locked"), std::string::npos) << waited.ErrorText();
    return prod::Ok();
  });
  EXPECT_TRUE(held.Ok());
}

TEST(DatabaseTest, AUrlIsShownWithoutItsPassword) {
  EXPECT_EQ(prod::DisplayUrl("postgresql://line:secret@db.local/prod"),
            "postgresql://line:***@db.local/prod");
  EXPECT_EQ(prod::DisplayUrl("postgresql://line@db.local/prod"), "postgresql://line@db.local/prod");
}

}  // namespace
}  // namespace lk::test
