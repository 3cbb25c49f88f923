// The AI's sound sources are the AI's own types (Source/Ai/AiSoundSource.h): the blocks'
// registries keep them and the hearing here reads them.
#pragma once

#include "Source/Ai/AiSoundSource.h"
