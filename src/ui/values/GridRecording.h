#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qrn::ui {

class CGridValues;
class CShellContext;

// Lets the user choose where and how often the grid's rows are recorded, offering a free file
// name in the last recording folder, and starts the recording. `runDialog` stands in for the
// dialog (tests). Returns the problem to show; empty when the recording runs or the user
// cancelled.
using RecordingDialog = std::function<bool(QString& path, int& intervalSeconds)>;
QString StartGridRecording(CGridValues& grid, CShellContext& shell, QWidget* parent,
                           const RecordingDialog& runDialog = {});

} // namespace qrn::ui
