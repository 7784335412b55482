/*
 * Supplies the flat row list of custom lists for a view. refill keeps the collection's lists that
 * pass the device and the sFilter. It lays them out as a heading followed by the universal lists,
 * then a blank row, a second heading and the site-specific lists. Heading and blank rows have no
 * list: they are bold, cannot be selected and report true for kHeadingRole. rowOf, rowOfTitle and
 * listAt map between rows and lists, so their answers hold only until the next refill.
 */
#include "ui/lists/CListCustomListsModel.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"

#include <QFont>
#include <algorithm>

namespace qrn::ui {

namespace {

QString text(int number)
{
    return QString::fromStdString(qrn::LoadText(number));
}

// Case is ignored for ASCII letters only, as everywhere in the filters.
bool containsAsciiCaseless(const std::string& haystack, const std::string& needle)
{
    if (needle.empty())
        return true;
    // Only A to Z are lowered, by adding 32; other bytes, such as those of UTF-8 umlauts, must
    // match exactly. Needle "TEMP" is found in "Vorlauftemp".
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); };
    // Written as i + size <= haystack size, so a needle longer than the haystack just skips the
    // loop instead of wrapping the unsigned subtraction.
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && lower(static_cast<unsigned char>(haystack[i + k])) == lower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

} // namespace

CListCustomListsModel::CListCustomListsModel(const qrn::CCustomLists& lists, QObject* parent)
    : QAbstractListModel(parent), m_lists(lists)
{
}

int CListCustomListsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant CListCustomListsModel::data(const QModelIndex& index, int role) const
{
    // Rows out of range give an empty QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const sItem& item = m_items[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return item.text;
    case kHeadingRole:
        return !item.list;
    case kPredefinedRole:
        return item.list && item.list->kind == qrn::kListPredefined;
    case kSeveralRole:
        return item.list && item.list->SeveralDevices();
    case Qt::FontRole:
        if (!item.list) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags CListCustomListsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // Headings can be neither selected nor right-clicked.
    return m_items[static_cast<std::size_t>(index.row())].list ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                               : Qt::ItemIsEnabled;
}

bool CListCustomListsModel::passes(const qrn::CCustomLists& lists, const qrn::sValueList& list, const qrn::CDevice* device,
                                   const sFilter& filter)
{
    const std::string needle = filter.text.toStdString();
    // A list passes when at least one of its entries for this device is a variable not of access
    // kind 'I' and, with a needle, its macro or text contains the needle. A list with only hidden
    // entries fails even under an empty filter.
    for (const qrn::CListEntry& entry : lists.EntriesFor(list, device)) {
        if (!entry.variable)
            continue;
        // The device the entry reads from, for the access kind and the text of its version.
        const qrn::CDevice* from = entry.key == qrn::CListEntry::kParticularDevice ? entry.device : device;
        // A particular-device entry reads its own device; every other entry reads the device
        // passed in, which may be null and then leaves no matrix.
        const qrn::CVariableMatrix* matrix = from ? &from->Model().Matrix() : nullptr;
        const qrn::sMatrixDevice md = from ? from->MatrixDevice() : qrn::sMatrixDevice{};
        // With a matrix, the device's variant of the variable decides the access kind; without
        // one, the variable's own kind is used.
        if (matrix) {
            const qrn::CDeviceValue& variant = matrix->variantForDevice(*entry.variable, md);
            const qrn::sAccessKind* kind = matrix->accessKind(variant, md);
            if (kind && kind->letter == 'I')
                continue;
        } else if (entry.variable->accessKind && entry.variable->accessKind->letter == 'I') {
            continue;
        }
        if (needle.empty())
            return true;
        std::string haystack;
        // The text searched is the macro, the matrix text for the device's version, or the stored
        // text in the filter's language clamped to index 0 to 2.
        if (filter.macros)
            haystack = entry.variable->macro;
        else if (matrix)
            haystack = qrn::CMatrixTexts(*matrix).text(*entry.variable, md);
        else
            haystack = entry.variable->texts[static_cast<std::size_t>(std::clamp(filter.language, 0, 2))];
        if (containsAsciiCaseless(haystack, needle))
            return true;
    }
    return false;
}

void CListCustomListsModel::refill(const qrn::CDevice* device, const sFilter& filter)
{
    std::vector<sItem> universal;
    std::vector<sItem> site;
    for (const qrn::ListPtr& list : m_lists.Lists()) {
        if (!passes(m_lists, *list, device, filter))
            continue;
        // Titles are shown in the filter's language, and SiteSpecific decides the group.
        sItem item{QString::fromStdString(list->DisplayTitle(filter.language)), list};
        (list->SiteSpecific() ? site : universal).push_back(std::move(item));
    }
    // Both groups are built before the reset, so the model changes only inside beginResetModel and
    // endResetModel.
    beginResetModel();
    m_items.clear();
    // A group with no lists gets no heading.
    if (!universal.empty()) {
        m_items.push_back({text(945), nullptr});
        m_items.insert(m_items.end(), universal.begin(), universal.end());
    }
    if (!site.empty()) {
        m_items.push_back({QString(), nullptr});
        m_items.push_back({text(946), nullptr});
        m_items.insert(m_items.end(), site.begin(), site.end());
    }
    endResetModel();
}

int CListCustomListsModel::rowOf(const qrn::ListPtr& list) const
{
    // Null lists and lists that are not currently shown give -1.
    if (!list)
        return -1;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].list == list)
            return static_cast<int>(i);
    return -1;
}

int CListCustomListsModel::rowOfTitle(const std::string& title) const
{
    // The title is looked up in the whole collection; a list that is filtered out still gives -1.
    return rowOf(m_lists.FindByTitle(title));
}

qrn::ListPtr CListCustomListsModel::listAt(int row) const
{
    // Heading rows, blank rows and rows out of range give null.
    return row >= 0 && row < rowCount() ? m_items[static_cast<std::size_t>(row)].list : nullptr;
}

} // namespace qrn::ui
