#pragma once

#include <QWidget>
#include <array>

namespace qrn::ui {

// What the analyser picture shows: the state of the six streams (S1..S4, Ref, Kal), which of
// S1..S4 are in use, the selected valve and the sampling channel (1..6, 0 none).
struct sPictureState {
    std::array<int, 6> streamStates{};
    std::array<bool, 4> inUse{true, false, false, false};
    int selectedValve = 0;
    int samplingChannel = 0;
    bool known = true; // false: the device has not told its streams; every box is grey
    bool operator==(const sPictureState&) const = default;
};

// The analyser with its six sample streams, each a box joined to the analyser by a pipe with a
// valve; drawn scaled into the widget, keeping its proportions.
class CDashboardPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 320;
    static constexpr int kDesignHeight = 540;
    static const char* const kStreamLabels[6];

    explicit CDashboardPicture(QWidget* parent = nullptr);

    void setState(const sPictureState& state);
    const sPictureState& state() const { return m_state; }

    static QColor streamFill(const sPictureState& state, int stream); // stream 0..5
    static QColor valveColor(const sPictureState& state, int stream);
    QSize sizeHint() const override { return {kDesignWidth / 2, kDesignHeight / 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    sPictureState m_state;
};

} // namespace qrn::ui
