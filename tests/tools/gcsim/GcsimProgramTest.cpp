/*
 * Runs the staged gcsim binary as a child process and checks it only from outside: what it prints
 * on standard output, what its TCP and RTU endpoints answer, and its exit status. GcsimProcess
 * spawns the binary with standard output on a pipe. readUntil gathers that output into one growing
 * text, and stop or wait reaps the child and turns its status into a number. The destructor kills
 * and reaps any child still tracked, so a failed assertion leaves no process behind. wait sets the
 * pid to -1, so calling stop and then destroying the object sends no second kill.
 */
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace qrn::sim::test {
namespace {

const std::string kProgram = std::string(QRN_BINARY_DIR) + "/stage/bin/gcsim";

// The real gcsim process with its standard output on a pipe; killed if a test leaves it.
class GcsimProcess {
public:
    explicit GcsimProcess(std::vector<std::string> args)
    {
        int pipeFds[2];
        // O_CLOEXEC closes both original pipe ends in the child at exec. Only the dup2 copy on
        // STDOUT_FILENO survives, so the child cannot keep the read end open itself.
        EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        // argv[0] is the program path, the same string that is spawned.
        args.insert(args.begin(), kProgram);
        std::vector<char*> argv;
        // The char pointers point into args, which lives until posix_spawn has returned.
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        // With the parent's write end closed just above, the child is the only writer, so read
        // returns 0 once it exits.
        m_out = pipeFds[0];
    }
    ~GcsimProcess()
    {
        // A pid of -1 means wait already reaped the child, so it is not killed twice.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }

    // Output up to and including the first line that contains `marker` (or all until it ends).
    std::string readUntil(const std::string& marker)
    {
        // The text is kept across calls and returned whole. If the marker is already in earlier
        // output, the call returns at once without reading.
        while (m_text.find(marker) == std::string::npos) {
            pollfd p{m_out, POLLIN, 0};
            // Waits at most 10 s for each chunk. A timeout or poll error ends the loop with what
            // was gathered, so a missing marker fails an assertion instead of hanging the test.
            if (::poll(&p, 1, 10000) <= 0)
                break;
            char buffer[512];
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            // 0 means the child closed its standard output; -1 is a read error; both end the loop.
            if (n <= 0)
                break;
            m_text.append(buffer, static_cast<std::size_t>(n));
        }
        return m_text;
    }

    int stop(int signal)
    {
        ::kill(m_pid, signal);
        return wait();
    }
    int wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        // For example, exit(2) gives 2, and death by SIGKILL (9) gives 137, so a signal-handling
        // exit can be told apart from a kill.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

// atoi stops at the first non-digit, so "…:5020, matrix" yields 5020. A missing prefix yields 0,
// which the callers' ASSERT_GT rejects.
int portAfter(const std::string& text, const std::string& prefix)
{
    const std::size_t at = text.find(prefix);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + prefix.size());
}

TEST(GcsimProgram, ServesSeveralDevicesAndStopsCleanlyOnSigterm)
{
    TempDir matrix;
    writeTestMatrix(matrix.path());
    // Port 0 lets the system choose free ports; the real ones are read back from the output.
    GcsimProcess gcsim({"--matrix", matrix.path(), "--listen", "127.0.0.1:0,name=Nord,mwnr=11",
                        "--listen", "127.0.0.1:0,name=Sued,variant=gateway,version=12", "--rtu", "pty"});
    // Ports are parsed from the text up to the first line containing "running".
    const std::string out = gcsim.readUntil("running");
    const int nord = portAfter(out, "Nord: Modbus TCP 127.0.0.1:");
    const int sued = portAfter(out, "Sued: Modbus TCP 127.0.0.1:");
    ASSERT_GT(nord, 0) << out;
    ASSERT_GT(sued, 0) << out;
    EXPECT_NE(out.find("Sued: Modbus TCP 127.0.0.1:" + std::to_string(sued) + ", matrix version 12, gateway"),
              std::string::npos) << out;
    EXPECT_NE(out.find("GC3: Modbus RTU /dev/pts/"), std::string::npos) << out;

    std::uint16_t registers[2] = {};
    auto first = connectTcp(nord);
    // Reads registers 202 and 203; the second must hold the mwnr value 11 given to Nord.
    ASSERT_EQ(modbus_read_registers(first.get(), 202, 2, registers), 2);
    EXPECT_EQ(registers[1], 11);
    auto second = connectTcp(sued);
    // Registers 200 and 201 must show version 12 and the gateway variant as 1.
    ASSERT_EQ(modbus_read_registers(second.get(), 200, 2, registers), 2);
    EXPECT_EQ(registers[0], 12);
    EXPECT_EQ(registers[1], 1) << "GCVariante";

    // 0 means gcsim exited by itself on SIGTERM; dying from the signal would give 143.
    EXPECT_EQ(gcsim.stop(SIGTERM), 0);
    // The child has exited, so this read returns the stored text plus whatever was left in the
    // pipe.
    EXPECT_NE(gcsim.readUntil("stopped").find("gcsim: stopped (SIGTERM)"), std::string::npos);
}

TEST(GcsimProgram, SigintStopsToo)
{
    TempDir matrix;
    writeTestMatrix(matrix.path());
    GcsimProcess gcsim({"--matrix", matrix.path(), "--listen", "127.0.0.1:0"});
    ASSERT_NE(gcsim.readUntil("running").find("running"), std::string::npos);
    EXPECT_EQ(gcsim.stop(SIGINT), 0);
}

struct ExitCase {
    std::vector<std::string> args;
    int exitCode;
    const char* output;
};

// Each case adds its args after --matrix and gives the exit code and an output part. An empty part
// matches any output, because find("") returns 0.
const ExitCase kExits[] = {
    {{"--help"}, 0, "Usage: gcsim"},
    {{"--list-versions"}, 0, "12\n310\n"},
    {{"--listen", "127.0.0.1:0,version=99"}, 1, ""},
    {{"--listen", "nonsense"}, 2, ""},
};

class GcsimExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(GcsimExits, WithTheRightCode)
{
    TempDir matrix;
    writeTestMatrix(matrix.path());
    std::vector<std::string> args{"--matrix", matrix.path()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    GcsimProcess gcsim(args);
    // The marker is not expected in the output, so the loop runs until end of file or 10 s of
    // silence.
    const std::string out = gcsim.readUntil("\x01"); // everything until the program ends
    EXPECT_EQ(gcsim.wait(), GetParam().exitCode);
    EXPECT_NE(out.find(GetParam().output), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, GcsimExits, ::testing::ValuesIn(kExits));

} // namespace
} // namespace qrn::sim::test
