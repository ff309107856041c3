#pragma once
// Texts cross between the runtime and Qt one byte per character: the
// runtime's fields are fixed byte counts ("@s10" is ten bytes), so a
// character Latin-1 cannot hold is not typed into them.
#include <QString>
#include <string>
#include <string_view>

namespace rt::qt {

inline QString toQt(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQt(const QString& text) {
  QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace rt::qt
