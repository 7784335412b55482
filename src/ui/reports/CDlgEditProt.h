#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrn {
class CVariableMatrix;
}

namespace qrn::ui {

// "Protokoll-Editor": builds a report layout line by line from a variable tree of a chosen
// matrix version, text with placeholders, images, page breaks and positions; loads and saves
// layout files (saved as UTF-16 with byte order mark) and renders a test report.
class CDlgEditProt : public QDialog {
    Q_OBJECT
public:
    CDlgEditProt(const qrn::CVariableMatrix* matrix, QWidget* parent = nullptr);

    // Renders a layout file into a PDF (the "Test" button); false when it could not.
    using TestRenderer = std::function<bool(const QString& layoutPath, const QString& pdfPath)>;
    void setTestRenderer(TestRenderer renderer) { m_render = std::move(renderer); }
    // Tests answer the file dialogs: (save, current path) -> chosen path or empty.
    void setFileChooser(std::function<QString(bool save, const QString& current)> chooser)
    {
        m_chooseFile = std::move(chooser);
    }

    QStringList rows() const;
    QString currentPath() const { return m_path; }
    bool load(const QString& path);
    bool save(const QString& path);

    // Parts, for tests.
    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* textBox() const { return m_text; }
    QLineEdit* imageBox() const { return m_image; }
    QLineEdit* askBox() const { return m_askName; }
    QLineEdit* filterBox() const { return m_filter; }
    QLineEdit* positionBox(int index) const { return m_position[index]; } // x, y, Höhe, Texthöhe
    QListWidget* lines() const { return m_lines; }
    QPushButton* button(const QString& name) const; // by object name: "addText", "row", ...
    QString defaultText(int index) const;           // the "default" row: x, y, Höhe, Texthöhe
    QString selectedMacro() const;
    void selectMacro(const QString& macro);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTree();
    void applyFilter();
    QString position(bool withTextHeight) const;
    void appendLine(const QString& line);
    void insertPlaceholder(const QString& placeholder);
    void addText();
    void addImage();
    void addAsk();
    void addRow();
    void moveSelection(int where); // 0 top, 1 up, 2 down, 3 bottom
    void deleteSelection();
    void loadFromDialog();
    void saveFromDialog();
    void test();
    void updateButtons();
    void updateTitle();

    const qrn::CVariableMatrix* m_matrix;
    QComboBox* m_version;
    QLineEdit* m_filter;
    QTreeWidget* m_tree;
    QLineEdit* m_image;
    QLineEdit* m_text;
    QLineEdit* m_askName;
    QLineEdit* m_position[4];
    QListWidget* m_lines;
    QString m_path;
    TestRenderer m_render;
    std::function<QString(bool save, const QString& current)> m_chooseFile;
};

} // namespace qrn::ui
