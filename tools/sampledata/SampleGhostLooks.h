// The ghost looks of the sample: the ghost-parameter materials (each look's edge colour,
// texture colour and moving light, registered at start-up as the ghost slots a phantom's or
// ghost's model draws with) and the ghost model program the ghost shader sets hold (the
// programs a model drawn with the ghost shader variant runs: its material colour tinted by
// the look's texture colour, with the look's edge colour laid over it).
#pragma once

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"

namespace gwtools {

// The ghost-parameter materials ("Ps_Ghost_Param_<look>.mtd"), added to the material binder.
bool AddSampleGhostMaterials(std::vector<Bnd3Entry>& materials, std::string* error);

// Whether a model fragment slot belongs to the ghost shader sets (and takes the ghost
// program): the "ZARN_Gst_" programs.
bool GhostModelFragmentSlot(const std::string& slotName);

// The ghost fragment program: colour = material colour x ghost texture colour + ghost edge
// colour x its strength (w) x the pulse, alpha = material alpha, times the colour multiplier
// (whose alpha carries the look's opacity, the texture colour's alpha).
bool AssembleGhostModelProgram(std::string* bytes, std::string* error);

}  // namespace gwtools
