#include "runtime/data/database_location.h"

#include "runtime/core/data_directory.h"

#include <cstdlib>
#include <mutex>

#include "runtime/core/latin1_text.h"

namespace rt {
namespace {

std::string trim(std::string_view s) { return std::string(trimBlanks(s)); }

struct Settings {
  std::mutex mutex;
  std::optional<DatabaseTarget> override;
  std::string firstDatabase;
};

Settings& settings() {
  static Settings s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

OwnerString OwnerString::parse(std::string_view text) {
  OwnerString o;
  std::string* parts[] = {&o.server, &o.database, &o.login, &o.password};
  std::size_t i = 0;
  while (i < 4) {
    std::size_t comma = text.find(',');
    *parts[i++] = trim(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return o;
}

DatabaseTarget resolveDatabase(std::string_view owner) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  std::string database = OwnerString::parse(owner).database;
  if (database.empty()) database = s.firstDatabase.empty() ? std::string("default") : s.firstDatabase;
  else if (s.firstDatabase.empty()) s.firstDatabase = database;
  if (s.override) return *s.override;
  std::string url = env("TARSK_DATABASE_URL");
  if (!url.empty()) return {"postgresql", url};
  return {"sqlite", dataDirectory() + "/" + database + ".sqlite"};
}

std::string withDatabaseName(std::string_view url, std::string_view database) {
  const std::size_t scheme = url.find("://");
  const std::size_t slash = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (slash == std::string_view::npos) return std::string(url) + "/" + std::string(database);
  const std::size_t query = url.find('?', slash);
  std::string out(url.substr(0, slash + 1));
  out += database;
  if (query != std::string_view::npos) out += url.substr(query);
  return out;
}

void overrideDatabase(std::optional<DatabaseTarget> target) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  s.override = std::move(target);
}

}  // namespace rt
