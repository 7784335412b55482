#pragma once

#include "core/params/CParameterFile.h"
#include "core/reports/LayoutRenderer.h"

#include <string>

namespace qrn {

class CDevice;
class CParReader;
class CValueModel;

// The outputs of a parameter read-out.
enum class EProtocolFormat { Html = 0, Pdf = 1, ParameterFile = 2 };

// The format a protocol file name asks for: ".csv" the parameter file, ".pdf" the PDF protocol,
// anything else HTML (letter case does not matter).
EProtocolFormat ProtocolFormatForPath(const std::string& path);

struct sProtocolSettings {
    sParFileLayout fileLayout; // separator, decimal character, matrix version, time
    std::string logoPath;      // see ProtocolLogoPath; empty: no logo
};

// Writes the protocol of a finished read-out (the read set still subscribed). Every format is
// written as a whole and renamed over an older file at the end. Returns an empty text on
// success, else the message for the user.
std::string WriteProtocol(EProtocolFormat format, const std::string& path, const CParReader& reader,
                          const CValueModel& model, const CDevice& device, const sProtocolSettings& settings);

// What a layout is rendered with for the device: its variables by macro (a macro of another
// firmware shows "(version)", an unknown one is missing), the ask answers, the layout's folder.
sLayoutData LayoutDataFor(const CValueModel& model, const CDevice& device, std::vector<CAskField> askFields,
                          const std::string& layoutPath);

} // namespace qrn
