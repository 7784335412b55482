#pragma once

#include "core/app/CAppSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qrn::ui {

// Second page of the user settings: CSV recording and plot export.
class CDlgUserSettingsCSV : public QWidget {
    Q_OBJECT
public:
    explicit CDlgUserSettingsCSV(const qrn::sSettings& settings, QWidget* parent = nullptr);

    void store(qrn::sSettings& settings) const;

    QComboBox* separatorCombo() const { return m_separator; }
    QComboBox* decimalCombo() const { return m_decimal; }
    QComboBox* appCombo() const { return m_app; }
    QCheckBox* quoteBox() const { return m_quote; }
    QComboBox* codePageCombo() const { return m_codePage; }
    QCheckBox* numberBox() const { return m_number; }
    QLineEdit* headerEdit() const { return m_header; }

    // Programs the desktop registers for CSV or plain text files, as (name, command) pairs.
    static QList<QPair<QString, QString>> csvApplications();

private:
    QComboBox* m_separator;
    QComboBox* m_decimal;
    QComboBox* m_app;
    QCheckBox* m_quote;
    QComboBox* m_codePage;
    QCheckBox* m_number;
    QLineEdit* m_header;
};

} // namespace qrn::ui
