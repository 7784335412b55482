#pragma once

namespace qrn::ui {

// Images of the dashboard's lamp list: connect off/on, warning off/on, alarm off/on, power
// fault/good.
enum ELampImage : int {
    kConnectOff = 0,
    kConnectOn = 1,
    kWarningOff = 2,
    kWarningOn = 3,
    kAlarmOff = 4,
    kAlarmOn = 5,
    kPowerFault = 6,
    kPowerGood = 7,
};

struct sLampInputs {
    bool masterError = false;
    bool blinkOn = false;        // the odd seconds of a blinking lamp
    double connectStatus = 0;
    double warnStatus = 0;
    double errorStatus = 0;
    double frontkeyStatus = 0;
    double codeWordStatus = 0;
    bool gatewayTimeoutDefined = false; // "ERR_GCPROT_TIMEOUT" is in the error table
    bool gatewayTimeoutActive = false;
};

struct sLamps {
    int power = kPowerGood;
    int connect = kConnectOff;
    int warning = kWarningOff;
    int alarm = kAlarmOff;
    int gateway = kAlarmOn; // lamp 5, gateway form only
    bool calibrationSwitch = false;
    bool codeWord = false;
    bool operator==(const sLamps&) const = default;
};

// The power lamp alone: what a tick shows while the connection is down.
int powerLamp(const sLampInputs& in);
sLamps lampsFor(const sLampInputs& in);

} // namespace qrn::ui
