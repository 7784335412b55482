#pragma once

#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimRawPaths.h"

#include <memory>
#include <string>

struct MHD_Daemon;

namespace qrn::sim {

// The web server of one simulated device (libmicrohttpd, its own threads):
//   /protected/getevtlog?typ=bin, /protected/getparlog?typ=bin  the archives, behind basic
//       authentication as user "gcuser" with the device's archive password;
//   /errorlog  a small page listing what is wrong right now;
//   /getchromdates, /getchromdir, /getchromfiles?date=20YYMMDD  the chromatogram listings, and
//       /chrom/<folder>\<file> one chromatogram file (see SimChromatograms);
//   /rawpaths, /rawpath?path=N  (a gateway only) the path count and one path's raw record, the
//       ultrasonic meter's raw data (SimRawPaths);
//   /usrmbl.csv  the user Modbus list: GET the file last uploaded (empty before), PUT a new one
//       (400 with the reason when the device refuses it, see SimUserModbus);
//   404 for anything else. A leading "//" (as the program's URLs have it) counts as "/".
class SimHttpServer {
public:
    static constexpr const char* kArchiveUser = "gcuser";

    SimHttpServer(std::shared_ptr<SimDevice> device, std::string host);
    ~SimHttpServer();
    SimHttpServer(const SimHttpServer&) = delete;
    SimHttpServer& operator=(const SimHttpServer&) = delete;

    // Listens on host:port (0: any free port). Returns an empty text on success, else why not.
    std::string start(int port);
    void stop();
    int port() const { return m_port; }
    const std::string& host() const { return m_host; }

    struct Impl;

private:
    std::shared_ptr<SimDevice> m_device;
    std::string m_host;
    int m_port = 0;
    MHD_Daemon* m_daemon = nullptr;
    SimRawPaths m_rawPaths;
};

// The page "errorlog" serves: the device's name and one line per active error or warning.
std::string ErrorLogPage(const std::string& deviceName, const std::vector<std::string>& active);

} // namespace qrn::sim
