// Reads every readable mapping of a running process through /proc/PID/maps and /proc/PID/mem and
// looks for each given text as UTF-8, UTF-16 and UTF-32 (little-endian, as the app keeps them in
// memory). Prints one line per hit and answers 1 when anything was found, 0 when nothing was, and
// 2 when the memory could not be read at all.
// Usage: memory_scan PID TEXT...

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Needle
{
    std::string text;
    std::string encoding;
    std::string bytes;
};

struct Region
{
    unsigned long start = 0;
    unsigned long end = 0;
    std::string name;
};

// Only ASCII texts are asked for, so each wider encoding pads every byte with zeros.
std::string widened(const std::string& text, int width)
{
    std::string bytes;
    for (const char c : text) {
        bytes.push_back(c);
        bytes.append(static_cast<std::size_t>(width - 1), '\0');
    }
    return bytes;
}

// The sanitizer's shadow memory spans terabytes of untouched pages and mirrors the heap's state,
// never its content; reading it would take hours.
bool isSanitizerShadow(const Region& region)
{
    constexpr unsigned long kShadowStart = 0x7fff8000UL;
    constexpr unsigned long kShadowEnd = 0x10007fff8000UL;
    return region.start < kShadowEnd && region.end > kShadowStart;
}

std::vector<Region> readableRegions(const std::string& pid)
{
    std::vector<Region> regions;
    std::ifstream maps("/proc/" + pid + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, name;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        if (permissions.empty() || permissions[0] != 'r' || name == "[vvar]" || name == "[vsyscall]")
            continue;
        Region region;
        region.start = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
        region.end = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
        region.name = name.empty() ? "anonymous" : name;
        if (!isSanitizerShadow(region))
            regions.push_back(region);
    }
    return regions;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PID TEXT...\n", argv[0]);
        return 2;
    }
    const std::string pid = argv[1];
    std::vector<Needle> needles;
    std::size_t longest = 0;
    for (int i = 2; i < argc; ++i) {
        for (const int width : {1, 2, 4}) {
            const char* encoding = width == 1 ? "UTF-8" : width == 2 ? "UTF-16" : "UTF-32";
            needles.push_back({argv[i], encoding, widened(argv[i], width)});
            longest = std::max(longest, needles.back().bytes.size());
        }
    }

    const int mem = open(("/proc/" + pid + "/mem").c_str(), O_RDONLY);
    if (mem < 0) {
        std::fprintf(stderr, "memory_scan: cannot open the memory of %s: %s\n", pid.c_str(), std::strerror(errno));
        return 2;
    }
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk + longest);
    unsigned long scanned = 0;
    int hits = 0;
    for (const Region& region : readableRegions(pid)) {
        // Each chunk starts with the previous chunk's tail, so a text across the seam is found.
        std::size_t carried = 0;
        for (unsigned long at = region.start; at < region.end;) {
            const std::size_t wanted = std::min<unsigned long>(kChunk, region.end - at);
            const ssize_t got = pread(mem, buffer.data() + carried, wanted, static_cast<off_t>(at));
            if (got <= 0)
                break;
            scanned += static_cast<unsigned long>(got);
            const std::size_t filled = carried + static_cast<std::size_t>(got);
            const unsigned long base = at - carried;
            for (const Needle& needle : needles) {
                const std::boyer_moore_horspool_searcher searcher(needle.bytes.begin(), needle.bytes.end());
                for (auto it = buffer.begin(); (it = std::search(it, buffer.begin() + filled, searcher)) !=
                                               buffer.begin() + static_cast<long>(filled);
                     ++it) {
                    const unsigned long address = base + static_cast<unsigned long>(it - buffer.begin());
                    // A hit that lies wholly in the carried tail was reported with the previous chunk.
                    if (address + needle.bytes.size() <= at)
                        continue;
                    std::printf("found %s as %s at 0x%lx in %s\n", needle.text.c_str(), needle.encoding.c_str(),
                                address, region.name.c_str());
                    ++hits;
                }
            }
            at += static_cast<unsigned long>(got);
            carried = std::min(filled, longest - 1);
            std::memmove(buffer.data(), buffer.data() + filled - carried, carried);
        }
    }
    close(mem);
    if (scanned == 0) {
        std::fprintf(stderr, "memory_scan: nothing of %s could be read\n", pid.c_str());
        return 2;
    }
    std::printf("scanned %lu MiB of %s, %d hits\n", scanned >> 20, pid.c_str(), hits);
    return hits == 0 ? 0 : 1;
}
