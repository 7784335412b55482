/*
 * Turns device variables into protocol rows: the coordinate, name, value and unit texts, the group
 * each row falls under and its chapter title. ProtocolRowFor takes the value text from the model
 * and everything else from the variant the model gives for the device. chapterOf finds the
 * chapter's Head either through the letter coordinate or by climbing the group links, and
 * ChapterNumber maps the letters to an index among the level-1 Heads.
 */
#include "core/reports/ProtocolRows.h"

#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"

namespace qrn {

namespace {

const CDeviceValue* outermostHead(const CDeviceValue& variant)
{
    const CDeviceValue* head = variant.group;
    // A Head chain is at most three levels deep; the bound guards against a cycle.
    for (int i = 0; head && head->group && i < 16; ++i)
        head = head->group;
    return head;
}

// The chapter of a variable. Letter coordinates number the chapters (the level-1 Heads of the
// version in menu order); matrices without letters name the chapter by the first coordinate part.
std::string chapterOf(const CVariableMatrix& matrix, const sMatrixDevice& device, const CDeviceValue& variant)
{
    const auto language = static_cast<std::size_t>(matrix.language());
    std::string label;
    const CDeviceValue* head = nullptr;
    if (!variant.letterCoordinate.empty()) {
        label = variant.letterCoordinate;
        // For "C" wanted is 2, so the third level-1 Head in the version's list is taken; without a
        // version, or with letters that give -1, no Head is found.
        int wanted = ChapterNumber(variant.letterCoordinate);
        if (device.version && wanted >= 0)
            for (const CTreeItem& item : device.version->headGroups)
                if (item.head->coordinate.level() == 1 && wanted-- == 0) {
                    head = item.head;
                    break;
                }
    } else {
        head = outermostHead(variant);
        // Without letters the label is the first part of the numeric coordinate.
        label = std::to_string(variant.coordinate.part[0]);
    }
    if (!head || head->texts[language].empty())
        return "???";
    return label + ": " + head->texts[language];
}

} // namespace

int ChapterNumber(const std::string& letters)
{
    auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (letters.size() == 1 && isCapital(letters[0]))
        return letters[0] - 'A';
    // Two letters count after the 26 single ones: "BC" gives (1 + 1) * 26 + 2 = 54.
    if (letters.size() == 2 && isCapital(letters[0]) && isCapital(letters[1]))
        return (letters[0] - 'A' + 1) * 26 + (letters[1] - 'A');
    return -1;
}

sProtocolRow ProtocolRowFor(const CValueModel& model, const CDevice& device, const CDeviceValue& value)
{
    const CVariableMatrix& matrix = model.Matrix();
    const sMatrixDevice md = device.MatrixDevice();
    sProtocolRow row;
    row.macro = value.macro;
    // The value text comes from the model even when no variant exists.
    row.value = model.ValueAsText(&value, device);
    const CDeviceValue* variant = model.Variant(&value, device);
    if (!variant) {
        // Outside the device's firmware: the row still names the variable.
        row.coordinate = value.coordinate.text();
        row.name = value.texts[static_cast<std::size_t>(matrix.language())];
        row.chapter = "???";
        return row;
    }
    const CMatrixTexts texts(matrix);
    row.coordinate = variant->coordinate.text();
    row.name = texts.text(*variant, md);
    row.unit = model.UnitText(variant, device);
    // Rows without a group keep group -1 and an empty heading.
    if (variant->group) {
        row.group = variant->group->index;
        row.groupHeading = variant->group->coordinate.text() + " " + texts.groupPath(*variant, md);
    }
    row.chapter = chapterOf(matrix, md, *variant);
    return row;
}

std::vector<sProtocolRow> ProtocolRowsFor(const CValueModel& model, const CDevice& device,
                                          const std::vector<const CDeviceValue*>& variables)
{
    std::vector<sProtocolRow> rows;
    rows.reserve(variables.size());
    for (const CDeviceValue* value : variables)
        if (value)
            rows.push_back(ProtocolRowFor(model, device, *value));
    return rows;
}

} // namespace qrn
