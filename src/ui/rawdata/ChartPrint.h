#pragma once

#include <QString>

class QPagedPaintDevice;

namespace qrn::ui {

class CWidgetPERawData;

// Prints a chart on a paged device (a printer, or a PDF file through QPrinter): its title on
// top, the chart across the page's width with the aspect of its window, then the chart's print
// table (the peak tables of a chromatogram), continued on further pages as long as it runs.
// False when the device cannot be started.
bool printChartDocument(QPagedPaintDevice& device, const CWidgetPERawData& chart, const QString& title);

} // namespace qrn::ui
