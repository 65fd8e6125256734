// Linked into each test program that opens an offscreen GL context (see offscreen_gl.h). Mesa's
// drivers leave small allocations behind when SDL closes the context and unloads them; by then the
// driver's code is gone, so the leak reports carry no frames that a suppression could match. Leak
// checking is switched off for these programs only; address and undefined-behaviour checks stay on.

extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
