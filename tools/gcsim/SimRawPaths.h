#pragma once

#include "core/plots/RawPathRecord.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <random>
#include <string>

namespace qrn::sim {

// The acoustic paths of a simulated ultrasonic meter (the gateway variant): eight paths, four
// chords at two crossing angles, in a pipe of 300 mm through which gas flows at a set axial
// velocity. Each record holds the received tone burst of both directions: a 200 kHz carrier
// under a Hann envelope, sampled at 2.5 MHz from the end of the blanking delay, with ADC noise.
// Sound that travels against the flow ("Up") arrives later than sound with it ("Down") by
//   dt = 2 L v cos(angle) / (c^2 - v^2 cos^2(angle)),
// so a positive velocity puts the Up burst dt * 2.5 MHz samples to the right of the Down burst.
// The header values are taken from the generated signal (peaks, amplitude, noise) and from the
// geometry (transit times, dt).
class SimRawPaths {
public:
    static constexpr int kPaths = 8;
    static constexpr double kSampleRate = 2.5e6;   // Hz
    static constexpr double kCarrier = 200e3;      // Hz
    static constexpr double kSoundSpeed = 400.0;   // m/s, natural gas
    static constexpr double kDiameter = 0.3;       // m

    struct sPath {
        double length = 0;      // m
        double angle = 0;       // radians between the path and the pipe axis
        double chord = 0;       // chord offset from the axis, as a fraction of the radius
    };

    explicit SimRawPaths(double velocity = 8.0, std::uint32_t seed = 5830);

    static sPath Geometry(int path);
    // Transit times in seconds, against the flow (Up) and with it (Down).
    double TransitUp(int path) const;
    double TransitDown(int path) const;
    double Velocity() const { return m_velocity; }

    // The 6584-byte record of path 0..7 at `now`; empty for any other path.
    std::string Record(int path, std::time_t now);

private:
    double chordVelocity(int path) const;
    qrn::sRawPathRecord makeRecord(int path, std::time_t now);

    double m_velocity;
    std::mutex m_lock;
    std::mt19937 m_random;
};

} // namespace qrn::sim
