// The program's links of the fixture.
#include "Source/Gate/Hooks.h"
#include "Source/Low/NeverLinks.h"
#include "Source/Low/ThingLinks.h"

class OtherBase {
 public:
  virtual bool SameNameElsewhere() { return true; }
};

// Same name, unrelated class: ThingLinks::SameNameElsewhere stays silent.
class OtherLinks : public OtherBase {
 public:
  bool SameNameElsewhere() override { return false; }
};

class ProgramThingLinks : public ThingLinks {
 public:
  void Pure() override {}
  // The answer of the program (see Frame(3) and the menu state (150)).
  bool OverriddenBehindComment() override { return true; }
  const char* Text() { return "virtual int Unexplained() override {"; }
};

template <class Base>
class MixinThingLinks : public Base {
 public:
  void ByMixin(int) override {}
};

class UnusedNever : public NeverLinks {
 public:
  bool NeverInstalled() override { return true; }
};

void InstallLinks() {
  static MixinThingLinks<ProgramThingLinks> thing;
  SetThingLinks(&thing);
}
