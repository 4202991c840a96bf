// A library named libcairo.so.2 without cairo's functions, for the test of a missing cairo.
extern "C" int duettoNotCairo() { return 0; }
