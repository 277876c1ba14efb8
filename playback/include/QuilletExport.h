#pragma once

// Marks what libquillet.so exports. The library is built with hidden visibility, so a class,
// function or variable of include/ that the programs call carries QUILLET_EXPORT before its
// name: `class QUILLET_EXPORT CName`, `QUILLET_EXPORT int name(...);`, `extern QUILLET_EXPORT
// const int name;`. Declarations outside include/ never carry it: the build step
// led_library_boundary fails when the library exports a name that include/ does not mark.
#define QUILLET_EXPORT __attribute__((visibility("default")))
