#pragma once

// mbpoll as an independent Modbus TCP client: run as a process, its output read back into the
// register values it printed.

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>

namespace qrn::test {

struct sMbpollRead {
    std::string command;
    std::string output;             // what mbpoll printed
    std::map<int, std::string> values; // register -> printed value
    int exitCode = -1;
};

// Reads `count` values of `type` ("4", "4:hex", "4:int", "4:float") from the holding registers
// at `start` (zero-based) of unit 1 at 127.0.0.1:`port`, once, with 32-bit values high word first.
inline sMbpollRead MbpollRead(int port, int start, int count, const std::string& type)
{
    sMbpollRead read;
    read.command = "mbpoll -m tcp -a 1 -p " + std::to_string(port) + " -0 -1 -B -o 2 -t " + type + " -r " +
                   std::to_string(start) + " -c " + std::to_string(count) + " 127.0.0.1";
    FILE* pipe = ::popen((read.command + " 2>&1").c_str(), "r");
    if (!pipe)
        return read;
    std::array<char, 512> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        read.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    read.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    static const std::regex line(R"(\[(\d+)\]:\s+(\S+))");
    for (auto it = std::sregex_iterator(read.output.begin(), read.output.end(), line); it != std::sregex_iterator(); ++it)
        read.values[std::stoi((*it)[1].str())] = (*it)[2].str();
    return read;
}

} // namespace qrn::test
