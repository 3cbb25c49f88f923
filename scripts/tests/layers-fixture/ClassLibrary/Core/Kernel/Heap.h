#include "Platform/Base/Base.h"
#include "Source/Math/Math.h"
#include "ClassLibrary/Core/IO/Stream.h"
int KernelCall();
