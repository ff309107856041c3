#pragma once
// Texts cross between the runtime and Qt as UTF-8. Bytes that are not UTF-8
// (written by another program) show as the replacement character; they
// come back only when the user has typed over them.
#include <QString>
#include <string>
#include <string_view>

namespace rt::qt {

inline QString toQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQt(const QString& text) {
  QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace rt::qt
