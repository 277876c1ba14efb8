#pragma once

// The lamp-type plug-in's exports, as the lamp layout program resolves them by name from
// libRavendo.so. Call them on the host's user-interface thread. Loading the library does no
// work: the first call reads Light.dat. No exception leaves an export; a failure is logged
// and reported by the return value.

#ifdef __cplusplus
extern "C" {
#endif

// The lamp-type library as zero-terminated, plain ASCII JSON text, or a null pointer when
// the library is empty or the text could not be made. Each call makes a new buffer that
// belongs to the caller, who releases it with freeJsonLights (never with free or its own
// delete: the buffer comes from the plug-in's allocator).
char* getJsonLights(void) noexcept;

// Releases a buffer returned by getJsonLights; a null pointer is ignored.
void freeJsonLights(char* json) noexcept;

// Runs the lamp list dialog modally over the host's active window and returns 1 when it
// has closed; every change is saved to Light.dat as it is made. Returns 0 without showing
// anything when the host runs no Qt widget application, or when the dialog failed.
int showSetLightDlg(void) noexcept;

#ifdef __cplusplus
}
#endif

// Types of the exports for hosts that resolve them at run time.
using GetJsonLightsFn = char* (*)();
using FreeJsonLightsFn = void (*)(char*);
using ShowSetLightDlgFn = int (*)();
