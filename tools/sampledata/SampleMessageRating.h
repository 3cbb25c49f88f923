// Reading and rating another player's written message in the sample: the in-game menu
// scripts "t05-00" (the message display, watching menu state 31: made at 1, opened and
// activated, closed at 3, gone at 0) and "f14-00" (the rating, watching menu state 51:
// made at 2, opened and activated, closed at 4, gone at 0), and their dialogs in the
// layout "menu:/menu.drb": the message's plate "message" (nested in both placement
// dialogs), "t05" with its placement dialog, and "f14" with its
// placement dialog, its cursor and the three cells it moves over (good, bad, leave).
#pragma once

#include <string>

namespace gwtools::sampledata {

// The script texts; loadMenu is the in-game scripts' loading of "menu:/menu.drb".
std::string SampleMessageDisplayScript(const std::string& loadMenu);
std::string SampleMessageRatingScript(const std::string& loadMenu);
// The shapes and dialogs, appended at the end of the layout text (no record index after
// them moves), which holds `recordsBefore` dialog records before them.
std::string SampleMessageRatingLayout(int recordsBefore);

}  // namespace gwtools::sampledata
