/* Declares a function and includes nothing itself; Heap.h builds on it. */
int PlatformCall();
