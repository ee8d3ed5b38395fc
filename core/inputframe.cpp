// Packing the input frames.
#include "core/inputframe.h"

namespace korvat {

void packInputFrame(const InputFrame& f, uint8_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(f.flags >> (8 * i));
    out[4] = f.sel;
    out[5] = f.aim;
    out[6] = f.code;
    // Packing ignores f.spare and writes a fixed 0, the only value unpackInputFrame accepts in
    // this byte.
    out[7] = 0;
}

bool unpackInputFrame(const uint8_t* in, InputFrame& f) {
    InputFrame r;
    for (int i = 0; i < 4; ++i) r.flags |= uint32_t(in[i]) << (8 * i);
    r.sel = in[4];
    r.aim = in[5];
    r.code = in[6];
    // kInAllBits covers bits 0 to 22, so a record with any of bits 23 to 31 set is refused.
    if ((r.flags & ~uint32_t(kInAllBits)) != 0 || r.sel > kMaxSel || r.aim > kMaxAim ||
        r.code > kCodeLast || in[7] != 0)
        return false;
    f = r;
    return true;
}

}  // namespace korvat
