#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "pc/run_error.h"

namespace {

using platform::charKey;
using platform::extendedKey;
using platform::functionKey;
using platform::Keyboard;

TEST(Keyboard, DeliversTheKeyStringForms) {
  Keyboard kb;
  EXPECT_EQ(kb.look(), "");
  kb.push(charKey(27));
  kb.push(extendedKey(72));
  kb.push(charKey(227));
  EXPECT_EQ(kb.look(), std::string(1, '\x1b'));
  EXPECT_EQ(kb.look(), (std::string{'\0', char{72}}));
  EXPECT_EQ(kb.look(), std::string(1, static_cast<char>(227)));
  EXPECT_EQ(kb.look(), "");
}

TEST(Keyboard, AssignedFunctionKeysDeliverTheirCharacter) {
  Keyboard kb;
  kb.assign(1, std::string(1, static_cast<char>(219)));
  kb.push(functionKey(1));
  kb.push(functionKey(9));  // no assignment: still extended
  kb.push(functionKey(2));
  EXPECT_EQ(kb.look(), std::string(1, static_cast<char>(219)));
  EXPECT_EQ(kb.look(), (std::string{'\0', char{67}}));
  EXPECT_EQ(kb.look(), (std::string{'\0', char{60}}));
  kb.assign(9, std::string(1, static_cast<char>(227)));
  kb.assign(9, std::string(1, static_cast<char>(227)));
  kb.push(functionKey(9));
  EXPECT_EQ(kb.look(), std::string(1, static_cast<char>(227)));
}

// A typed character that equals a function key's string is that string:
// the program takes it for the function key, as on the PC.
TEST(Keyboard, ATypedCharacterEqualToAnAssignedStringIsThatString) {
  Keyboard kb;
  const std::string f9(1, static_cast<char>(227));
  kb.assign(9, f9);
  kb.push(charKey(227));
  kb.push(functionKey(9));
  kb.push(charKey(228));
  EXPECT_EQ(kb.look(), f9);
  EXPECT_EQ(kb.look(), f9);
  EXPECT_EQ(kb.look(), std::string(1, static_cast<char>(228)));
  // The assignment taken back, the key is its extended key again and the
  // letter is still the letter.
  kb.assign(9, "");
  kb.push(functionKey(9));
  kb.push(charKey(227));
  EXPECT_EQ(kb.look(), (std::string{'\0', char{67}}));
  EXPECT_EQ(kb.look(), f9);
}

TEST(Keyboard, OldestKeyFirst) {
  Keyboard kb;
  for (char ch : std::string("abc")) kb.push(charKey(static_cast<std::uint8_t>(ch)));
  std::string got;
  for (int i = 0; i < 3; ++i) got += kb.look();
  EXPECT_EQ(got, "abc");
}

TEST(Keyboard, AssignmentOutsideF1ToF10IsErrorFive) {
  Keyboard kb;
  for (int n : {0, 11}) {
    try {
      kb.assign(n, "x");
      ADD_FAILURE() << n;
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.number, 5);
    }
  }
}

}  // namespace
