// A shared object that is not a host module: it exports no entry point.
extern "C" __attribute__((visibility("default"))) int korNotAModule() { return 1; }
