#include "ui/controls/Theme.h"
#include "ui/shell/CSimpleDeviceList.h"
#include "ui/shell/CWidgetDeviceCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace qrn::ui;

namespace {

// An entry of the open list as its delegate draws it; `current`: the entry under the mouse or
// the keys.
QImage drawnEntry(QComboBox& combo, int row, bool current)
{
    QAbstractItemView& view = *combo.view();
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.widget = &view;
    option.rect = QRect(0, 0, 200, 26);
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    if (current)
        option.state |= QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    view.itemDelegate()->paint(&p, option, view.model()->index(row, 0));
    return image;
}

// The colour that most pixels have: the entry's background.
QColor background(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// Whether some pixel differs clearly from the background: the entry's text can be read.
bool hasVisibleText(const QImage& image)
{
    const QColor back = background(image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - back.lightness()) > 100)
                return true;
        }
    return false;
}

} // namespace

// In the open list of a drop-down, the highlighted entry stands out in the program's colours and
// its text stays readable, like that of the others.
TEST(DropDown, TheHighlightedEntryStandsOutAndStaysReadable)
{
    QComboBox combo;
    combo.setStyleSheet(theme::styleSheet());
    combo.addItems({QStringLiteral("GC-Nord"), QStringLiteral("GC-Sued"), QStringLiteral("GC-West")});
    combo.resize(200, 30);
    combo.show();
    combo.showPopup();
    const QImage highlighted = drawnEntry(combo, 1, true);
    const QImage other = drawnEntry(combo, 2, false);
    EXPECT_EQ(background(highlighted), theme::accent()) << background(highlighted).name().toStdString();
    EXPECT_TRUE(hasVisibleText(highlighted));
    EXPECT_EQ(background(other), QColor(Qt::white)) << background(other).name().toStdString();
    EXPECT_TRUE(hasVisibleText(other));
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
