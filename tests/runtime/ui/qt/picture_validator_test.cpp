/*
 * Checks validators built from picture strings against text typed into an entry. Invalid refuses
 * the keystroke, Intermediate lets the text stand for the runtime to judge when the entry is left,
 * and Acceptable fits the picture. Pictures it does not recognise get no validator at all.
 */
#include "runtime/ui/qt/picture_validator.h"

#include <gtest/gtest.h>

namespace rt::qt {
namespace {

struct ValidationCase {
  const char* picture;
  const char* typed;
  QValidator::State expected;
};

TEST(PictureValidator, TypingIsHeldToThePicture) {
  const ValidationCase cases[] = {
      {"@s10", "abcdefghij", QValidator::Acceptable},
      {"@s10", "abcdefghijk", QValidator::Invalid},  // one past the width
      {"@s10", "", QValidator::Acceptable},
      {"@n-14", "-1234", QValidator::Acceptable},
      {"@n-14", "1,234", QValidator::Acceptable},
      {"@n-14", "12a", QValidator::Invalid},
      // Number characters in an order no number has: the runtime rejects it
      // when the entry is left.
      {"@n-14", "1-2", QValidator::Intermediate},
      {"@n14", "-5", QValidator::Intermediate},  // no sign in the picture
      {"@n10.2", "3.25", QValidator::Acceptable},
      {"@n10.2", "3.255", QValidator::Intermediate},
      {"@d2", "12/31/1999", QValidator::Acceptable},
      {"@d2", "13/45/1999", QValidator::Intermediate},
      {"@t4", "12:30:15", QValidator::Acceptable},
      {"@t4", "12;30", QValidator::Invalid},
  };
  for (const ValidationCase& c : cases) {
    // The caller owns the returned validator; no Qt parent is given.
    std::unique_ptr<PictureValidator> validator(makePictureValidator(c.picture, nullptr));
    ASSERT_TRUE(validator) << c.picture;
    QString text = QString::fromLatin1(c.typed);
    // The cursor is placed after the last character, as if the text had just been typed.
    int position = static_cast<int>(text.size());
    EXPECT_EQ(validator->validate(text, position), c.expected) << c.picture << " <- \"" << c.typed << "\"";
  }
}

TEST(PictureValidator, StringPicturesCapTheLengthAndUnknownPicturesTakeAnything) {
  std::unique_ptr<PictureValidator> name(makePictureValidator("@s10", nullptr));
  ASSERT_TRUE(name);
  // A string picture caps the length at its width, 10 for @s10.
  EXPECT_EQ(name->maxLength(), 10);
  std::unique_ptr<PictureValidator> number(makePictureValidator("@n-14", nullptr));
  ASSERT_TRUE(number);
  // A number picture has no length cap and reports 0.
  EXPECT_EQ(number->maxLength(), 0);
  // An unrecognised picture gives a null validator, so the entry takes anything.
  EXPECT_EQ(makePictureValidator("no picture", nullptr), nullptr);
}

}  // namespace
}  // namespace rt::qt
