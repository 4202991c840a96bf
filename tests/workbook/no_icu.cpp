// A library named libicuuc.so.<major> without ICU's functions, for the test of a missing ICU.
extern "C" int duettoNotIcu() { return 0; }
