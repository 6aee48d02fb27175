#include <gtest/gtest.h>

#include "host/codes.h"
#include "main/program.h"
#include "quorvel_texts.h"
#include "state/state.h"
#include "support/program_scope.h"

namespace {

using testing_support::ProgramScope;
using testing_support::Stopped;

GTEST_TEST(Menu, ShowsItsLinesAndReadsTheChoice) {
  ProgramScope scope;
  scope.host.input = {"  3 xyz"};
  quorvel::MENU();
  EXPECT_EQ(quorvel::CHOICE, 3);
  const std::string want = "\r\n" + std::string(txt::MENU_HEAD) + "\r\n" +
                           std::string(txt::MENU_1) + "\r\n" + std::string(txt::MENU_2) + "\r\n" +
                           std::string(txt::MENU_3) + "\r\n\r\n" + std::string(txt::MENU_PROMPT) +
                           "  3 xyz\r\n\r\n";
  EXPECT_EQ(scope.host.output, want);
}

// The menu's own entries: the bounds of the choice and of the number read, and blank
// lines read past.  The number grammar itself is the runtime's (number_test.cpp).
GTEST_TEST(Menu, EntriesAndTheChoiceTheyMake) {
  struct Case {
    std::deque<std::string> input;
    int choice;  // -1: stops with run-time error 106
  };
  const Case cases[] = {
      {{"65535"}, 65535},   {{"65536"}, 0},       {{"4294967295"}, 0},
      {{"4294967296"}, -1}, {{"", "  ", "2"}, 2},
  };
  for (const auto& c : cases) {
    ProgramScope scope;
    scope.host.input = c.input;
    try {
      quorvel::MENU();
      EXPECT_EQ(quorvel::CHOICE, c.choice) << c.input.back();
    } catch (const Stopped& s) {
      EXPECT_EQ(c.choice, -1) << c.input.back();
      EXPECT_EQ(s.code, host::kBadNumber);
    }
  }
}

}  // namespace
