// Handing back the GL driver's start-up code touches only pages that are
// their file's own: a page written since it was mapped (copied on write) or
// memory of no file never passes for one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/driver_code.h"

namespace {

using engine::driver_code::OnlyFilePages;

// Four file pages are checked untouched, after reading and after writing one of them; then
// anonymous memory is checked. Ranges are half open: the end address is the first byte not
// covered.
TEST(DriverCodeTest, OnlyPagesThatAreTheFilesOwnPass) {
    int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) GTEST_SKIP() << "no /proc/self/pagemap here";
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::string path = testing::TempDir() + "driver_code_pages.bin";
    {
        std::ofstream f(path, std::ios::binary);
        std::vector<char> bytes(page * 4, 'x');
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, page * 4, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    // Volatile keeps the compiler from dropping the accesses below, whose real purpose is to make
    // the kernel fault pages in.
    auto* bytes = static_cast<volatile char*>(mapped);
    const uintptr_t base = reinterpret_cast<uintptr_t>(mapped);

    EXPECT_TRUE(OnlyFilePages(pagemap, base, base + 4 * page)) << "nothing read yet";
    int sum = 0;
    // One byte per page is enough to bring that page in.
    for (uintptr_t i = 0; i < 4; ++i) sum += bytes[i * page];
    EXPECT_EQ(sum, 4 * 'x');
    EXPECT_TRUE(OnlyFilePages(pagemap, base, base + 4 * page)) << "read: still the file's pages";

    // The mapping was made read-only, so the write would crash without this. MAP_PRIVATE permits
    // it although the file was opened read-only.
    ASSERT_EQ(::mprotect(mapped, page * 4, PROT_READ | PROT_WRITE), 0);
    bytes[2 * page] = 'y';   // copied on write: no longer the file's
    ASSERT_EQ(::mprotect(mapped, page * 4, PROT_READ), 0);
    // A single written page spoils the whole range; the narrower checks below pin the refusal on
    // page 2.
    EXPECT_FALSE(OnlyFilePages(pagemap, base, base + 4 * page));
    EXPECT_FALSE(OnlyFilePages(pagemap, base + 2 * page, base + 3 * page));
    EXPECT_TRUE(OnlyFilePages(pagemap, base, base + 2 * page));
    EXPECT_TRUE(OnlyFilePages(pagemap, base + 3 * page, base + 4 * page));
    ::munmap(mapped, page * 4);
    std::remove(path.c_str());

    void* anon = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(anon, MAP_FAILED);
    // The write gives the page real memory, so the refusal is not merely about an untouched page.
    static_cast<volatile char*>(anon)[0] = 1;
    EXPECT_FALSE(OnlyFilePages(pagemap, reinterpret_cast<uintptr_t>(anon), reinterpret_cast<uintptr_t>(anon) + page));
    ::munmap(anon, page);
    ::close(pagemap);
}

} // namespace
