/*
 * Tests the sample ring, which picks a compact storage for a value type, widens itself when a
 * pushed sample does not fit, and answers reads by age with 0 as the newest sample, and the device
 * status table that gives numeric entries such rings. StorageFor chooses the storage, the
 * constructor fixes the capacity, Push appends, and At or CopyOldestFirst read back. A status
 * table only has rings after SelectMatrixVersion and then SetUp. A later set-up frees the rings of
 * entries that the new version lacks and keeps the rest.
 */
#include "DeviceTestSupport.h"

#include "core/device/CSampleRing.h"

#include <cmath>
#include <limits>

namespace qrn::test {
namespace {

using EStorage = CSampleRing::EStorage;

// Integer-like types get 16- or 32-bit integer storage by signedness and width. Float and Double
// both map to Float32, so four bytes per sample are expected for Double too.
TEST(SampleRing, EachValueTypeGetsTheNarrowestExactStorage)
{
    const struct {
        EValueType type;
        bool isUnsigned;
        EStorage storage;
        std::size_t bytesPerSample;
    } cases[] = {
        {EValueType::Integer, false, EStorage::Int16, 2},  {EValueType::Integer, true, EStorage::UInt16, 2},
        {EValueType::Menue, false, EStorage::UInt16, 2},   {EValueType::Long, false, EStorage::Int32, 4},
        {EValueType::Unixtime, false, EStorage::Int32, 4}, {EValueType::Float, false, EStorage::Float32, 4},
        {EValueType::Double, false, EStorage::Float32, 4},
    };
    for (const auto& c : cases) {
        const EStorage storage = CSampleRing::StorageFor(c.type, c.isUnsigned);
        EXPECT_EQ(storage, c.storage) << valueTypeName(static_cast<int>(c.type));
        const CSampleRing ring(storage, 14400);
        // Integer rings carry one "no value" bit per sample on top.
        const std::size_t flags = storage == EStorage::Float32 ? 0 : 14400 / 8;
        // Worked example: Int16 over 14400 samples is 14400 * 2 + 14400 / 8 = 28800 + 1800 = 30600
        // bytes, while Float32 is 57600 bytes with no flag bits.
        EXPECT_EQ(ring.Bytes(), 14400 * c.bytesPerSample + flags) << valueTypeName(static_cast<int>(c.type));
    }
}

// Every value at the edges of a storage comes back exactly, and so does "no value" next to it.
TEST(SampleRing, ValuesAtTheEdgesOfEachStorageComeBackExactly)
{
    const struct {
        EStorage storage;
        std::vector<double> values;
    } cases[] = {
        {EStorage::Int16, {-32768, -1, 0, 1, 32767}},
        {EStorage::UInt16, {0, 1, 0x8000, 0xFFFF}},
        {EStorage::Int32, {-2147483648.0, -1, 0, 4711, 2147483647.0}},
        {EStorage::Float32, {0, -0.5, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                             static_cast<double>(123.456f), static_cast<double>(-1e-7f)}},
    };
    // Each value is followed by a no-value push. The largest case takes 12 pushes, which fit in 16
    // slots without wrapping.
    for (const auto& c : cases) {
        CSampleRing ring(c.storage, 16);
        for (double v : c.values) {
            ring.Push(v);
            ring.Push(CSampleRing::kNoValue);
        }
        ASSERT_EQ(ring.Storage(), c.storage) << "no value fits without widening";
        const int n = static_cast<int>(c.values.size());
        for (int i = 0; i < n; ++i) {
            // Value i is pushed at position 2i and its no-value at 2i + 1, and the last push has
            // age 0. So value i has age 2(n-1-i)+1; with n = 5 and i = 0 it is age 9, and its
            // no-value is age 8.
            const int age = 2 * (n - 1 - i);
            EXPECT_EQ(ring.At(age + 1), c.values[static_cast<std::size_t>(i)]) << "age " << age + 1;
            EXPECT_EQ(ring.At(age), CSampleRing::kNoValue) << "age " << age;
        }
    }
}

// Widening goes to the narrowest storage that holds both the new sample and the history exactly.
// Negatives leave UInt16, values above 32767 leave Int16, and fractions go to Float32 only where
// the fraction and the older integers are exact there, otherwise to Float64.
TEST(SampleRing, ASampleTheStorageCannotHoldWidensTheRingAndKeepsTheHistory)
{
    const struct {
        EStorage from;
        double value;
        EStorage to;
    } cases[] = {
        {EStorage::Int16, 40000, EStorage::Int32},      {EStorage::UInt16, -1, EStorage::Int32},
        {EStorage::Int16, 0.5, EStorage::Float32},      {EStorage::UInt16, 0.1, EStorage::Float64},
        {EStorage::Int32, 0.5, EStorage::Float64},      {EStorage::Int32, 3e9, EStorage::Float64},
        {EStorage::Float32, 0.1, EStorage::Float32},    // measured values are rounded by design
    };
    for (const auto& c : cases) {
        CSampleRing ring(c.from, 4);
        // A plain value and a no-value are pushed before the widening sample, so the checks below
        // show that both survive the conversion of the storage.
        ring.Push(7);
        ring.Push(CSampleRing::kNoValue);
        ring.Push(c.value);
        EXPECT_EQ(ring.Storage(), c.to) << c.value;
        EXPECT_EQ(ring.At(2), 7);
        EXPECT_EQ(ring.At(1), CSampleRing::kNoValue);
        // When the ring stays or becomes Float32, the newest sample reads back rounded through
        // float. For example, 0.1 comes back as the float nearest to it.
        EXPECT_EQ(ring.At(0), c.to == EStorage::Float32 ? static_cast<double>(static_cast<float>(c.value)) : c.value);
        EXPECT_EQ(ring.FillCount(), 3);
    }
}

TEST(SampleRing, WrapsAtItsSizeAndCopiesTheNewestOldestFirst)
{
    CSampleRing ring(EStorage::UInt16, 5);
    // Before any push the write position is size - 1, so after seven pushes it is (4 + 7) mod 5 =
    // 1.
    EXPECT_EQ(ring.WritePosition(), 4);
    EXPECT_EQ(ring.At(0), CSampleRing::kNoValue) << "nothing taken yet";
    for (int v = 1; v <= 7; ++v)
        ring.Push(v);
    EXPECT_EQ(ring.FillCount(), 5);
    EXPECT_EQ(ring.WritePosition(), 1);
    EXPECT_EQ(ring.At(0), 7);
    // Only the last five of the values 1 to 7 are kept, so age 4 is 3. Ages past the fill count or
    // below zero give no value.
    EXPECT_EQ(ring.At(4), 3);
    EXPECT_EQ(ring.At(5), CSampleRing::kNoValue);
    EXPECT_EQ(ring.At(-1), CSampleRing::kNoValue);
    // CopyOldestFirst fills the whole output vector with the newest out.size() samples in time
    // order, so a two-element vector gets {6, 7}.
    std::vector<double> out(5);
    ring.CopyOldestFirst(out);
    EXPECT_EQ(out, (std::vector<double>{3, 4, 5, 6, 7}));
    out.resize(2);
    ring.CopyOldestFirst(out);
    EXPECT_EQ(out, (std::vector<double>{6, 7}));
}

// Members are built in declaration order, so the message lists, events and model all exist before
// the device is constructed with references to them.
struct OfflineDevice {
    explicit OfflineDevice(CVariableMatrix& matrix) : model(matrix), device("GC1", 0, 0, model, messages, events) {}
    CMessageLists messages;
    RecordingEvents events;
    CValueModel model;
    CDevice device;
};

// Rings only for the numeric entries of the device's version: the oldest shipped version lacks
// about a third of the entries, and a set-up after the device changed to it frees their rings.
TEST(DeviceStatusTable, RingsOnlyForTheNumericEntriesOfTheDevicesVersion)
{
    OfflineDevice offline(shippedMatrix());
    CDeviceStatusTable& table = offline.device.Reader().Table();
    // Version 310 is the newest version here and gives 154 numeric entries with rings.
    ASSERT_TRUE(offline.device.SelectMatrixVersion(310));
    table.SetUp();
    const std::size_t newest = table.HistoryBytes();
    int rings = 0;
    for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i)
        rings += table.Slot(i).hasHistory;
    EXPECT_EQ(rings, 154);
    // The four-hour history of a device of the newest version, as the overview needs it.
    EXPECT_LE(newest, 8u * 1000 * 1000);
    const CSampleRing* status = table.Slot(CDeviceStatusTable::kStatusEntry).history.get();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Storage(), EStorage::UInt16);
    // Slot 148 holds a floating-point entry, so its ring uses Float32. The gas analyzer number is
    // a long, so its ring uses Int32.
    EXPECT_EQ(table.Slot(148).history->Storage(), EStorage::Float32) << "ColumnTemp_0";
    EXPECT_EQ(table.Slot(CDeviceStatusTable::kGasAnalyzerNoEntry).history->Storage(), EStorage::Int32);

    // Switching to version 12 and setting up again must drop the rings of entries that this
    // version lacks.
    ASSERT_TRUE(offline.device.SelectMatrixVersion(12));
    table.SetUp();
    EXPECT_LT(table.HistoryBytes(), newest);
    for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i) {
        const sStatusSlot& slot = table.Slot(i);
        // An entry has a ring exactly when the version has a descriptor for it and that descriptor
        // is not text.
        const bool numeric = slot.descriptor && slot.descriptor->type != EValueType::Text;
        EXPECT_EQ(slot.hasHistory, numeric) << slot.macro;
        EXPECT_EQ(slot.history != nullptr, numeric) << slot.macro;
    }
    // The status entry exists in both versions, and the same ring object survives the second
    // set-up instead of being reallocated.
    EXPECT_EQ(table.Slot(CDeviceStatusTable::kStatusEntry).history.get(), status) << "kept across set-ups";
}

} // namespace
} // namespace qrn::test
