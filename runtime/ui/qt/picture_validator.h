#pragma once
// Keeps an entry's typing within what its picture can take: a string
// picture caps the length, a number picture takes only the characters a
// number is written with. Whether the whole text fits is the runtime's
// decision when the entry is left, so a text the picture refuses (such as
// "1-2" for "@n-14") still reaches it and is rejected there.
#include <QValidator>
#include <optional>

#include "runtime/core/picture.h"

namespace rt::qt {

class PictureValidator : public QValidator {
 public:
  PictureValidator(Picture picture, QObject* parent = nullptr);
  State validate(QString& input, int& position) const override;

  // The number of characters the entry may hold (0: no limit).
  int maxLength() const;

 private:
  bool allowedCharacter(QChar c) const;
  Picture picture_;
};

// nullptr when the text is no picture this runtime knows: such an entry
// takes any text.
PictureValidator* makePictureValidator(const std::string& picture, QObject* parent);

}  // namespace rt::qt
