#include "ui/controls/Theme.h"
#include "ui/shell/CSimpleDeviceList.h"
#include "ui/shell/CWidgetDeviceCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace qrn::ui;

namespace {

// The colour that dominates a row of the open list: its background.
QColor backgroundOfRow(QAbstractItemView& view, int row)
{
    const QRect r = view.visualRect(view.model()->index(row, 0));
    const QImage image = view.viewport()->grab(r).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first);
}

} // namespace

// In the open list of a drop-down, the highlighted entry stands out from the others in the
// program's colours, whatever the platform style does.
TEST(DropDown, TheHighlightedEntryStandsOut)
{
    QComboBox combo;
    combo.setStyleSheet(theme::styleSheet());
    combo.addItems({QStringLiteral("GC-Nord"), QStringLiteral("GC-Sued"), QStringLiteral("GC-West")});
    combo.show();
    combo.showPopup();
    QAbstractItemView& view = *combo.view();
    view.setCurrentIndex(view.model()->index(1, 0));
    QApplication::processEvents();
    const QColor highlighted = backgroundOfRow(view, 1);
    const QColor other = backgroundOfRow(view, 2);
    EXPECT_EQ(highlighted, theme::accent()) << highlighted.name().toStdString();
    EXPECT_EQ(other, QColor(Qt::white)) << other.name().toStdString();
    combo.hidePopup();
}

// The device chooser at its own size shows the whole combo, arrow included.
TEST(DropDown, TheDeviceChooserIsNotCut)
{
    CSimpleDeviceList devices;
    devices.add(QStringLiteral("GC-Nord"));
    devices.add(QStringLiteral("Gateway Hafen Nordseite"));
    CWidgetDeviceCombo chooser(devices);
    chooser.setStyleSheet(theme::styleSheet());
    chooser.rebuild(false, devices.deviceAt(0));
    chooser.resize(chooser.sizeHint());
    chooser.show();
    QApplication::processEvents();
    const auto* combo = chooser.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_LE(combo->geometry().right(), chooser.rect().right()) << chooser.width() << " " << combo->width();
}
