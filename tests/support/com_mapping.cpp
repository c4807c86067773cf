#include "com_mapping.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// COM0 to COM255: past every port number a program or test uses.
const int PORT_COUNT = 256;

std::mutex gMappingMutex;
std::string gMappedFolder;

void pointPorts(const std::string& folder)
{
    const char* prefix = getenv("WINEPREFIX");
    if (!prefix)
        return;
    const std::string devices = std::string(prefix) + "/dosdevices/";
    for (int n = 0; n < PORT_COUNT; ++n) {
        const std::string link = devices + "com" + std::to_string(n);
        if (folder.empty()) {
            unlink(link.c_str());
            continue;
        }
        // Replaced in one step: a program opening the port meanwhile finds
        // either the old device or the new one, never none.
        const std::string fresh = link + ".new";
        unlink(fresh.c_str());
        if (symlink((folder + "/COM" + std::to_string(n)).c_str(), fresh.c_str()) == 0)
            rename(fresh.c_str(), link.c_str());
    }
}

}  // namespace

std::string mapComFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gMappingMutex);
    std::string previous = gMappedFolder;
    gMappedFolder = folder;
    pointPorts(folder);
    return previous;
}

void unmapComFolder(const std::string& folder, const std::string& previous)
{
    std::lock_guard<std::mutex> lock(gMappingMutex);
    if (gMappedFolder != folder)
        return;
    gMappedFolder = previous;
    pointPorts(previous);
}
