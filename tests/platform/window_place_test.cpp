#include "platform/window_place.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

struct PlaceCase {
  const char* name;
  QRect available;
  QRect expected;
};

TEST(FitFrameTest, KeepsTheDesignWhereItFitsElseMovesThenShrinks) {
  const QRect designed(315, 199, 1096, 518);
  const PlaceCase table[] = {
      {"full_hd", QRect(0, 0, 1920, 1050), designed},
      {"exactly_fits", QRect(315, 199, 1096, 518), designed},
      {"1366_wide_moved_left", QRect(0, 0, 1366, 738), QRect(270, 199, 1096, 518)},
      {"1280_wide_moved_left", QRect(0, 0, 1280, 1024), QRect(184, 199, 1096, 518)},
      {"low_moved_up", QRect(0, 0, 1920, 600), QRect(315, 82, 1096, 518)},
      {"panel_on_the_left", QRect(100, 0, 1180, 800), QRect(184, 199, 1096, 518)},
      {"panel_on_top_pushes_down", QRect(0, 250, 1920, 800), QRect(315, 250, 1096, 518)},
      {"too_narrow_shrunk", QRect(0, 0, 1024, 768), QRect(0, 199, 1024, 518)},
      {"too_small_both_ways", QRect(0, 30, 800, 450), QRect(0, 30, 800, 450)},
      {"second_screen_to_the_right", QRect(1920, 0, 1280, 1024), QRect(1920, 199, 1096, 518)},
      // 1600 × 900 at 150 % and at 200 %, as Qt measures it.
      {"scaled_150_percent", QRect(0, 0, 1067, 600), QRect(0, 82, 1067, 518)},
      {"scaled_200_percent", QRect(0, 0, 800, 450), QRect(0, 0, 800, 450)},
  };
  for (const PlaceCase& c : table) EXPECT_EQ(FitFrame(designed, c.available), c.expected) << c.name;
}

}  // namespace
}  // namespace listtrim
