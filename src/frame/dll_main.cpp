// The DLL's entry point. The entry cache is a static object that the runtime
// constructs on load and destroys on unload, so there is nothing to do here
// for any notification.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
