/*
 * Defines LowCall, which hands back the result of FieldValue unchanged.
 */
#include "Source/Field/Field.h"
int LowCall() { return FieldValue(); }
