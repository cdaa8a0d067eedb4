// Linked into the sanitizer builds only. The GL driver is loaded with dlopen and unloaded again when the
// last context goes; the leak check at exit then cannot name the library of an allocation made inside it,
// and a suppression by library (tests/lsan.supp) cannot match. Keeping every library mapped until the
// process ends lets the leak check name the driver, so only the driver's own allocations are suppressed.
extern "C" int dlclose(void*) { return 0; }
