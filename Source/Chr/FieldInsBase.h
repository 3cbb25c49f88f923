// The field-instance base lives with the field (map collision parts and map objects are
// field instances too).
#pragma once

#include "Source/Field/FieldInsBase.h"
