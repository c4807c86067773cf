// Loading a LUT file of any content and length.
//
// Oracle: the load succeeds, the first min(length, 4096) entries are the
// file's bytes unchanged, and every later entry keeps its value.
#include "camera_types.h"
#include "lutfile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (!readLutFile(QString::fromLatin1(path), lut)) {
        fprintf(stderr, "oracle: a readable file did not load\n");
        abort();
    }
    const size_t loaded = size < size_t(LUT_SIZE) ? size : size_t(LUT_SIZE);
    if (memcmp(lut, data, loaded) != 0) {
        fprintf(stderr, "oracle: the entries are not the file's bytes\n");
        abort();
    }
    for (size_t i = loaded; i < size_t(LUT_SIZE); ++i)
        if (lut[i] != uint8_t(i % 251)) {
            fprintf(stderr, "oracle: an entry beyond the file changed\n");
            abort();
        }
    return 0;
}
