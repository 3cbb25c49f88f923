/*
 * A program whose exit status is whatever FieldValue returns.
 */
#include "Source/Field/Field.h"
int main() { return FieldValue(); }
