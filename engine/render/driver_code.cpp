/*
 * Finds the executable code of libraries that appeared between two calls and asks the kernel to
 * drop its resident pages. NoteLoadedLibraries must run before the driver loads, because
 * ReleaseLoadedSince treats each named library missing from that list as new. The release step
 * takes candidate ranges from the ELF program headers, intersects them with /proc/self/maps, and
 * checks each overlap through /proc/self/pagemap before calling madvise. The list of names is the
 * only state the two calls share.
 */
#include "engine/render/driver_code.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::driver_code {

namespace {

std::vector<std::string>& LibrariesBeforeDriver() {
    static std::vector<std::string> v;
    return v;
}

} // namespace

// Each call starts the list afresh, so the latest call sets the baseline.
void NoteLoadedLibraries() {
    auto& names = LibrariesBeforeDriver();
    names.clear();
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &names);
}

namespace {

struct AddressRange {
    uintptr_t begin, end;
};

// The read-only, executable file contents of the libraries loaded since
// NoteLoadedLibraries, whole pages only; libraries whose code the
// loader writes to (text relocations) are left out.
std::vector<AddressRange> DriverCodeSegments() {
    std::vector<AddressRange> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& ranges = *static_cast<std::vector<AddressRange>*>(data);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const auto& before = LibrariesBeforeDriver();
            // The main program is reported with an empty name, so it is skipped here along with
            // the libraries noted earlier.
            if (name.empty() || std::find(before.begin(), before.end(), name) != before.end()) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_DYNAMIC) continue;
                // Either marker, a DT_TEXTREL entry or the DF_TEXTREL bit in DT_FLAGS, rules out
                // the whole library.
                for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return 0;
            }
            const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X) || (ph.p_flags & PF_W)) continue;
                // Rounds inwards so that a page shared with neighbouring data is never included:
                // with 4096-byte pages, 0x1234 to 0x5678 becomes 0x2000 to 0x5000. A segment
                // without one whole page gives end <= begin and is dropped.
                uintptr_t begin = (info->dlpi_addr + ph.p_vaddr + page - 1) / page * page;
                uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) / page * page;
                if (end > begin) ranges.push_back({begin, end});
            }
            return 0;
        },
        &out);
    return out;
}

} // namespace

bool OnlyFilePages(int pagemap, uintptr_t begin, uintptr_t end) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr uint64_t kPresent = 1ull << 63, kSwapped = 1ull << 62, kFileOrShared = 1ull << 61;
    uint64_t entries[512];
    for (uintptr_t at = begin; at < end;) {
        // The pagemap holds one 64-bit entry per virtual page, so a full batch of 512 covers 2 MiB
        // of 4 KiB pages.
        size_t n = std::min<size_t>(512, (end - at) / page);
        ssize_t got = ::pread(pagemap, entries, n * sizeof(uint64_t), static_cast<off_t>(at / page * sizeof(uint64_t)));
        if (got <= 0) return false;
        size_t read = static_cast<size_t>(got) / sizeof(uint64_t);
        // A page that is neither present nor swapped passes, as it has no private copy to lose.
        for (size_t i = 0; i < read; ++i)
            if ((entries[i] & kSwapped) || ((entries[i] & kPresent) && !(entries[i] & kFileOrShared))) return false;
        at += read * page;
    }
    return true;
}

void ReleaseLoadedSince() {
    const std::vector<AddressRange> segments = DriverCodeSegments();
    if (segments.empty()) return;
    static bool warned = false;
    // Later failures are silent, even those with a different reason.
    auto warn = [](const std::string& why) {
        if (!warned) Log::Warning("Renderer: the driver's start-up code stays resident (" + why + ")");
        warned = true;
    };
    // Only what the kernel maps private, read-only and executable from a file is touched.
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (!maps || pagemap < 0) {
        warn(std::string("/proc/self: ") + std::strerror(errno));
        if (maps) std::fclose(maps);
        if (pagemap >= 0) ::close(pagemap);
        return;
    }
    // Where the page table's flags are hidden, every page would pass: a page
    // of this stack, written just now, must show as no file's.
    volatile char probe = 1;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t stack = reinterpret_cast<uintptr_t>(&probe) / page * page;
    // A stack page is anonymous, so readable flags make this check return false; true means the
    // flags are hidden and no later answer could be relied on.
    if (probe != 1 || OnlyFilePages(pagemap, stack, stack + page)) {
        warn("the page table's flags cannot be read");
        std::fclose(maps);
        ::close(pagemap);
        return;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long b = 0, e = 0, inode = 0;
        char perms[8] = {};
        // The starred fields, offset and device, are skipped and not counted, hence four
        // conversions. Inode 0 marks a mapping with no file behind it.
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu", &b, &e, perms, &inode) != 4 || inode == 0 || std::strcmp(perms, "r-xp") != 0)
            continue;
        for (const AddressRange& s : segments) {
            // A segment may span several mappings, so only the overlap is handled: 0x2000-0x6000
            // against 0x4000-0x9000 gives 0x4000-0x6000.
            uintptr_t from = std::max<uintptr_t>(s.begin, b), to = std::min<uintptr_t>(s.end, e);
            if (to <= from || !OnlyFilePages(pagemap, from, to)) continue;
            // On a private file mapping this discards the pages and later access reads the file
            // again, which would lose any modified page; hence the check just before it.
            if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) warn(std::strerror(errno));
        }
    }
    ::close(pagemap);
    std::fclose(maps);
}

} // namespace engine::driver_code
