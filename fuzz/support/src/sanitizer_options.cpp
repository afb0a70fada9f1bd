// The address sanitizer's settings in every fuzz target. The models allocate a great
// deal per input, and a quarantine of the default 256 MB keeps each allocation on
// fresh pages: 16 MB still holds what a few inputs freed, so a use after free within
// an input is found, at a third of the time per input.
extern "C" char const* __asan_default_options() {
    return "quarantine_size_mb=16";
}
