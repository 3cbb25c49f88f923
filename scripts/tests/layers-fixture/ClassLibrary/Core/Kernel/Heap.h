/*
 * Declares one call and sits on Base.h, Math.h and Stream.h.
 */
#include "Platform/Base/Base.h"
#include "Math/Math.h"
#include "ClassLibrary/Core/IO/Stream.h"
int KernelCall();
