/*
 * Maps the owner strings of tables to database targets, and builds, splits and describes the
 * connection texts of the three backends. A shared Settings, guarded by its mutex, holds the
 * override, the first owner string that named a database, and the ODBC data-source reader.
 * resolveDatabase records that first owner and then picks a target in this order: override,
 * TARSK_DATABASE_URL, TARSK_ODBC_SOURCE, and otherwise a SQLite file in the data folder.
 * rememberPasswordsOf pulls passwords out of a URL or an ODBC string, and out of its data source,
 * before connecting.
 */
#include "runtime/data/database_location.h"

#include "runtime/core/data_directory.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/core/passwords.h"

namespace rt {
namespace {


// The mutex guards every other field. firstDatabase stays empty until some owner string names a
// database.
struct Settings {
  std::mutex mutex;
  std::optional<DatabaseTarget> override;
  std::string firstDatabase;
  OwnerString firstOwner;
  DataSourceReader dataSource;
};

Settings& settings() {
  static Settings s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable gives empty text, so an empty setting counts the same as no setting.
  return v ? std::string(v) : std::string();
}

// One "keyword=value" of an ODBC connection string; a value with a ";" of
// its own is braced, as ODBC quotes it.
std::string odbcAttribute(std::string_view keyword, const std::string& value) {
  // "Database" with "a;b" gives "Database={a;b}".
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

// The keyword=value pairs of an ODBC connection string, keywords
// upper-cased, a braced value without its braces.
std::vector<std::pair<std::string, std::string>> odbcAttributes(std::string_view text) {
  // "DSN=x; pwd={a;b};junk" gives (DSN, x) and (PWD, a;b), and "junk" is skipped. Keywords are
  // trimmed and upper-cased. An unbraced value is trimmed; a braced one is kept as it is.
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t equals = text.find('=', i);
    std::size_t end = text.find(';', i);
    if (equals == std::string_view::npos || equals > end) {  // a part without a value
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    std::string keyword = upperText(trimBlanks(text.substr(i, equals - i)));
    std::size_t start = equals + 1;
    while (start < text.size() && text[start] == ' ') ++start;
    std::string value;
    if (start < text.size() && text[start] == '{') {
      // A braced value runs to the first "}" and may hold ";". Without a "}" it takes the rest of
      // the text. Anything between the "}" and the next ";" is dropped.
      const std::size_t close = std::min(text.find('}', start), text.size());
      value = text.substr(start + 1, close - start - 1);
      end = close < text.size() ? text.find(';', close) : std::string_view::npos;
    } else {
      value = trimBlanks(text.substr(start, end == std::string_view::npos ? end : end - start));
    }
    out.emplace_back(std::move(keyword), std::move(value));
    i = end == std::string_view::npos ? text.size() : end + 1;
  }
  return out;
}

// A URL's percent-encoded part as the library decodes it; the text as it
// is when it is not well encoded.
std::string percentDecoded(std::string_view text) {
  // "a%3Bb" gives "a;b". A "%" without two hex digits after it gives back the whole text
  // undecoded, not just part of it.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::string(text);
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

void rememberEncoded(std::string_view password) {
  // Both the raw and the decoded spelling are remembered, because a driver's text may show either
  // one.
  rememberPassword(password);
  rememberPassword(percentDecoded(password));
}

}  // namespace

void setDataSourceReader(DataSourceReader reader) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  s.dataSource = std::move(reader);
}

OwnerString OwnerString::parse(std::string_view text) {
  // Splits at commas into at most four parts, in the order server, database, login, password. "
  // srv , db " gives server "srv" and database "db", with login and password left empty.
  OwnerString o;
  std::string* parts[] = {&o.server, &o.database, &o.login, &o.password};
  std::size_t i = 0;
  while (i < 4) {
    std::size_t comma = text.find(',');
    *parts[i++] = std::string(trimBlanks(text.substr(0, comma)));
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
  // An owner with no database takes the first owner's parts whole, login and password included.
  // Before any owner has named a database, it gets "default".
  if (database.empty()) {
    database = s.firstDatabase.empty() ? std::string("default") : s.firstDatabase;
    parts = s.firstOwner;
  } else if (s.firstDatabase.empty()) {
    // The first database is recorded even when an override or the environment sends it elsewhere.
    // The recording comes before those checks, so it happens in every case.
    s.firstDatabase = database;
    s.firstOwner = parts;
  }
  if (s.override) return *s.override;
  std::string url = env("TARSK_DATABASE_URL");
  // The URL is used whole; the owner's database does not change it.
  if (!url.empty()) return {"postgresql", url};
  std::string odbc = env("TARSK_ODBC_SOURCE");
  if (!odbc.empty()) return {"odbc", odbcConnectionString(odbc, parts, s.dataSource)};
  // Owner "srv,sales" gives <data folder>/sales.sqlite.
  return {"sqlite", dataDirectory() + "/" + database + ".sqlite"};
}

std::string odbcConnectionString(std::string_view setting, const OwnerString& owner,
                                 const DataSourceReader& dataSource) {
  // "MyDsn" with owner "(local),sales,bob,pw", where the data source's entry names nothing, gives
  // "DSN=MyDsn;Database=sales;UID=bob;PWD=pw". Server is left out because a DSN is named.
  std::string text(trimBlanks(setting));
  if (text.find('=') == std::string::npos) text = "DSN=" + text;
  const auto attributes = odbcAttributes(text);
  std::string dsn;
  for (const auto& [keyword, value] : attributes)
    if (keyword == "DSN") dsn = value;
  // What the setting, or else the data source's entry, gives the first of
  // these keywords that either names.
  auto named = [&](std::initializer_list<std::string_view> keywords) -> std::optional<std::string> {
    // The setting's own keywords are tried first; the data source's entry is asked only when the
    // setting names none of them.
    for (std::string_view k : keywords)
      for (const auto& [keyword, value] : attributes)
        if (keyword == upperText(k)) return value;
    if (!dsn.empty() && dataSource)
      for (std::string_view k : keywords)
        if (std::string value = dataSource(dsn, k); !value.empty()) return value;
    return std::nullopt;
  };
  auto add = [&](const char* keyword, const std::string& value) {
    if (value.empty()) return;
    // A ";" is added only when the text does not already end in one.
    if (!text.empty() && text.back() != ';') text += ';';
    text += odbcAttribute(keyword, value);
  };
  if (!named({"DSN", "Server", "Servername"}))
    add("Server", lowerText(owner.server) == "(local)" ? std::string("localhost") : owner.server);
  if (!named({"Database"})) add("Database", owner.database);
  // The owner's password belongs to the owner's login: it goes only with it.
  if (!named({"UID", "Username", "User"})) {
    add("UID", owner.login);
    // Reached only when no login is named, so a named login never gets the owner's password.
    if (!named({"PWD", "Password"})) add("PWD", owner.password);
  }
  // The PostgreSQL driver (as installed: "PostgreSQL Unicode", or its file
  // psqlodbcw.so) logs every statement and value to a file anyone may read
  // in the temporary folder when its set-up says so, as Debian's does.
  const std::string driver = lowerText(named({"Driver"}).value_or(std::string()));
  if ((driver.find("postgres") != std::string::npos || driver.find("psqlodbc") != std::string::npos) &&
      !named({"CommLog", "B3"}))
    add("CommLog", "0");
  return text;
}

void rememberPasswordsOf(const DatabaseTarget& target) {
  const std::string& location = target.location;
  if (target.backend == "postgresql") {
    const UrlParts at(location);
    const std::string_view authority = std::string_view(location).substr(at.authority, at.slash - at.authority);
    // The user information runs to the last "@": a library that stops at
    // the first shows the rest as the host.
    if (const std::size_t user = authority.rfind('@'); user != std::string_view::npos)
      if (const std::size_t colon = authority.find(':'); colon < user)
        rememberEncoded(authority.substr(colon + 1, user - colon - 1));
    // p starts at the "?" and then moves to each "&". Each parameter is the text after that sign
    // up to the next "&". The name "password=" is matched in any case.
    for (std::size_t p = at.query; p < location.size();) {
      const std::size_t end = std::min(location.find('&', p + 1), location.size());
      const std::string_view parameter = std::string_view(location).substr(p + 1, end - p - 1);
      if (lowerText(parameter.substr(0, 9)) == "password=") rememberEncoded(parameter.substr(9));
      p = end;
    }
  } else if (target.backend == "odbc") {
    DataSourceReader dataSource;
    {
      Settings& s = settings();
      std::lock_guard lock(s.mutex);
      // The reader is copied under the lock and called after the lock is released.
      dataSource = s.dataSource;
    }
    // A bare name counts as a DSN, the same way odbcConnectionString reads it. Both the string's
    // own password and the one in the DSN's entry are remembered.
    const std::string text = location.find('=') == std::string::npos ? "DSN=" + location : location;
    for (const auto& [keyword, value] : odbcAttributes(text)) {
      if (keyword == "PWD" || keyword == "PASSWORD") rememberPassword(value);
      if (keyword == "DSN" && dataSource)
        for (const char* k : {"PWD", "Password"}) rememberPassword(dataSource(value, k));
    }
  }
}

std::string withDatabaseName(std::string_view url, std::string_view database) {
  const UrlParts at(url);
  if (at.slash == url.size()) return std::string(url) + "/" + std::string(database);
  return std::string(url.substr(0, at.slash + 1)) + std::string(database) + std::string(url.substr(at.query));
}

DatabaseTarget throughOdbc(const DatabaseTarget& native, std::string_view driverFolder) {
  const std::string drivers(driverFolder);
  // The SQLite file path becomes the Database value, braced when it contains ";".
  if (native.backend == "sqlite") return {"odbc", "Driver=" + drivers + "/libsqlite3odbc.so;" + odbcAttribute("Database", native.location)};
  if (native.backend != "postgresql") return native;
  // postgresql://[user[:password]@][host[:port]]/database[?host=socket-folder&...]
  const std::string& url = native.location;
  const UrlParts at(url);
  std::string user, password, port;
  std::string host = url.substr(at.authority, at.slash - at.authority);
  // The user information is split from the host at the first "@", and the password from the user
  // at the first ":".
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
  // The database is clamped to the query's start, so a URL with no path gives an empty Database
  // value.
  const std::size_t database = std::min(at.slash + 1, at.query);
  std::string text = "Driver=" + drivers + "/psqlodbcw.so;" + odbcAttribute("Database", url.substr(database, at.query - database));
  for (const auto& [keyword, value] : {std::pair{"Servername", host}, {"Port", port}, {"Username", user}, {"Password", password}})
    if (!value.empty()) text += ";" + odbcAttribute(keyword, value);
  return {"odbc", text};
}

void overrideDatabase(std::optional<DatabaseTarget> target) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  // Setting nullopt clears the override.
  s.override = std::move(target);
}

}  // namespace rt

namespace rt {
namespace {

// The value of a "key=value;" part of an ODBC connection string, any case.
std::string connectionPart(std::string_view text, std::string_view key) {
  // The key is matched in any case but at its exact length, and the first match wins. The value
  // keeps its blanks and braces. "Server=a;DATABASE=b" with "database" gives "b"; a missing key
  // gives empty text.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    const std::size_t equals = part.find('=');
    if (equals != std::string_view::npos && equals == key.size()) {
      bool same = true;
      for (std::size_t i = 0; i < key.size(); ++i)
        same = same && std::tolower(static_cast<unsigned char>(part[i])) == std::tolower(static_cast<unsigned char>(key[i]));
      if (same) return std::string(part.substr(equals + 1));
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string describeDatabase(const DatabaseTarget& target) {
  if (target.backend == "sqlite") return target.location;
  if (target.backend == "postgresql") {
    std::string_view url = target.location;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    const std::size_t query = std::min(url.find('?'), url.size());
    std::string_view rest = url.substr(0, query);
    // The user information up to the last "@" is dropped, so the login and password never appear
    // in the text.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    std::string host(rest.substr(0, slash));
    const std::string database(slash < rest.size() ? rest.substr(slash + 1) : std::string_view());
    if (host.empty()) host = connectionPart(std::string(url.substr(std::min(query + 1, url.size()))), "host");
    return database + " on " + (host.empty() ? "this machine" : host);
  }
  // SERVER is preferred, with DSN as the fallback. With neither, the text reads "this machine";
  // with no DATABASE, it reads "ODBC".
  std::string server = connectionPart(target.location, "SERVER");
  if (server.empty()) server = connectionPart(target.location, "DSN");
  const std::string database = connectionPart(target.location, "DATABASE");
  return (database.empty() ? std::string("ODBC") : database) + " on " + (server.empty() ? "this machine" : server);
}

}  // namespace rt
