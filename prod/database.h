// A connection to the production database: a SQLite file (the embedded default) or a
// PostgreSQL server that a line of stations shares. The ledger and the records speak
// SQL through this small interface; each backend keeps its own locking.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "prod/result.h"

namespace lk::prod {

enum class Backend { Sqlite, Postgres };

// One row of text columns (NULL reads as "").
using Row = std::vector<std::string>;

// The schema this program writes; a database from a newer one is refused.
inline constexpr int kSchemaVersion = 1;

struct OpenOptions {
  // How long a statement waits for another station's or process's lock before the
  // command is refused.
  std::chrono::milliseconds LockTimeout{10000};
};

class Database {
 public:
  virtual ~Database() = default;
  virtual Backend Kind() const = 0;
  // The URL as shown to the user: a password is never shown.
  const std::string& Name() const { return name_; }

  // One statement with "?" placeholders bound to text parameters; the rows it gives.
  virtual Result<std::vector<Row>> Query(const std::string& sql,
                                         const std::vector<std::string>& params = {}) = 0;
  Status Exec(const std::string& sql, const std::vector<std::string>& params = {});

  // A write transaction serialised with every other writer of `lock` (one number per
  // kind of change) across threads, processes and stations. The body's error rolls it
  // back; so does a failed commit.
  Status Transaction(std::int64_t lock, const std::function<Status()>& body);

  // The error text for this database: "production database NAME: why".
  std::string Error(const std::string& why) const;

 protected:
  explicit Database(std::string name) : name_(std::move(name)) {}
  virtual Status Begin(std::int64_t lock) = 0;
  virtual Status Commit() = 0;
  virtual void Rollback() = 0;

 private:
  std::string name_;
};

// The locks of Database::Transaction.
inline constexpr std::int64_t kLockSchema = 0x4C4B0001;
inline constexpr std::int64_t kLockSerials = 0x4C4B0002;
inline constexpr std::int64_t kLockRecords = 0x4C4B0003;

// Opens "sqlite:PATH" or "postgresql://..." ("postgres://..." too), creates the tables in
// an empty database and refuses one that is not ours, damaged, from a newer schema,
// locked beyond the timeout or unreachable. Nothing that is there is overwritten.
Result<std::unique_ptr<Database>> OpenDatabase(const std::string& url,
                                               const OpenOptions& options = {});

// The URL without a password ("postgresql://line:***@host/db").
std::string DisplayUrl(const std::string& url);

// The default database: production.sqlite in the program folder.
std::string DefaultDatabaseUrl(const std::filesystem::path& programFolder);

// Backend constructors (sqlite_database.cpp, postgres_database.cpp).
Result<std::unique_ptr<Database>> OpenSqlite(const std::string& path, const OpenOptions& options);
Result<std::unique_ptr<Database>> OpenPostgres(const std::string& url, const OpenOptions& options);

}  // namespace lk::prod
