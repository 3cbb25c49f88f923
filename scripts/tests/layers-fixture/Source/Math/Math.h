/* Declares MathCall with the same signature as the top-level Math/Math.h. */
int MathCall();
