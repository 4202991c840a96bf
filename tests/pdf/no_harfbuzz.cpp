// A library named libharfbuzz.so.0 without HarfBuzz's functions, for the test of a missing HarfBuzz.
extern "C" int duettoNotHarfBuzz() { return 0; }
