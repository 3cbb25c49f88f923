// A link header of the fixture: a lower module's gate that the program installs.
#pragma once

class ThingLinks {
 public:
  // A destructor is no default.
  virtual ~ThingLinks() {}

  // Default: no platform UI here, so nothing is ever up.
  virtual bool IsExplainedAbove() { return false; }
  virtual int IsExplainedTrailing() { return 0; }  // default is right: a debug hook
  // The number of things (a description, no reason).
  virtual int Unexplained() { return 0; }
  virtual bool Bare(int a, int b) { return a < b; }
  // Overridden by the program behind a comment with parentheses.
  virtual bool OverriddenBehindComment() { return false; }
  // Overridden only by a class that does not derive from this one.
  virtual bool SameNameElsewhere() { return false; }
  // Overridden only by the program's template mixin.
  virtual void ByMixin(int) {}
  // Overridden only by a test's fake.
  virtual int OnlyTestsOverride() const noexcept { return 1; }
  // An out-of-line body is the class's own service; a pure method has no default.
  virtual void OutOfLine();
  virtual void Pure() = 0;
  // A comment naming Unexplained() and
  // OutOfLine(int) over several lines (with (nested) parentheses).
  virtual unsigned
  MultiLine(int first,
            int second) { return first + second; }
};

void SetThingLinks(ThingLinks* links);
