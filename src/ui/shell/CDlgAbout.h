#pragma once

#include <QDialog>

class QLabel;

namespace qrn::ui {

// "Über <APP_NAME>": the start picture as background, sized to it and centred, and the MD5 of
// the program file in white.
class CDlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAbout(QWidget* parent = nullptr, const QString& programFile = QString());

    QString digestText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_digest;
};

} // namespace qrn::ui
