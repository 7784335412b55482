/*
 * Chooses and writes the protocol of a read-out, and builds the data a report layout is rendered
 * with. WriteProtocol branches on the format: the parameter file is written straight from the
 * reader, while HTML and PDF first check the target, then turn the reader's variables into
 * protocol rows and hand them to their writer. LayoutDataFor binds a variable lookup to the model
 * and the device.
 */
#include "core/reports/ProtocolOutput.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/params/CParReader.h"
#include "core/params/DeviceFiles.h"
#include "core/reports/HtmlProtocol.h"
#include "core/reports/PdfProtocol.h"
#include "core/reports/ReportFiles.h"

#include <cctype>

namespace qrn {

EProtocolFormat ProtocolFormatForPath(const std::string& path)
{
    // Only the file name is searched, so a dot in a folder name does not count: "a.b/REPORT.PDF"
    // gives PDF, "a.b/report" gives HTML.
    const std::string name = NameOfPath(path);
    const auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "csv")
        return EProtocolFormat::ParameterFile;
    if (extension == "pdf")
        return EProtocolFormat::Pdf;
    return EProtocolFormat::Html;
}

std::string WriteProtocol(EProtocolFormat format, const std::string& path, const CParReader& reader,
                          const CValueModel& model, const CDevice& device, const sProtocolSettings& settings)
{
    if (format == EProtocolFormat::ParameterFile)
        return WriteParameterFile(reader, path, settings.fileLayout, false);
    if (const std::string why = CheckReportWritable(path); !why.empty())
        return FillText(LoadText(28), {path}) + "\n" + why;
    const std::vector<sProtocolRow> rows = ProtocolRowsFor(model, device, reader.Variables());
    if (format == EProtocolFormat::Html)
        return WriteHtmlProtocol(path, rows, ProtocolTitles(), settings.logoPath);
    sPdfProtocolOptions options = PdfProtocolOptions(settings.logoPath);
    // A non-zero creation time in the file layout replaces the current time.
    if (settings.fileLayout.created)
        options.created = settings.fileLayout.created;
    return WritePdfProtocol(path, rows, options);
}

sLayoutData LayoutDataFor(const CValueModel& model, const CDevice& device, std::vector<CAskField> askFields,
                          const std::string& layoutPath)
{
    sLayoutData data;
    // The lambda keeps references to model and device, so both must outlive the returned data. It
    // looks the macro up for the device's matrix device first, then with no device.
    data.find = [&model, &device](const std::string& macro) -> std::optional<sProtocolRow> {
        const sMatrixDevice md = device.MatrixDevice();
        const CDeviceValue* value = model.Matrix().find(&md, macro);
        if (!value)
            value = model.Matrix().find(nullptr, macro);
        if (!value)
            return std::nullopt;
        return ProtocolRowFor(model, device, *value);
    };
    data.askFields = std::move(askFields);
    data.layoutFolder = FolderOfPath(layoutPath);
    data.now = std::time(nullptr);
    return data;
}

} // namespace qrn
