/*
 * Declares one call and includes Heap.h, which includes this header in turn.
 */
#include "ClassLibrary/Core/Kernel/Heap.h"
#include "Math/Math.h"
int StreamCall();
