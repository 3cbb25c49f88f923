// Defines a function with a constant result and no includes.
int LoopA() { return 1; }
