#pragma once

#include "core/lists/CCustomLists.h"
#include "ui/lists/CListCustomListsModel.h"
#include "ui/shell/CScreen.h"
#include "ui/values/CGridValues.h"

#include <QListView>
#include <QTimer>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace qrn::ui {

class CDlgEditList;
class CListsNotifier;
class CShellContext;

// The list view of the lists screen: headings and lists, one list selected at most.
class CListCustomLists : public QListView {
    Q_OBJECT
public:
    CListCustomLists(const qrn::CCustomLists& lists, QWidget* parent = nullptr);
    CListCustomListsModel& listModel() { return m_model; }
    qrn::ListPtr selectedList() const;
    // Selects the row (-1: none) without telling anyone.
    void selectQuietly(int row);

signals:
    void listClicked(const qrn::ListPtr& list);
    void contextRequested(const qrn::ListPtr& list, const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CListCustomListsModel m_model;
    bool m_quiet = false;
};

// The lists screen: the custom lists on the left, narrowed by a filter, and the values of the
// shown list in the value grid on the right; lists are created, edited, deleted and made the
// default from its header.
class CScreenLists : public CScreen {
    Q_OBJECT
public:
    CScreenLists(CShellContext& shell, CListsNotifier& notifier, DeviceHandle device, QWidget* parent = nullptr);
    ~CScreenLists() override;

    QString className() const override { return QStringLiteral("CScreenLists"); }
    QSize minimumScreenSize() const override { return {640, 300}; }
    void layoutChildren() override;
    void saveSettings(xmlNodePtr element) const override;
    void restoreSettings(xmlNodePtr element) override;
    bool mayClose() override;

    void deviceChosen(DeviceHandle device) override;
    void retranslate() override;
    void deviceListChanged() override;
    void accessLevelChanged() override;
    void userSettingsChanged() override;

    CGridValues& grid() { return *m_grid; }
    CListCustomLists& listView() { return *m_view; }
    QLineEdit& filterEdit() { return *m_filter; }
    qrn::ListPtr shownList() const { return m_shown; }
    qrn::CDevice* device() const { return m_device; }
    QToolButton* headerButton(int i) const { return m_buttons[i]; } // delete, new, default, edit, record

    // The header's commands.
    void createList();
    void editShownList();
    void deleteSelectedList();
    void toggleDefault();
    // Selects a list by its base title and shows it, as a click does.
    bool selectList(const std::string& title);
    // Refills the view with the filter text now (the filter's timer does it after 500 ms).
    void applyFilter();

    // Dialog hooks (tests answer them): the type choice (false: cancelled), the editor's run
    // (QDialog::Accepted or Rejected), the Yes/No question and the warning box.
    std::function<bool(int& mode, int& olderVersion, int& newerVersion)> runTypeDialog;
    std::function<int(CDlgEditList& editor)> runEditor;
    std::function<bool(const QString&)> askYesNo;
    std::function<void(const QString&)> showWarning;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum EButton { kDelete, kNew, kDefault, kEdit, kRecord, kButtonCount };
    void refillView(bool full);
    void showList(const qrn::ListPtr& list);
    void fillGrid();
    void takeDevice();
    void updateButtons();
    void openEditor(const qrn::ListPtr& list, bool isNew);
    void startRecording();
    std::vector<qrn::CDevice*> siteDevices() const;
    CListCustomListsModel::sFilter filter() const;

    CShellContext& m_shell;
    CListsNotifier& m_notifier;
    qrn::CCustomLists& m_lists;
    qrn::CDevice* m_device = nullptr;
    qrn::ListPtr m_shown;
    // The view's selected list was replaced: the list that takes its place (null when deleted),
    // selected by the next refill.
    std::optional<qrn::ListPtr> m_swappedSelection;
    QLineEdit* m_filter;
    CListCustomLists* m_view;
    CGridValues* m_grid;
    QToolButton* m_buttons[kButtonCount];
    QTimer m_filterTimer;
    QTimer m_secondTimer;
};

} // namespace qrn::ui
