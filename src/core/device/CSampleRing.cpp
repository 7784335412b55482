/*
 * Keeps a fixed number of samples in a circular buffer, stored in the narrowest type that has held
 * them so far, inside a variant. Integer storage cannot hold NaN, so a bitmap with one bit per
 * position marks which positions have a value. Float storage marks missing samples with NaN and
 * has no bitmap. Push widens the storage when a value does not fit, copying every old sample over,
 * and then writes at the next position. At and CopyOldestFirst read back by age from the newest
 * sample.
 */
#include "core/device/CSampleRing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qrn {

namespace {

template <typename T>
bool holdsInteger(double value)
{
    // The value must be a whole number inside T's range. For example, 3.5 fails for every type,
    // and 70000 fails for int16 but fits int32.
    return value >= static_cast<double>(std::numeric_limits<T>::min())
           && value <= static_cast<double>(std::numeric_limits<T>::max()) && value == std::trunc(value);
}

bool isIntegerStorage(CSampleRing::EStorage storage)
{
    return storage == CSampleRing::EStorage::Int16 || storage == CSampleRing::EStorage::UInt16
           || storage == CSampleRing::EStorage::Int32;
}

} // namespace

// The size is at least 1. The write position starts one before 0, so the first Push lands at
// position 0.
CSampleRing::CSampleRing(EStorage storage, int size)
    : m_samples(makeSamples(storage, std::max(size, 1)))
    , m_size(std::max(size, 1))
    , m_writePosition(m_size - 1)
{
    // One bit per position, rounded up to 64-bit words; 14400 samples need 225 words. Every bit
    // starts clear, so no position holds a value yet.
    if (isIntegerStorage(storage))
        m_hasValue.assign((static_cast<std::size_t>(m_size) + 63) / 64, 0);
}

CSampleRing::EStorage CSampleRing::StorageFor(EValueType type, bool isUnsigned)
{
    switch (type) {
    // Menue and unsigned Integer values go to UInt16, Long and Unixtime to Int32, and every other
    // type to Float32.
    case EValueType::Integer: return isUnsigned ? EStorage::UInt16 : EStorage::Int16;
    case EValueType::Menue: return EStorage::UInt16;
    case EValueType::Long:
    case EValueType::Unixtime: return EStorage::Int32;
    default: return EStorage::Float32;
    }
}

CSampleRing::Samples CSampleRing::makeSamples(EStorage storage, int size)
{
    const auto n = static_cast<std::size_t>(size);
    constexpr float kNoFloat = std::numeric_limits<float>::quiet_NaN();
    switch (storage) {
    // Integer buffers start at 0, and their bitmap marks those positions as empty. Float buffers
    // start as NaN.
    case EStorage::Int16: return std::vector<std::int16_t>(n, 0);
    case EStorage::UInt16: return std::vector<std::uint16_t>(n, 0);
    case EStorage::Int32: return std::vector<std::int32_t>(n, 0);
    case EStorage::Float32: return std::vector<float>(n, kNoFloat);
    case EStorage::Float64: break;
    }
    return std::vector<double>(n, std::numeric_limits<double>::quiet_NaN());
}

bool CSampleRing::fits(EStorage storage, double value)
{
    switch (storage) {
    case EStorage::Int16: return holdsInteger<std::int16_t>(value);
    case EStorage::UInt16: return holdsInteger<std::uint16_t>(value);
    case EStorage::Int32: return holdsInteger<std::int32_t>(value);
    // Float storage accepts any value, so it is never widened from here.
    case EStorage::Float32:
    case EStorage::Float64: return true;
    }
    return false;
}

void CSampleRing::Push(double value)
{
    // Both kNoValue and NaN count as missing. Only present values can trigger widening.
    const bool hasValue = value != kNoValue && !std::isnan(value);
    if (hasValue && !fits(Storage(), value))
        widenFor(value);
    // The fill count grows until it reaches the size; after that the oldest sample is overwritten.
    m_writePosition = (m_writePosition + 1) % m_size;
    m_fillCount = std::min(m_fillCount + 1, m_size);
    store(m_writePosition, hasValue ? value : std::numeric_limits<double>::quiet_NaN());
}

