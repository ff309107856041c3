/*
 * A Qt validator for entry fields, driven by a parsed picture. It rejects typing that goes past a
 * string picture's width or uses characters outside the set for the picture's kind. The rest is
 * Acceptable only when the picture can deformat the whole text.
 */
#include "runtime/ui/qt/picture_validator.h"

#include "runtime/ui/qt/text.h"

namespace rt::qt {

PictureValidator::PictureValidator(Picture picture, QObject* parent)
    : QValidator(parent), picture_(std::move(picture)) {}

int PictureValidator::maxLength() const {
  // Only string pictures cap the length; the other kinds return 0.
  return picture_.kind() == Picture::Kind::String ? static_cast<int>(picture_.width()) : 0;
}

bool PictureValidator::allowedCharacter(QChar c) const {
  switch (picture_.kind()) {
    case Picture::Kind::String:
      return true;
    case Picture::Kind::Number:
      return c.isDigit() || c == '-' || c == '.' || c == ',' || c == '$' || c == ' ';
    case Picture::Kind::Date:
      return c.isLetterOrNumber() || c == '/' || c == '-' || c == '.' || c == ',' || c == ' ';
    case Picture::Kind::Time:
      return c.isDigit() || c == ':' || c == ' ' || c == '.' || c.toUpper() == 'A' ||
             c.toUpper() == 'P' || c.toUpper() == 'M';
  }
  return false;
}

QValidator::State PictureValidator::validate(QString& input, int& /*position*/) const {
  // The picture's width counts characters, not the UTF-16 units of a QString.
  if (int limit = maxLength(); limit > 0 && input.toUcs4().size() > limit) return Invalid;
  for (QChar c : input)
    if (!allowedCharacter(c)) return Invalid;
  // Text the picture cannot deformat is Intermediate rather than Invalid, so the entry still
  // accepts further typing.
  return picture_.deformat(fromQt(input)) ? Acceptable : Intermediate;
}

PictureValidator* makePictureValidator(const std::string& picture, QObject* parent) {
  std::optional<Picture> parsed = Picture::parse(picture);
  if (!parsed) return nullptr;
  return new PictureValidator(std::move(*parsed), parent);
}

}  // namespace rt::qt
