#pragma once
// Which path converts: the one the process selected (the default is the fastest the CPU or the
// build has), and the walk compiled for it that each call takes. Included once, by
// FastConverter.cpp, the one translation unit of the fast converter.

#include "Avx2.h"
#include "Avx512.h"
#include "FastConverter.h"
#include "Scalar.h"
#include "Walk.h"
#include "WasmSimd.h"

namespace kotoami {

namespace {

ConvertPath& SelectedPath() {
    static ConvertPath path = DefaultConvertPath();
    return path;
}

constexpr bool HasWasmSimd() {
#ifdef KOTOAMI_HAVE_WASM_SIMD_PATH
    return true;
#else
    return false;
#endif
}

template <bool kUtf8, bool kRanges>
template <bool kWords, bool kNote>
inline WalkState Converter<kUtf8, kRanges>::Walk(const Byte* in, std::size_t i, std::size_t n,
                                                 unsigned variant, char*& out) const {
#ifdef KOTOAMI_HAVE_AVX2_PATH
    if (m_path == ConvertPath::Avx512) return WalkAvx512<kWords, kNote>(in, i, n, variant, out);
    if (m_path == ConvertPath::Avx2) return WalkAvx2<kWords, kNote>(in, i, n, variant, out);
#endif
#ifdef KOTOAMI_HAVE_WASM_SIMD_PATH
    if (m_path == ConvertPath::WasmSimd)
        return WalkUnits<kWords, kNote, WasmSimdMasks>(in, i, n, variant, out);
#endif
    return WalkUnits<kWords, kNote, ScalarMasks>(in, i, n, variant, out);
}

#ifdef KOTOAMI_HAVE_AVX2_PATH
// The walk compiled for CPUs with AVX2 (and BMI1, BMI2 and POPCNT, which they all have),
// with what it calls compiled into it: so is the work per block, whose constants then stay
// in registers from one block to the next.
template <bool kUtf8, bool kRanges>
template <bool kWords, bool kNote>
__attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) inline WalkState
Converter<kUtf8, kRanges>::WalkAvx2(const Byte* in, std::size_t i, std::size_t n, unsigned variant,
                                    char*& out) const {
    return WalkUnits<kWords, kNote, Avx2Masks>(in, i, n, variant, out);
}

// The same for CPUs with AVX-512, the work per block done with 64-byte vectors.
template <bool kUtf8, bool kRanges>
template <bool kWords, bool kNote>
__attribute__((target(KOTOAMI_AVX512_TARGET), flatten)) inline WalkState
Converter<kUtf8, kRanges>::WalkAvx512(const Byte* in, std::size_t i, std::size_t n,
                                      unsigned variant, char*& out) const {
    return WalkUnits<kWords, kNote, Avx512Masks>(in, i, n, variant, out);
}
#endif

}  // namespace

bool IsConvertPathAvailable(ConvertPath path) {
    switch (path) {
        case ConvertPath::Scalar:
            return true;
        case ConvertPath::Avx2:
            return CpuHasAvx2();
        case ConvertPath::Avx512:
            return CpuHasAvx512();
        case ConvertPath::WasmSimd:
            return HasWasmSimd();
    }
    return false;
}

ConvertPath DefaultConvertPath() {
    static const ConvertPath path = HasWasmSimd()    ? ConvertPath::WasmSimd
                                    : CpuHasAvx512() ? ConvertPath::Avx512
                                    : CpuHasAvx2()   ? ConvertPath::Avx2
                                                     : ConvertPath::Scalar;
    return path;
}

bool SelectConvertPath(ConvertPath path) {
    if (!IsConvertPathAvailable(path)) return false;
    SelectedPath() = path;
    return true;
}

ConvertPath SelectedConvertPath() { return SelectedPath(); }

}  // namespace kotoami
