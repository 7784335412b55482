/*
 * Turns status values into the lamp images and indicator flags of the dashboard. lampsFor derives
 * every lamp from one sLampInputs; the warning and alarm lamps share threeWay's rule, and
 * powerLamp is also usable alone. Lamps that blink alternate with blinkOn, so calling these once a
 * second with a toggled flag makes them flash.
 */
#include "ui/overview/DashboardLamps.h"

namespace qrn::ui {

int powerLamp(const sLampInputs& in)
{
    // A master error keeps the lamp at fault and overrides the blinking.
    if (in.masterError)
        return kPowerFault;
    // An open calibration switch or a released code word lets the power lamp blink.
    if (in.frontkeyStatus != 0 || in.codeWordStatus != 0)
        return in.blinkOn ? kPowerGood : kPowerFault;
    return kPowerGood;
}

namespace {
int threeWay(double status, bool blinkOn, int off, int on)
{
    // Status 1 blinks, status 2 is steady on, and any other value, 0 included, is off.
    if (status == 1)
        return blinkOn ? on : off;
    if (status == 2)
        return on;
    return off;
}
} // namespace

sLamps lampsFor(const sLampInputs& in)
{
    sLamps lamps;
    lamps.power = powerLamp(in);
    lamps.connect = in.connectStatus != 0 ? kConnectOn : kConnectOff;
    lamps.warning = threeWay(in.warnStatus, in.blinkOn, kWarningOff, kWarningOn);
    lamps.alarm = threeWay(in.errorStatus, in.blinkOn, kAlarmOff, kAlarmOn);
    lamps.calibrationSwitch = in.frontkeyStatus != 0;
    lamps.codeWord = in.codeWordStatus != 0;
    // Good only when the timeout error is defined and not active; in every other case the lamp
    // shows alarm.
    lamps.gateway = in.gatewayTimeoutDefined && !in.gatewayTimeoutActive ? kPowerGood : kAlarmOn;
    return lamps;
}

} // namespace qrn::ui
