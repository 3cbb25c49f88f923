// Classes registered in a library that no code of the test program names: they are
// reached by their registered names only.
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace {

class LinkedLamp {
  TL_DECLARE_RUNTIME_CLASS();
  LinkedLamp() {}
  virtual ~LinkedLamp() { ++switchedOff; }
  int Brightness() const { return brightness; }
  void Dim(int steps) { brightness -= steps; }

  static int switchedOff;
  int brightness = 10;
};
int LinkedLamp::switchedOff = 0;

class LinkedLantern : public LinkedLamp {
  TL_DECLARE_RUNTIME_CLASS();
  explicit LinkedLantern(int start) { brightness = start; }
};

int SwitchedOffLamps() { return LinkedLamp::switchedOff; }

}  // namespace

TL_IMPLEMENT_RUNTIME_CLASS(LinkedLamp, "LinkedLamp");
TL_RUNTIME_CONSTRUCTOR(LinkedLamp, "LinkedLamp");
TL_RUNTIME_METHOD(LinkedLamp, "Brightness", &LinkedLamp::Brightness);
TL_RUNTIME_METHOD(LinkedLamp, "Dim", &LinkedLamp::Dim);
TL_IMPLEMENT_RUNTIME_CLASS(LinkedLantern, "LinkedLantern");
TL_RUNTIME_BASE_CLASS(LinkedLantern, LinkedLamp);
TL_RUNTIME_CONSTRUCTOR(LinkedLantern, "LinkedLantern", int);
TL_RUNTIME_FUNCTION("LinkedSwitchedOffLamps", &SwitchedOffLamps);
