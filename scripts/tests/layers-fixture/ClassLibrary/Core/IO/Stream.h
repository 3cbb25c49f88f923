#include "ClassLibrary/Core/Kernel/Heap.h"
#include "Source/Math/Math.h"
int StreamCall();
