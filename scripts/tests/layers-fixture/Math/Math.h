/* Declares a function and includes nothing; Stream.h and Heap.h include it. */
int MathCall();
