#pragma once

#include "core/params/CConfigCheck.h"
#include "core/params/CReferenceStore.h"

#include <map>
#include <memory>

namespace qrn {

class CDevice;
class CMessageLists;
class CValueModel;

// The per-device helpers of the parameters for a running program: each device's configuration
// check and its reference store, created when the device's identity is first known and gone with
// the device. All calls come on the thread that steps the device readers (the UI thread); the
// checks run on threads of their own and report through the pop-up message list.
class CDeviceParamHelpers {
public:
    CDeviceParamHelpers(const CValueModel& model, CMessageLists& messages, CConfigCheck::sOptions options);
    ~CDeviceParamHelpers(); // stops every running check
    CDeviceParamHelpers(const CDeviceParamHelpers&) = delete;
    CDeviceParamHelpers& operator=(const CDeviceParamHelpers&) = delete;

    // The device's identity (name, matrix version) was set: the check starts once per device.
    void IdentityKnown(CDevice& device);
    // The known measuring unit number changed (`reset`: the device was exchanged and the
    // reference data start again): the reference file is written.
    void MesswerkNrChanged(CDevice& device, bool reset);
    // The device got a new name: the reference file and the check's configuration path follow.
    void Renamed(CDevice& device);
    // The device leaves: its check is stopped before the device goes.
    void Removing(CDevice& device);

    const CConfigCheck* Check(const CDevice& device) const;
    const CReferenceStore* Reference(const CDevice& device) const;

    // The reference file's rows: the status table's entries the device's version has.
    static std::vector<sReferenceRow> ReferenceRows(const CDevice& device, int language);

private:
    struct sHelpers {
        std::unique_ptr<CReferenceStore> reference;
        std::unique_ptr<CConfigCheck> check;
    };
    sHelpers& helpersOf(CDevice& device);

    const CValueModel& m_model;
    CMessageLists& m_messages;
    CConfigCheck::sOptions m_options;
    std::map<const CDevice*, sHelpers> m_devices;
};

} // namespace qrn
