// A test's fake: its overrides do not reach the running program.
#pragma once
#include "Source/Low/ThingLinks.h"

class FakeThingLinks : public ThingLinks {
 public:
  int OnlyTestsOverride() const noexcept override { return 2; }
  int Unexplained() override { return 3; }
};
