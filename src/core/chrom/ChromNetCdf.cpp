/*
 * Exports one channel of a loaded chromatogram as a netCDF classic-model file. The file holds
 * AIA-style global attributes, the trace as ordinate values, and that channel's peak table with
 * areas from ChromPeakAreas. It is written to path plus ".part": dimensions and variables are
 * defined first, and the data is put after nc_enddef. Only when every call succeeded is the file
 * renamed over path; otherwise the partial file is removed. Built without QRN_HAVE_NETCDF, the two
 * functions only report that netCDF is missing.
 */
#include "core/chrom/ChromNetCdf.h"

#include "core/chrom/ChromExport.h"

#include <cstdio>
#include <ctime>
#include <vector>

#ifdef QRN_HAVE_NETCDF
#include <netcdf.h>
#include <unistd.h>
#endif

namespace qrn {

#ifndef QRN_HAVE_NETCDF

bool ChromNetCdfAvailable()
{
    return false;
}

std::string ExportChromNetCdf(const std::string&, const CChrom&, int)
{
    return "netCDF: not built in";
}

#else

bool ChromNetCdfAvailable()
{
    return true;
}

namespace {

// One open netCDF file, closed on every path.
class NcFile {
public:
    // Creating with NC_CLOBBER replaces an existing file of that name. The status is kept so the
    // caller can check it before using id.
    explicit NcFile(const std::string& path) { m_status = nc_create(path.c_str(), NC_CLOBBER | NC_CLASSIC_MODEL, &m_id); }
    ~NcFile()
    {
        // After close() both members are -1, so the destructor does not close a second time.
        if (m_status == NC_NOERR || m_id >= 0)
            nc_close(m_id);
    }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;
    int id() const { return m_id; }
    int status() const { return m_status; }
    int close()
    {
        const int status = nc_close(m_id);
        m_id = -1;
        m_status = -1;
        return status;
    }

private:
    int m_id = -1;
    int m_status = NC_NOERR;
};

std::string timeStamp(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // localtime_r is the POSIX reentrant form. The stamp is YYYYMMDDhhmmss followed by the UTC
    // offset, such as +0100.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S%z", &local);
    return text;
}

} // namespace

std::string ExportChromNetCdf(const std::string& path, const CChrom& chrom, int channel)
{
    if (channel < 0 || channel > 2 || chrom.loadState != CChrom::kLoaded)
        return "netCDF: no such channel";
    const sChromChannel& c = chrom.channels[static_cast<std::size_t>(channel)];
    if (c.points == 0)
        return "netCDF: the channel has no points";
    const std::string part = path + ".part";
    std::vector<sPeakArea> peaks;
    // Areas are computed for every channel and only this channel's rows are kept. The rows point
    // into chrom, which outlives the export.
    for (const sPeakArea& row : ChromPeakAreas(chrom))
        if (row.channel == channel)
            peaks.push_back(row);

    int status = NC_NOERR;
    // Keeps the first error: later calls still run but cannot overwrite it, and the return value
    // tells whether all went well so far.
    auto check = [&](int s) {
        if (status == NC_NOERR)
            status = s;
        return status == NC_NOERR;
    };
    {
        NcFile file(part);
        if (file.status() != NC_NOERR)
            return "netCDF: " + std::string(nc_strerror(file.status()));
        const int nc = file.id();
        auto text = [&](const char* name, const std::string& value) {
            check(nc_put_att_text(nc, NC_GLOBAL, name, value.size(), value.data()));
        };
        // The global attributes of the template's administrative, sample and detection classes.
        text("dataset_completeness", "C1+C2");
        text("aia_template_revision", "1.0");
        text("netcdf_revision", nc_inq_libvers());
        text("languages", "English");
        text("dataset_origin", "QRNViewGC");
        text("dataset_date_time_stamp", timeStamp(std::time(nullptr)));
        text("injection_date_time_stamp", timeStamp(chrom.time));
        text("experiment_title", chrom.baseName);
        text("sample_name", chrom.streamName ? chrom.streamName : "");
        text("sample_type", chrom.error ? "error analysis" : "analysis");
        text("detector_name", "Channel " + std::to_string(channel + 1));
        text("detector_unit", "counts");
        text("retention_unit", "Seconds");
        text("raw_data_table_name", chrom.baseName + ".dat");

        int pointDim = -1, peakDim = -1, nameDim = -1;
        check(nc_def_dim(nc, "point_number", static_cast<std::size_t>(c.points), &pointDim));
        // With no peaks the dimension is the unlimited one, so the peak variables end up with no
        // records.
        check(nc_def_dim(nc, "peak_number", peaks.empty() ? NC_UNLIMITED : peaks.size(), &peakDim));
        check(nc_def_dim(nc, "_64_byte_string", 64, &nameDim));
        auto scalar = [&](const char* name) {
            int id = -1;
            check(nc_def_var(nc, name, NC_FLOAT, 0, nullptr, &id));
            return id;
        };
        const int interval = scalar("actual_sampling_interval");
        const int delay = scalar("actual_delay_time");
        const int runLength = scalar("actual_run_time_length");
        const int maximum = scalar("detector_maximum_value");
        const int minimum = scalar("detector_minimum_value");
        int ordinate = -1;
        check(nc_def_var(nc, "ordinate_values", NC_FLOAT, 1, &pointDim, &ordinate));
        const char* peakVariables[] = {"peak_retention_time", "peak_start_time", "peak_end_time", "peak_area",
                                       "peak_area_percent"};
        int peakIds[5] = {};
        for (int v = 0; v < 5; ++v)
            check(nc_def_var(nc, peakVariables[v], NC_FLOAT, 1, &peakDim, &peakIds[v]));
        const int nameDims[2] = {peakDim, nameDim};
        int names = -1;
        check(nc_def_var(nc, "peak_name", NC_CHAR, 2, nameDims, &names));
        // netCDF allows writing values only after leaving define mode, so every dimension and
        // variable is declared above this call.
        check(nc_enddef(nc));

        auto put = [&](int id, double value) {
            const float f = static_cast<float>(value);
            check(nc_put_var_float(nc, id, &f));
        };
        // Seconds between samples: 10 Hz gives 0.1.
        put(interval, 1.0 / c.frequency);
        put(delay, 0.0);
        put(runLength, c.duration);
        put(maximum, c.maximum);
        put(minimum, c.minimum);
        std::vector<float> values(static_cast<std::size_t>(c.points));
        for (int i = 0; i < c.points; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<float>(c.sample(i));
        check(nc_put_var_float(nc, ordinate, values.data()));
        for (std::size_t p = 0; p < peaks.size(); ++p) {
            const std::size_t at[2] = {p, 0};
            const float row[5] = {peaks[p].peak->retention, peaks[p].peak->start, peaks[p].peak->stop,
                                  static_cast<float>(peaks[p].area), static_cast<float>(peaks[p].percent)};
            for (int v = 0; v < 5; ++v)
                check(nc_put_var1_float(nc, peakIds[v], at, &row[v]));
            // Each name fills exactly one 64-byte row of the character matrix, cut or NUL-padded
            // to that width.
            std::string name = peaks[p].peak->name.substr(0, 64);
            name.resize(64, '\0');
            const std::size_t count[2] = {1, 64};
            check(nc_put_vara_text(nc, names, at, count, name.data()));
        }
        // Closing inside check makes a failed close count as an error. The block ends here so the
        // file is closed before the rename or unlink below.
        check(file.close());
    }
    if (status != NC_NOERR) {
        ::unlink(part.c_str());
        return "netCDF: " + std::string(nc_strerror(status));
    }
    // Renaming only after success keeps an existing file at path intact when the export fails.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        ::unlink(part.c_str());
        return "netCDF: cannot write " + path;
    }
    return {};
}

#endif

} // namespace qrn
