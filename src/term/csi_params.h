#pragma once
// The parameters of a control sequence, parsed once into numbers.
#include <array>
#include <optional>
#include <string_view>

namespace quorbit::term {

// Take kitty's report of Alt+G let go, Esc [ 1 0 3 ; 3 : 3 u. After the
// introducer Esc [ (or Esc O) comes the body:
//   103   field 0: the key, here the code point of 'g'
//   ;     the next field begins
//   3     field 1: one more than the modifiers (Alt is 2)
//   :3    field 1, sub-value 1: the event type (3 is a release)
//   u     the final byte, which names the report
// Parsed: value(0, -1) is 103, value(1, 1) is 3, sub(1, 1, 1) is 3,
// value(2, 0) is 0 (there is no field 2), fields() is 2, finalByte() 'u'.
// A private marker before the first field, the '?' of the reply
// Esc [ ? 1 5 u, is the prefix. Empty fields read as absent.
class CsiParams {
 public:
  static constexpr int kFields = 4, kSubs = 4;

  // The body of a sequence: parameters and final byte. Nothing when the
  // parameters hold anything but digits, ';' and ':' after the prefix (an
  // intermediate byte, say).
  static std::optional<CsiParams> Parse(std::string_view body);

  char prefix() const { return prefix_; }
  char finalByte() const { return final_; }
  // How many fields there are, at most kFields (the rest are not kept).
  int fields() const { return fields_; }
  int value(int field, int fallback) const { return sub(field, 0, fallback); }
  int sub(int field, int index, int fallback) const;

 private:
  std::array<std::array<int, kSubs>, kFields> values_{};  // -1: absent
  int fields_ = 0;
  char prefix_ = 0;
  char final_ = 0;
};

}  // namespace quorbit::term
