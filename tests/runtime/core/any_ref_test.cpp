/*
 * Checks typed references to raw bytes. Each reference pairs a field type with an address and a
 * size, and set, get, assign, clear, compare, fits and isBlank all convert through that type. The
 * table-driven test writes into a GuardedField, a buffer fenced with guard bytes, and checks each
 * row's exact bytes, the value read back, the comparison result and blankness. Further tests cover
 * references built from variables, references that never bind, identity by target, per-thread
 * copies of a record's fields, and Variable, which owns a blank buffer shaped like another
 * reference.
 */
#include "runtime/core/any_ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/thread_number.h"
#include "runtime/core/variable.h"

namespace {
using rt::AnyRef;
using rt::FieldType;
using rt::Value;

// Writes each byte as two lowercase hex digits, high half first, in memory order. A 4-byte Long
// holding 12 thus reads "0c000000", low byte first, which is how the bytes column of kRefCases is
// written.
std::string hex(std::span<const std::byte> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::byte b : bytes) {
    out += digits[std::to_integer<int>(b) >> 4];
    out += digits[std::to_integer<int>(b) & 15];
  }
  return out;
}

// A target placed at an odd offset between guard bytes: shows unaligned
// access is safe and that nothing is written outside the field.
class GuardedField {
 public:
  // The buffer holds size + 2 * kGuard + 1 bytes, all set to the guard byte. The field starts at
  // kGuard + 1 = 9, so there are nine guard bytes before it, eight after it, and its start offset
  // within the buffer is odd.
  GuardedField(FieldType type, std::size_t size) : storage_(size + 2 * kGuard + 1, kGuardByte), size_(size) {
    ref_ = AnyRef(type, storage_.data() + kGuard + 1, size);
  }
  const AnyRef& ref() const { return ref_; }
  std::string bytes() const { return hex({storage_.data() + kGuard + 1, size_}); }
  // Any byte outside the field that no longer holds the guard byte means a write ran past one end.
  // The field's own bytes are skipped, so they may hold anything.
  bool guardsIntact() const {
    for (std::size_t i = 0; i < storage_.size(); ++i) {
      const bool inside = i >= kGuard + 1 && i < kGuard + 1 + size_;
      if (!inside && storage_[i] != kGuardByte) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kGuard = 8;
  static constexpr std::byte kGuardByte{0xAA};
  std::vector<std::byte> storage_;
  std::size_t size_;
  // Points into storage_, which is sized once in the constructor and not resized afterwards, so
  // the address stays put.
  AnyRef ref_;
};

// A field type with its byte size, used to name a row's source or target.
struct Typed {
  FieldType type;
  std::size_t size;
};
constexpr Typed kLong{FieldType::Long, 4}, kULong{FieldType::ULong, 4}, kShort{FieldType::Short, 2},
    kUShort{FieldType::UShort, 2}, kByte{FieldType::Byte, 1}, kSByte{FieldType::SByte, 1},
    kReal{FieldType::Real, 8}, kSReal{FieldType::SReal, 4}, kDate{FieldType::Date, 4};
constexpr Typed kText5{FieldType::String, 5}, kText8{FieldType::String, 8}, kText4{FieldType::String, 4},
    kCText5{FieldType::CString, 5}, kCText4{FieldType::CString, 4}, kPText4{FieldType::PString, 4};

enum class Action { Assign, Clear };

// One row of the table. Assign sets a source field of type source to sourceValue and assigns it to
// the target; Clear clears the target with how. The remaining members state what must hold
// afterwards.
struct RefCase {
  const char* name;
  Action action;
  Typed source;  // Assign: the source variable's type and the value it is set to
  Value sourceValue;
  int how;       // Clear: 0 blank, 1 highest, -1 lowest
  Typed target;
  const char* bytes;  // what the target holds afterwards
  Value readBack;     // what the target reads as afterwards (compared by value)
  Value against;      // and how it compares with this
  // The exact result of target.compare(against), checked with EXPECT_EQ, so it must be -1, 0 or 1
  // and not just the right sign.
  int order;
  bool blank;
};

// Fills the source slot of Clear rows only; the Clear branch of the test never builds a source.
constexpr Typed kNone{FieldType::Long, 4};

// Worked example, "short wraps": 70000 stored in a 2-byte Short keeps only its low 16 bits, giving
// 70000 − 65536 = 4464. In "numeric text compares as a number", the text "10" against 9 gives 1,
// where a text comparison would give -1. A long holding 12 against the non-numeric "abc" falls
// back to text and gives -1.
const RefCase kRefCases[] = {
    // Numbers into integer types: exact, then wrapped to the width, reals truncated.
    {"long from long", Action::Assign, kLong, 12, 0, kLong, "0c000000", 12, 12.0, 0, false},
    {"long from padded text", Action::Assign, kText8, " 42", 0, kLong, "2a000000", 42, "42", 0, false},
    {"long from non-numeric text", Action::Assign, kText5, "abc", 0, kLong, "00000000", 0, 0, 0, true},
    {"long from real truncates", Action::Assign, kReal, 1.9, 0, kLong, "01000000", 1, 1, 0, false},
    {"long from negative real truncates", Action::Assign, kReal, -1.9, 0, kLong, "ffffffff", -1, -1, 0, false},
    {"long from huge real saturates then wraps", Action::Assign, kReal, 1e30, 0, kLong, "ffffffff", -1, 0, -1,
     false},
    {"short wraps", Action::Assign, kLong, 70000, 0, kShort, "7011", 4464, 4464, 0, false},
    {"signed byte wraps", Action::Assign, kLong, 200, 0, kSByte, "c8", -56, -56, 0, false},
    {"byte from negative", Action::Assign, kLong, -1, 0, kByte, "ff", 255, 255, 0, false},
    {"byte from 256", Action::Assign, kLong, 256, 0, kByte, "00", 0, 0, 0, true},
    {"unsigned short from negative", Action::Assign, kShort, -1, 0, kUShort, "ffff", 65535, 65535, 0, false},
    {"unsigned long from negative", Action::Assign, kLong, -1, 0, kULong, "ffffffff", 4294967295LL, 4294967295LL,
     0, false},
    {"date is a day number", Action::Assign, kLong, 4, 0, kDate, "04000000", 4, 4, 0, false},
    // Reals.
    {"real from text", Action::Assign, kText5, "1.5", 0, kReal, "000000000000f83f", 1.5, 1.5, 0, false},
    {"short real from real", Action::Assign, kReal, 0.5, 0, kSReal, "0000003f", 0.5, 1, -1, false},
    {"short real from huge real", Action::Assign, kReal, 1e300, 0, kSReal, "0000807f", HUGE_VAL, 0, 1, false},
    // Texts: cut silently, padded, terminated.
    {"text padded", Action::Assign, kCText5, "ab", 0, kText5, "6162202020", "ab", "ab", 0, false},
    {"text cut", Action::Assign, kText8, "abcdefgh", 0, kText5, "6162636465", "abcde", "abcdef", -1, false},
    {"text cut between characters", Action::Assign, kText8, "aé€", 0, kText5, "61c3a92020", "aé", "aé", 0,
     false},
    {"cstring cut between characters", Action::Assign, kText8, "東京", 0, kCText5, "e69db10000", "東", "東", 0,
     false},
    {"text from number", Action::Assign, kLong, 12, 0, kText5, "3132202020", "12", 12, 0, false},
    {"text from real", Action::Assign, kReal, 1.5, 0, kText5, "312e352020", "1.5", 1.5, 0, false},
    {"cstring cut keeps the terminator", Action::Assign, kText8, "abcdefgh", 0, kCText5, "6162636400", "abcd",
     "abcd   ", 0, false},
    {"cstring zeroes the rest", Action::Assign, kLong, 12, 0, kCText5, "3132000000", "12", "12  ", 0, false},
    {"pstring cut to its length byte", Action::Assign, kText8, "abcdef", 0, kPText4, "03616263", "abc", "abc", 0,
     false},
    {"numeric text compares as a number", Action::Assign, kLong, 10, 0, kText5, "3130202020", "10", 9, 1, false},
    {"long compares numerically with text", Action::Assign, kLong, 10, 0, kLong, "0a000000", 10, "9", 1, false},
    {"long against non-numeric text compares as text", Action::Assign, kLong, 12, 0, kLong, "0c000000", 12, "abc",
     -1, false},
    {"blank text", Action::Assign, kText5, "", 0, kText5, "2020202020", "", "", 0, true},
    // Clearing to the blank, the highest and the lowest value of the type.
    {"clear long", Action::Clear, kNone, 0, 0, kLong, "00000000", 0, 0, 0, true},
    {"clear long high", Action::Clear, kNone, 0, 1, kLong, "ffffff7f", 2147483647, 2147483647, 0, false},
    {"clear long low", Action::Clear, kNone, 0, -1, kLong, "00000080", -2147483648LL, -2147483648LL, 0, false},
    {"clear unsigned long high", Action::Clear, kNone, 0, 1, kULong, "ffffffff", 4294967295LL, 4294967295LL, 0,
     false},
    {"clear unsigned long low", Action::Clear, kNone, 0, -1, kULong, "00000000", 0, 0, 0, true},
    {"clear signed byte low", Action::Clear, kNone, 0, -1, kSByte, "80", -128, -128, 0, false},
    {"clear byte high", Action::Clear, kNone, 0, 1, kByte, "ff", 255, 255, 0, false},
    {"clear short real low", Action::Clear, kNone, 0, -1, kSReal, "ffff7fff", -3.4028234663852886e38, -1e38, -1,
     false},
    {"clear real high", Action::Clear, kNone, 0, 1, kReal, "ffffffffffffef7f", 1.7976931348623157e308, 1e308, 1,
     false},
    {"clear text", Action::Clear, kNone, 0, 0, kText4, "20202020", "", "", 0, true},
    // The highest text is the highest character as often as it fits.
    {"clear text high", Action::Clear, kNone, 0, 1, kText4, "f48fbfbf", "\U0010FFFF", "\U0010FFFE", 1, false},
    {"clear text low", Action::Clear, kNone, 0, -1, kText4, "00000000", std::string(4, '\0'), "", -1, false},
    {"clear cstring high", Action::Clear, kNone, 0, 1, kCText4, "efbfbf00", "\uFFFF", "\uFFFE", 1, false},
    {"clear cstring", Action::Clear, kNone, 0, 0, kCText4, "00000000", "", " ", 0, true},
    {"clear pstring high", Action::Clear, kNone, 0, 1, kPText4, "03efbfbf", "\uFFFF", "\uFFFE", 1, false},
};

// Each row gets a fresh guarded target, so an overrun in one row cannot hide in the next.
// SCOPED_TRACE adds the row's name to every failure inside the loop.
TEST(AnyRef, ConvertsComparesAndClearsByType) {
  for (const RefCase& c : kRefCases) {
    SCOPED_TRACE(c.name);
    GuardedField target(c.target.type, c.target.size);
    // Start from something that is neither blank nor the expected result.
    std::memset(target.ref().address(), 0x5A, c.target.size);
    if (c.action == Action::Assign) {
      // The source is guarded too, so the set on the source is checked for overruns as well as the
      // assignment into the target.
      GuardedField source(c.source.type, c.source.size);
      source.ref().set(c.sourceValue);
      target.ref().assign(source.ref());
      EXPECT_TRUE(source.guardsIntact());
    } else {
      target.ref().clear(c.how);
    }
    EXPECT_EQ(target.bytes(), c.bytes);
    EXPECT_TRUE(target.guardsIntact());
    // The readBack is checked with rt::compare rather than ==, so 12 matches 12.0 and a text
    // matches its value. On failure, the value actually read is printed as text.
    EXPECT_EQ(rt::compare(target.ref().get(), c.readBack), 0) << target.ref().get().toText();
    EXPECT_EQ(target.ref().compare(c.against), c.order);
    EXPECT_EQ(target.ref().isBlank(), c.blank);
  }
}

// fits is true only where storing the value loses nothing. 2147483648 is one past a 4-byte Long's
// top, 1.5 would lose its fraction, and the byte takes no negative. Trailing blanks do not count
// against a 5-byte text, yet a 5-byte cstring takes only four characters beside its terminator. An
// unbound reference fits nothing.
TEST(AnyRef, FitsTellsWhetherAStoreKeepsTheValue) {
  std::int32_t l = 0;
  std::uint8_t b = 0;
  char text[5];
  char ctext[5];
  EXPECT_TRUE(AnyRef(l).fits(2147483647));
  EXPECT_FALSE(AnyRef(l).fits(2147483648LL));
  EXPECT_FALSE(AnyRef(l).fits(1.5));
  EXPECT_TRUE(AnyRef(l).fits("12"));
  EXPECT_FALSE(AnyRef(b).fits(-1));
  EXPECT_TRUE(AnyRef::text(text).fits("abcde   "));
  EXPECT_FALSE(AnyRef::text(text).fits("abcdef"));
  EXPECT_FALSE(AnyRef::cstring(ctext).fits("abcde"));
  EXPECT_FALSE(AnyRef().fits(0));
}

// Building a reference from an integer or double variable takes the field type from the C++ type,
// while text and cstring take the size from the array, here 6. set then converts, so "2.25" lands
// as the double 2.25 and the two text forms pad with blanks or zeros.
TEST(AnyRef, VariableFactoriesBindTheirTypes) {
  std::int8_t i8 = 0;
  std::uint16_t u16 = 0;
  double d = 0;
  char text[6];
  char ctext[6];
  AnyRef(i8).set(-5);
  AnyRef(u16).set(65535);
  AnyRef(d).set("2.25");
  AnyRef::text(text).set("abc");
  AnyRef::cstring(ctext).set("abc");
  EXPECT_EQ(i8, -5);
  EXPECT_EQ(u16, 65535);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(std::string(text, 6), "abc   ");
  EXPECT_EQ(std::string(ctext, 6), std::string("abc\0\0\0", 6));
  EXPECT_EQ(AnyRef(u16).type(), FieldType::UShort);
  EXPECT_EQ(AnyRef::cstring(ctext).size(), 6u);
}

TEST(AnyRef, UnboundAndOutOfRangeReferencesDoNothing) {
  // Six references that must not bind: a default one, an unknown label, index 5 past the two
  // fields, R:BAD whose 4 bytes from offset 2 run past the 4-byte record, a 2-byte Long, and a
  // null address.
  rt::Record record({"R", 4, {{"R:ID", "Id", FieldType::Long, 0, 4, ""}, {"R:BAD", "Bad", FieldType::Long, 2, 4, ""}}},
                    false);
  std::int32_t l = 7;
  const AnyRef refs[] = {AnyRef(), AnyRef::field(record, "R:NONE"), AnyRef::field(record, 5),
                         AnyRef::field(record, "R:BAD"), AnyRef(FieldType::Long, &l, 2),
                         AnyRef(FieldType::Long, nullptr, 4)};
  // On each of these, set and clear do nothing, get reads 0, and sameTarget is false even against
  // itself. l still holding 7 shows the too-small reference did not write.
  for (const AnyRef& ref : refs) {
    EXPECT_FALSE(ref.bound());
    EXPECT_EQ(ref.address(), nullptr);
    ref.set(99);
    ref.clear(1);
    EXPECT_EQ(ref.get().toInteger(), 0);
    EXPECT_FALSE(ref.sameTarget(ref));
  }
  EXPECT_EQ(l, 7);
  // Reading a field from an empty byte span gives 0.
  EXPECT_EQ(rt::readField({}, record.description().fields[0]).toInteger(), 0);
}

// Label lookup ignores case, so "r:a" finds R:A. sameTarget matches on address and type together,
// so a raw Long at the record's first byte matches and a ULong there does not.
TEST(AnyRef, SameTargetComparesWhatIsNamedNow) {
  rt::Record record({"R", 8, {{"R:A", "A", FieldType::Long, 0, 4, ""}, {"R:B", "B", FieldType::Long, 4, 4, ""}}});
  const AnyRef byLabel = AnyRef::field(record, "r:a");
  EXPECT_TRUE(byLabel.sameTarget(AnyRef::field(record, 0)));
  EXPECT_FALSE(byLabel.sameTarget(AnyRef::field(record, 1)));
  EXPECT_TRUE(byLabel.sameTarget(AnyRef(FieldType::Long, record.data(), 4)));
  EXPECT_FALSE(byLabel.sameTarget(AnyRef(FieldType::ULong, record.data(), 4)));
}

TEST(AnyRef, FieldOfAThreadedRecordResolvesTheCallingThreadsCopy) {
  rt::Record record({"FILE_Parent", 15,
                     {{"FIL:PARNAME", "ParName", FieldType::CString, 0, 11, "@s10"},
                      {"FIL:SYSID", "SysId", FieldType::Long, 11, 4, "@n-14"}}});
  // These references are made on thread 1 and later used unchanged on threads 2 and 3. Each
  // thread's use resolves to that thread's own copy of the record.
  AnyRef name, id;
  std::thread([&] {
    rt::detail::setCurrentThreadNumber(1);
    name = AnyRef::field(record, "FIL:PARNAME");
    id = AnyRef::field(record, "FIL:SYSID");
    name.set("bound on 1");
    id.set(1);
  }).join();

  // Both threads write before either reads, so a shared buffer would show.
  std::latch written(2);
  struct Seen {
    std::string name;
    std::int64_t id = 0;
    std::byte* address = nullptr;
  } seen[2];
  auto work = [&](int number, Seen& out) {
    rt::detail::setCurrentThreadNumber(number);
    EXPECT_TRUE(id.isBlank());  // a new thread's copy starts cleared
    name.set("thread " + std::to_string(number));
    id.set(number * 100);
    written.arrive_and_wait();
    out = {name.get().text(), id.get().toInteger(), id.address()};
  };
  std::thread two(work, 2, std::ref(seen[0]));
  std::thread three(work, 3, std::ref(seen[1]));
  two.join();
  three.join();

  EXPECT_EQ(seen[0].name, "thread 2");
  EXPECT_EQ(seen[0].id, 200);
  EXPECT_EQ(seen[1].name, "thread 3");
  EXPECT_EQ(seen[1].id, 300);
  // Different addresses for the same reference on threads 2 and 3 show per-thread storage, not
  // just per-thread values.
  EXPECT_NE(seen[0].address, seen[1].address);
  // Thread 1 still sees its own values, so the later threads' writes went only to their own
  // copies.
  std::thread([&] {
    rt::detail::setCurrentThreadNumber(1);
    EXPECT_EQ(name.get().text(), "bound on 1");
    EXPECT_EQ(id.get().toInteger(), 1);
  }).join();
}

}  // namespace

namespace {

// Variable::like makes an owned blank of the model's type and size without reading or changing the
// model. Here it holds three blanks for the 3-byte text while the model keeps "abc", so the two
// compare unequal.
TEST(Variable, HoldsABlankOfTheSameTypeWithoutTouchingTheModel) {
  char text[3] = {'a', 'b', 'c'};
  const rt::AnyRef model = rt::AnyRef::text(text);
  rt::Variable kept = rt::Variable::like(model);
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_EQ(kept.type(), rt::FieldType::String);
  EXPECT_EQ(kept.ref().get().text(), "   ");
  EXPECT_NE(model.compare(kept.ref()), 0);

  const rt::AnyRef before = kept.ref();
  rt::Variable moved = std::move(kept);  // references made before a move stay valid
  before.assign(model);
  EXPECT_EQ(moved.ref().get().text(), "abc");
  EXPECT_TRUE(before.sameTarget(moved.ref()));

  // The size follows the model's type, 2 bytes for an int16, and the new variable reads as blank.
  std::int16_t small = 7;
  rt::Variable number = rt::Variable::like(rt::AnyRef(small));
  EXPECT_EQ(number.size(), 2u);
  EXPECT_TRUE(number.ref().isBlank());
}

}  // namespace
