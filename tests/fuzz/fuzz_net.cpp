// Network packets: any bytes go through the packet reader; a packet it accepts must write back
// to exactly the bytes it was read from (every field checked, nothing left over or made up).
#include <cstdlib>
#include <string>

#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvat::net;
    Packet p;
    if (decode(data, size, p) != nullptr) return 0;
    const std::string back = encode(p);
    if (back.size() != size || back.compare(0, size, reinterpret_cast<const char*>(data), size) != 0)
        std::abort();
    return 0;
}
