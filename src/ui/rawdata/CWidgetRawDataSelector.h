#pragma once

#include <QDateTime>
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QToolButton;

namespace qrn::ui {

// The path selector of an ultrasonic meter (100 x 602 pixels, beside the chart): one row per
// acoustic path, "Pfad 1".."Pfad 8", with a read button, the Up and Down toggles of its two
// curves and, after a read, the time of the last update or "Fehler". Rows of paths the device
// does not have are disabled.
class CWidgetRawDataSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaths = 8;
    static constexpr int kRowHeight = 75;

    explicit CWidgetRawDataSelector(QWidget* parent = nullptr);

    void setPathCount(int count); // rows 0..count-1 enabled, the others disabled
    int pathCount() const { return m_pathCount; }
    bool pathEnabled(int path) const { return path >= 0 && path < m_pathCount; }

    bool shown(int path, int direction) const;
    void setShown(int path, int direction, bool on); // no signal
    void setUpdated(int path, const QDateTime& time);
    void setFailed(int path);
    void clearStatus();
    QString statusText(int path) const;

    QToolButton& readButton(int path) { return *m_rows[static_cast<std::size_t>(path)].read; }
    QCheckBox& toggle(int path, int direction)
    {
        return *m_rows[static_cast<std::size_t>(path)].toggles[static_cast<std::size_t>(direction)];
    }

    void retranslate();
    QSize sizeHint() const override { return {100, 602}; }

signals:
    void readRequested(int path);
    void directionToggled(int path, int direction, bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct sRow {
        QLabel* name = nullptr;
        QToolButton* read = nullptr;
        std::array<QCheckBox*, 2> toggles{};
        QLabel* status = nullptr;
        QDateTime updated;
        bool failed = false;
    };
    void showStatus(sRow& row);

    std::array<sRow, kPaths> m_rows;
    int m_pathCount = 0;
};

} // namespace qrn::ui
