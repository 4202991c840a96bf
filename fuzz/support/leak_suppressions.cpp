// Leaks the leak checker is not to report at the end of a run: fontconfig keeps a few bytes
// of its parsed configuration for the life of the process (allocated while its XML is read at
// the first font lookup), which is not a leak of this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
