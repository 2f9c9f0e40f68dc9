/*
 * Two N answers must bring up the main menu's title row.
 */
#include <gtest/gtest.h>
#include "shell/headless.h"
TEST(Smoke, MainMenu) { auto r = torva::runHeadless("nn"); EXPECT_EQ(r.rows[0], "                             TORVA 3.40   MAIN MENU"); }
