// The target character accessor is the AI's own interface (Source/Ai/TargetCharaAccessor.h):
// the AI scripts read targets through it, and the targeting here implements it.
#pragma once

#include "Source/Ai/TargetCharaAccessor.h"
