#pragma once

namespace qrn {

// Warning and alarm limits of the ultrasonic diagnosis, kept per device and written back
// unchanged. Nothing in the program evaluates them; they only have to survive a load and a save.
struct sDiagnosisLimits {
    double performance_min_warning = 85.0;
    double performance_min_alarm = 33.0;
    double abw_sos_warning = 2.0;
    double abw_sos_alarm = 5.0;
    double abw_agc_warning_db = 10.0;
    double abw_agc_alarm_db = 20.0;
    double snr_min_warning = 20.0;
    double snr_min_alarm = 15.0;
    double swirl_max_warning = 10.0;
    double swirl_max_alarm = 15.0;
    double turbulence_max_warning = 10.0;
    double turbulence_max_alarm = 20.0;
    double abw_profile_factor_max_warning = 0.2;
    double abw_profile_factor_max_alarm = 0.3;
    double profile_factor_target = 1.11;
    double abw_symmetry_max_warning = 0.2;
    double abw_symmetry_max_alarm = 0.3;
    double symmetry_target = 1.0;

    bool operator==(const sDiagnosisLimits&) const = default;
};

} // namespace qrn