void CSampleRing::store(int position, double value)
{
    const auto p = static_cast<std::size_t>(position);
    if (!m_hasValue.empty()) {
        const std::uint64_t bit = std::uint64_t{1} << (p % 64);
        // A missing value clears its bit and writes 0 as the element, because integer storage has
        // no NaN.
        if (std::isnan(value)) {
            m_hasValue[p / 64] &= ~bit;
            value = 0;
        } else {
            m_hasValue[p / 64] |= bit;
        }
    }
    // The value is converted to the current element type; fits() and widenFor() have already
    // ensured an integer type can hold it.
    std::visit([&](auto& samples) { samples[p] = static_cast<typename std::decay_t<decltype(samples)>::value_type>(value); },
               m_samples);
}

double CSampleRing::atPosition(int position) const
{
    const auto p = static_cast<std::size_t>(position);
    // With a bitmap, a clear bit means missing whatever the element holds. Without one, NaN means
    // missing.
    if (!m_hasValue.empty() && !(m_hasValue[p / 64] & (std::uint64_t{1} << (p % 64))))
        return kNoValue;
    const double value = std::visit([&](const auto& samples) { return static_cast<double>(samples[p]); }, m_samples);
    return std::isnan(value) ? kNoValue : value;
}

double CSampleRing::At(int age) const
{
    if (age < 0 || age >= m_fillCount)
        return kNoValue;
    // The double modulo keeps a negative difference in range. For example, size 5, write position
    // 1 and age 3 give (-2 % 5 + 5) % 5 = 3.
    return atPosition(((m_writePosition - age) % m_size + m_size) % m_size);
}

void CSampleRing::CopyOldestFirst(std::span<double> out) const
{
    // If out is longer than the fill count, only the first count elements are written and the rest
    // are left unchanged.
    const int count = std::min(static_cast<int>(out.size()), m_fillCount);
    int position = ((m_writePosition - (count - 1)) % m_size + m_size) % m_size;
    for (int i = 0; i < count; ++i) {
        out[static_cast<std::size_t>(i)] = atPosition(position);
        position = position + 1 == m_size ? 0 : position + 1;
    }
}

void CSampleRing::widenFor(double value)
{
    const EStorage from = Storage();
    EStorage to = EStorage::Float64;
    // Int16 and UInt16 rings go to Int32 for whole numbers. A value exact in a float moves them to
    // Float32. Anything else, or an Int32 ring, goes to Float64. For example, an Int16 ring moves
    // to Int32 for 40000, to Float32 for 2.5, and to Float64 for 0.1.
    if ((from == EStorage::Int16 || from == EStorage::UInt16) && holdsInteger<std::int32_t>(value))
        to = EStorage::Int32;
    else if ((from == EStorage::Int16 || from == EStorage::UInt16) && static_cast<double>(static_cast<float>(value)) == value)
        to = EStorage::Float32; // every 16-bit integer is exact in a float
    // Samples are read out through atPosition first, so missing positions survive the change of
    // type as kNoValue.
    std::vector<double> old(static_cast<std::size_t>(m_size));
    for (int p = 0; p < m_size; ++p)
        old[static_cast<std::size_t>(p)] = atPosition(p);
    m_samples = makeSamples(to, m_size);
    // Float storage marks missing samples with NaN and drops the bitmap. Int32 keeps the bitmap,
    // and store() rewrites each of its bits.
    if (!isIntegerStorage(to))
        m_hasValue.clear();
    for (int p = 0; p < m_size; ++p) {
        const double v = old[static_cast<std::size_t>(p)];
        store(p, v == kNoValue ? std::numeric_limits<double>::quiet_NaN() : v);
    }
}

std::size_t CSampleRing::Bytes() const
{
    const std::size_t samples = std::visit(
        [](const auto& s) { return s.capacity() * sizeof(typename std::decay_t<decltype(s)>::value_type); }, m_samples);
    return samples + m_hasValue.capacity() * sizeof(std::uint64_t);
}

} // namespace qrn
