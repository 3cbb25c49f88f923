// The movie display of the sample: the menu layout "menu:/r06.drb", whose dialog "r06"
// is one sprite over the whole screen drawing the first texture of its pack, and that
// pack "menutexture:/r06.tpf", which holds the name "SYSTEX_MOVIE" (the movie texture
// entity takes the name over, so the sprite shows the playing movie's frames); and the
// menu script "r06-00" of the title's and the in-game "Movie" menu systems, which opens
// the dialog as a "ZarnMenuDlgMovieDisplay" while menu state 41 (a movie runs) is set
// and closes it when the state is clear again.
#pragma once

#include <string>
#include <vector>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

// The sample movie's picture size, which the sprite's texture rectangle spans.
constexpr int kSampleMovieWidth = 320;
constexpr int kSampleMovieHeight = 180;

// "/menu/r06.drb" and "/menu/r06.tpf.dcx" (archive 1).
bool AddSampleMovieDisplay(std::vector<SampleFile>& files, std::string* error);
// The text of the menu script "r06-00".
std::string SampleMovieDisplayScript();

}  // namespace gwtools
