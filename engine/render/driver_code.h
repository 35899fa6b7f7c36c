#pragma once
// Loading the software GL driver runs its compiler library's load-time
// initialisers (LLVM registers every target, pass and option it has), which
// leaves tens of megabytes of code resident that never runs again. Once the
// context is made, the untouched code pages of the libraries the driver
// brought in are handed back; code that runs again faults back from the file.
#include <cstdint>

namespace engine::driver_code {

// Remembers the libraries loaded now, before the driver.
void NoteLoadedLibraries();
// Hands back the resident code of the libraries loaded since: private,
// read-only, executable file mappings whose every page is the file's own;
// libraries whose code the loader writes to (text relocations) are left out.
// A failure changes nothing and is logged once.
void ReleaseLoadedSince();
// True when no page of [begin, end) (whole pages) holds anything but its
// file's contents: none was copied on write (a debugger's breakpoint, a
// patch) or swapped out. `pagemap` is an open /proc/self/pagemap.
bool OnlyFilePages(int pagemap, uintptr_t begin, uintptr_t end);

} // namespace engine::driver_code
