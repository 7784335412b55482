#pragma once

#include "core/matrix/CDeviceValue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace qrn {

// A fixed-size ring of one-second samples of one device value, stored in the narrowest type
// that holds the value's samples exactly: 16-bit words (status words, error registers, menu
// indexes, counters) as 16-bit integers, 32-bit integers as such, and measured values as 32-bit
// floats (about seven significant digits, which is what a 32-bit float from the device carries
// anyway; a 64-bit double from the device is rounded to it). Four hours of a status word take
// 28.8 kB instead of 115 kB as doubles.
//
// Integer rings keep one bit per sample for "no value"; float rings mark it with a NaN, which
// the status table never stores (a non-finite reading is stored as 0). Should a sample not fit
// the ring's type (a device whose version changed the type of an entry), the ring widens once to
// a type that holds the old samples and the new one exactly.
class CSampleRing {
public:
    enum class EStorage : std::uint8_t { Int16, UInt16, Int32, Float32, Float64 };
    static constexpr double kNoValue = -1e22;

    CSampleRing(EStorage storage, int size);

    // The storage that holds every value a variable of this type reads as exactly (Double
    // values are rounded to 32-bit floats).
    static EStorage StorageFor(EValueType type, bool isUnsigned);

    // Advances the write position and stores `value` there (kNoValue for "no value").
    void Push(double value);
    // The sample `age` seconds before the newest; kNoValue when there is none.
    double At(int age) const;
    // The newest out.size() samples, oldest first (out.size() at most FillCount()).
    void CopyOldestFirst(std::span<double> out) const;

    int Size() const { return m_size; }
    int FillCount() const { return m_fillCount; }
    int WritePosition() const { return m_writePosition; }
    EStorage Storage() const { return static_cast<EStorage>(m_samples.index()); }
    // Heap bytes of the samples and of the "no value" bits.
    std::size_t Bytes() const;

private:
    using Samples = std::variant<std::vector<std::int16_t>, std::vector<std::uint16_t>, std::vector<std::int32_t>,
                                 std::vector<float>, std::vector<double>>;

    static Samples makeSamples(EStorage storage, int size);
    static bool fits(EStorage storage, double value);
    double atPosition(int position) const;
    void store(int position, double value);
    void widenFor(double value);

    Samples m_samples;
    std::vector<std::uint64_t> m_hasValue; // integer storages only, one bit per position
    int m_size = 0;
    int m_writePosition = 0;
    int m_fillCount = 0;
};

} // namespace qrn
