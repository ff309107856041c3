#include "runtime/data/database_location.h"

#include "runtime/core/data_directory.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "runtime/core/text.h"

namespace rt {
namespace {

std::string trim(std::string_view s) { return std::string(trimBlanks(s)); }

struct Settings {
  std::mutex mutex;
  std::optional<DatabaseTarget> override;
  std::string firstDatabase;
  OwnerString firstOwner;
};

Settings& settings() {
  static Settings s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// One "keyword=value" of an ODBC connection string; a value with a ";" of
// its own is braced, as ODBC quotes it.
std::string odbcAttribute(std::string_view keyword, const std::string& value) {
  return std::string(keyword) + "=" + (value.find(';') == std::string::npos ? value : "{" + value + "}");
}

// Where the parts of a server URL ("scheme://authority/database?query")
// begin; a part that is missing begins at the end of the text.
struct UrlParts {
  std::size_t authority, slash, query;
  explicit UrlParts(std::string_view url) {
    const std::size_t scheme = url.find("://");
    authority = scheme == std::string_view::npos ? 0 : scheme + 3;
    slash = std::min(url.find('/', authority), url.size());
    query = std::min(url.find('?', slash), url.size());
  }
};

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
  OwnerString parts = OwnerString::parse(owner);
  std::string database = parts.database;
  if (database.empty()) {
    database = s.firstDatabase.empty() ? std::string("default") : s.firstDatabase;
    parts = s.firstOwner;
  } else if (s.firstDatabase.empty()) {
    s.firstDatabase = database;
    s.firstOwner = parts;
  }
  if (s.override) return *s.override;
  std::string url = env("TARSK_DATABASE_URL");
  if (!url.empty()) return {"postgresql", url};
  std::string odbc = env("TARSK_ODBC_SOURCE");
  if (!odbc.empty()) return {"odbc", odbcConnectionString(odbc, parts)};
  return {"sqlite", dataDirectory() + "/" + database + ".sqlite"};
}

std::string odbcConnectionString(std::string_view setting, const OwnerString& owner) {
  std::string text(trimBlanks(setting));
  if (text.find('=') == std::string::npos) text = "DSN=" + text;
  // The keywords the setting already has, upper-cased, each with its "=".
  std::string named = ";";
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string_view part = std::string_view(text).substr(start, end - start);
    named += upperText(trimBlanks(part.substr(0, part.find('=')))) + "=;";
    start = end + 1;
  }
  auto has = [&](const char* keyword) { return named.find(std::string(";") + keyword + "=;") != std::string::npos; };
  auto add = [&](const char* keyword, const std::string& value) {
    if (value.empty()) return;
    if (!text.empty() && text.back() != ';') text += ';';
    text += odbcAttribute(keyword, value);
  };
  if (!has("DSN") && !has("SERVER") && !has("SERVERNAME"))
    add("Server", lowerText(owner.server) == "(local)" ? std::string("localhost") : owner.server);
  if (!has("DATABASE")) add("Database", owner.database);
  if (!has("UID") && !has("USERNAME")) add("UID", owner.login);
  if (!has("PWD") && !has("PASSWORD")) add("PWD", owner.password);
  return text;
}

std::string withDatabaseName(std::string_view url, std::string_view database) {
  const UrlParts at(url);
  if (at.slash == url.size()) return std::string(url) + "/" + std::string(database);
  return std::string(url.substr(0, at.slash + 1)) + std::string(database) + std::string(url.substr(at.query));
}

DatabaseTarget throughOdbc(const DatabaseTarget& native, std::string_view driverFolder) {
  const std::string drivers(driverFolder);
  if (native.backend == "sqlite") return {"odbc", "Driver=" + drivers + "/libsqlite3odbc.so;" + odbcAttribute("Database", native.location)};
  if (native.backend != "postgresql") return native;
  // postgresql://[user[:password]@][host[:port]]/database[?host=socket-folder&...]
  const std::string& url = native.location;
  const UrlParts at(url);
  std::string user, password, port;
  std::string host = url.substr(at.authority, at.slash - at.authority);
  if (const std::size_t at = host.find('@'); at != std::string::npos) {
    user = host.substr(0, at);
    host.erase(0, at + 1);
    if (const std::size_t colon = user.find(':'); colon != std::string::npos) {
      password = user.substr(colon + 1);
      user.erase(colon);
    }
  }
  if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
    port = host.substr(colon + 1);
    host.erase(colon);
  }
  if (const std::size_t h = url.find("host=", at.query); h != std::string::npos)
    host = url.substr(h + 5, url.find('&', h) - h - 5);
  const std::size_t database = std::min(at.slash + 1, at.query);
  std::string text = "Driver=" + drivers + "/psqlodbcw.so;" + odbcAttribute("Database", url.substr(database, at.query - database));
  for (const auto& [keyword, value] : {std::pair{"Servername", host}, {"Port", port}, {"Username", user}, {"Password", password}})
    if (!value.empty()) text += ";" + odbcAttribute(keyword, value);
  return {"odbc", text};
}

void overrideDatabase(std::optional<DatabaseTarget> target) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  s.override = std::move(target);
}

}  // namespace rt
