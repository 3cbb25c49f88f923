/* Declares the function whose result LowCall and the LowTest program return. */
int FieldValue();
