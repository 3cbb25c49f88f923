// The light of the sample blocks: each sample area's light and fog rows (row 1, the one
// the blocks' map pieces name: a sun from above, a cool fill, a sky-and-ground ambient
// pair, and a fog that thickens with distance), and the lit programs of the materials
// that ask for hemisphere-and-environment lighting: the diffuse texture times the
// material's colour, lit by the light rows' directional lights, the ambient pair by the
// normal's height and the draw's point lights, then fogged by the view distance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools {

// The light and fog rows of the sample blocks' map pieces (row 0 of each bank is the
// defaults', which the effects name), and the part's entity bytes that name them.
constexpr std::int8_t kSampleBlockLightRow = 1;
void NameSampleBlockLightRows(std::int8_t entityBytes[3]);

// Area 10's light and fog banks, added to its draw-parameter binder's tables (a fog bank
// already there is kept).
void AddSampleAreaLights(std::vector<Bnd3Entry>& tables);

// The draw-parameter binders of areas 12 and 18 with the same rows (archive 3).
bool AddSampleAreaLightBinders(std::vector<SampleFile>& files, std::string* error);

// Whether a model fragment slot takes the lit program, and how many point lights it
// adds ("...PntS" one, "...PntSS" two, "...PntSSSS" four).
bool LitModelFragmentSlot(const std::string& slotName, int* pointLights);

// The lit fragment program for that many point lights (0, 1, 2 or 4).
bool AssembleLitModelProgram(int pointLights, std::string* bytes, std::string* error);

}  // namespace gwtools
