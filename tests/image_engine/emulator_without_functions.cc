// A library that stands in for libx86emu.so.3 and has none of its functions: selfdoc must
// refuse it with a message, not call through a null pointer.

extern "C" int selfdocNotAnEmulator() { return 0; }
