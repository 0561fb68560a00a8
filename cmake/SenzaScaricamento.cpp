// Built into every program of the copy made with the sanitizers (cmake/Corvane.cmake): no shared
// library is ever unloaded. On an X server Qt opens Mesa's GL driver through GLX, and Mesa closes
// it again with the display when the application ends; what the driver set up once and keeps in
// its own globals then looks to LeakSanitizer, which checks after that, like leaks whose stack
// points into no library, so no suppression can name them. Kept loaded, the driver's globals stay
// readable and that memory stays reachable, as it is in any process that simply ends.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept {
    return 0;
}
