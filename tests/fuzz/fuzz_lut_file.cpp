// Loading a LUT file of any content and length.
//
// Oracle: a file of exactly 4096 bytes loads, every entry the file's byte
// unchanged (values 8..255 too); a file of any other length is refused
// with a reason and leaves every entry as it was.
#include "camera_types.h"
#include "lutfile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void fail(const char* what)
{
    fprintf(stderr, "oracle: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file lives in memory; its path goes through the file system all
    // the same.
    static int fd = memfd_create("lut", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        abort();
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    unsigned char lut[LUT_SIZE];
    for (int i = 0; i < LUT_SIZE; ++i)
        lut[i] = uint8_t(i % 251);
    QString why;
    const bool loaded = readLutFile(QString::fromLatin1(path), lut, &why);
    if (size == size_t(LUT_SIZE)) {
        if (!loaded)
            fail("a readable table file did not load");
        if (memcmp(lut, data, LUT_SIZE) != 0)
            fail("the entries are not the file's bytes");
        return 0;
    }
    if (loaded)
        fail("a file that is no table loaded");
    if (why.isEmpty())
        fail("a refusal without its reason");
    for (int i = 0; i < LUT_SIZE; ++i)
        if (lut[i] != uint8_t(i % 251))
            fail("a refused file changed the table");
    return 0;
}
