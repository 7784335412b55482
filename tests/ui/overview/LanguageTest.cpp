#include "OverviewFixture.h"

#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"
#include "tests/ui/LanguageAudit.h"
#include "core/errors/CDeviceErrorMonitor.h"
#include "ui/controls/CQtTranslation.h"
#include "ui/errors/ErrorScreens.h"
#include "ui/values/ValueScreens.h"
#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/controls/CWidgetTab.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CScreenSite.h"
#include "ui/overview/CWidgetSiteContent.h"
#include "ui/overview/CWidgetLamps.h"
#include "ui/overview/CWidgetValueTable.h"
#include "ui/overview/RegisterOverview.h"
#include "ui/shell/CMainForm.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace qrn::test {
namespace {

// The shipped bit names of a language: data the status-bits window shows as they are.
QStringList bitNames(int language)
{
    const char* code = language == 0 ? "de" : language == 1 ? "en" : "ru";
    QFile f(QStringLiteral(QRN_SOURCE_DIR "/resources/matrix/bitnames_%1.xml").arg(QLatin1String(code)));
    QStringList names;
    if (!f.open(QIODevice::ReadOnly))
        return names;
    const QString xml = QString::fromUtf8(f.readAll());
    static const QRegularExpression text(QStringLiteral(">([^<>]+)<"));
    for (auto it = text.globalMatch(xml); it.hasNext();)
        names << it.next().captured(1).trimmed();
    names.removeAll(QString());
    return names;
}

// The variable texts of the newest shipped matrix in a language: data the windows show as the
// matrix has them (status word names, value labels).
QStringList matrixTexts(int language)
{
    QFile f(QStringLiteral(QRN_SOURCE_DIR "/resources/matrix/GC_310s.txt"));
    QStringList texts;
    if (!f.open(QIODevice::ReadOnly))
        return texts;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(';');
        if (line.startsWith('#') || fields.size() < 20)
            continue;
        texts << fields[17 + language].trimmed() << fields[10].trimmed();
        // A menu variable's value is one of its option texts of the language.
        if (fields[4] == QStringLiteral("Menue")) {
            QString options = fields[11 + language].trimmed();
            options.remove('{').remove('}');
            texts << options.split('|');
        }
    }
    texts.removeAll(QString());
    return texts;
}

// No cell of a value table is narrower than its text (header texts are bold).
bool everyTextFits(const ui::CWidgetValueTable& table)
{
    const std::vector<int> lefts = table.columnLefts();
    QFont bold = table.font();
    bold.setBold(true);
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const auto& cell = table.cell(r, c);
            if (cell.span != 1 || cell.text.isEmpty())
                continue;
            const int room = lefts[static_cast<std::size_t>(c + 1)] - lefts[static_cast<std::size_t>(c)] - 12;
            if (QFontMetrics(bold).horizontalAdvance(cell.text) > room)
                return false;
        }
    return true;
}

// No header text of the site overview's table is wider than its column (header texts are bold
// and keep 5 pixels from either edge).
bool everyHeaderFits(const ui::CWidgetSiteContent& content)
{
    const auto widths = content.columnWidths();
    QFont bold = content.font();
    bold.setBold(true);
    for (int c = 0; c < ui::CWidgetSiteContent::kColumnCount; ++c)
        if (QFontMetrics(bold).horizontalAdvance(content.headerText(c)) + 10 > widths[static_cast<std::size_t>(c)])
            return false;
    return true;
}

// Every tab of the bar, and its text as painted (bold on the chosen tab), lies inside the window,
// and a text is shown whole or visibly shortened.
bool everyTabInside(const ui::CMainFrame& frame)
{
    const ui::CWidgetTab& tabs = *frame.form()->tabBar();
    for (int i = 0; i < tabs.count(); ++i) {
        const QRect r(tabs.mapTo(&frame, tabs.tabRect(i).topLeft()), tabs.tabRect(i).size());
        if (r.isEmpty() || r.left() < 0 || r.right() >= frame.width())
            return false;
        const QString shown = tabs.shownText(i);
        const QRect text = tabs.textRect(i);
        if (text.left() < tabs.tabRect(i).left() || text.right() > tabs.tabRect(i).right())
            return false;
        if (shown != tabs.tabText(i) && !shown.isEmpty() && !shown.endsWith(QChar(0x2026)))
            return false;
    }
    return true;
}

void putLanguageInForce(int language, ui::CShellContext& shell, ui::CQtTranslation& qt)
{
    std::vector<std::string> warnings;
    SetTextCatalog(language == 0 ? nullptr
                                 : CTextCatalog::LoadFile(std::string(QRN_SOURCE_DIR) +
                                                              (language == 1 ? "/lang/en.tsv" : "/lang/ru.tsv"),
                                                          warnings));
    shippedMatrix().setLanguage(language);
    ASSERT_TRUE(qt.apply(language)) << "Qt's translations (qt6-translations-l10n) are installed";
    shell.setLanguage(language);
    QApplication::processEvents();
}

// The overview windows, opened once in German and left open while the language changes, show
// only texts of the language in force.
TEST(Languages, OpenOverviewWindowsSpeakTheLanguageInForce)
{
    LiveSite site;
    CDevice& nord = site.add("GC-Nord", LiveSite::analyser());
    CDevice& ost = site.add("GC-Ost", std::nullopt);
    ASSERT_TRUE(site.stepUntil([&] { return nord.Reader().Ready(); }));

    ui::CShellContext shell(site.list);
    shell.setSite(QStringLiteral("Verdichterstation Nord"), true);
    ui::CStatusBitsWindows& statusBits = ui::registerOverviewScreens(shell, site.services);
    ui::sValueScreenServices values;
    ui::registerValueScreens(shell, values);
    CErrorTable table;
    LoadGlobalErrorTable(table, stagedProgramFolder());
    ui::sErrorScreenServices errors{&table, nullptr};
    ui::registerErrorScreens(shell, errors);
    auto frame = std::make_unique<ui::CMainFrame>(shell, ui::handleOf(&ost), ui::kNoDevice, ui::kScreenDashboard);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(1280, 800);
    frame->show();
    ui::CDlgDeviceStatusBits* bits = statusBits.open(ui::handleOf(&nord));
    ASSERT_TRUE(site.stepUntil([&] { return !bits->wordNames().isEmpty(); }));

    const QStringList data{QStringLiteral("GC-Nord"), QStringLiteral("GC-Ost"), QStringLiteral("Verdichterstation Nord"),
                           QStringLiteral("Stadtwerke Musterstadt"), QStringLiteral("Emden"),
                           QStringLiteral("Deutschland"), QStringLiteral("bar"), QStringLiteral("°C"),
                           QStringLiteral("???"), QStringLiteral("kWh/m3"), QString::fromUtf8("кВт·ч/м3"),
                           // The device's own texts (the simulator names its streams in German).
                           QStringLiteral("Pfad 1"), QStringLiteral("Pfad 2"), QStringLiteral("Pfad 3"),
                           QStringLiteral("Pfad 4"), QStringLiteral("Pfad 5"), QStringLiteral("Pfad 6")};
    ui::CQtTranslation qt;
    for (const int language : {0, 1, 2, 0}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        putLanguageInForce(language, shell, qt);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        // The dashboard on the device without data (nothing but the screen's own texts), the
        // value and error screens on the answering one.
        for (const int screen : {ui::kScreenSite, ui::kScreenDashboard, ui::kScreenValues, ui::kScreenErrors}) {
            frame->chooseDevice(ui::handleOf(screen == ui::kScreenDashboard ? &ost : &nord));
            frame->setCurrentScreen(screen);
            site.stepUntil([] { return true; });
            const QStringList foreign = audit.foreignTexts(
                *frame, data + matrixTexts(language) << QString::fromStdString(table.Text(CErrorTable::kNoData, language)));
            EXPECT_TRUE(foreign.isEmpty()) << "screen " << screen << ": " << foreign.join(" | ").toStdString();
        }
        const QStringList foreign = audit.foreignTexts(*bits, data + bitNames(language) + matrixTexts(language));
        EXPECT_TRUE(foreign.isEmpty()) << "status bits: " << foreign.join(" | ").toStdString();

        // In every language the dashboard's labels fit their cells and lamps, and the smallest
        // window still holds the whole screen.
        frame->chooseDevice(ui::handleOf(&ost));
        frame->setCurrentScreen(ui::kScreenDashboard);
        frame->resize(800, 560);
        QApplication::processEvents();
        auto* dashboard = qobject_cast<ui::CScreenDashboard*>(frame->screen(ui::kScreenDashboard));
        ASSERT_NE(dashboard, nullptr);
        EXPECT_GE(dashboard->width(), dashboard->minimumSizeHint().width()) << frame->width();
        EXPECT_GE(dashboard->height(), dashboard->minimumSizeHint().height()) << frame->height();
        for (ui::CWidgetValueTable* table : {&dashboard->temperatureTable(), &dashboard->streamTable(), &dashboard->gasTable()})
            EXPECT_TRUE(everyTextFits(*table)) << table->cell(0, 1).text.toStdString() << " " << table->width();
        const auto* lamps = dashboard->findChild<ui::CWidgetLamps*>();
        ASSERT_NE(lamps, nullptr);
        for (const QString& label : lamps->labels())
            EXPECT_LE(ui::CWidgetLamps::kLabelOffset + lamps->fontMetrics().horizontalAdvance(label), lamps->width())
                << label.toStdString();

        // The smallest window still holds every tab, and the site overview's columns are as
        // wide as their headers in a small and a large window.
        frame->resize(frame->minimumSize());
        QApplication::processEvents();
        EXPECT_TRUE(everyTabInside(*frame)) << frame->width() << " " << frame->form()->tabBar()->width();
        frame->setCurrentScreen(ui::kScreenRemoteControl); // the last tab, its text in bold
        EXPECT_TRUE(everyTabInside(*frame)) << frame->width();
        frame->setCurrentScreen(ui::kScreenSite);
        auto* site = qobject_cast<ui::CScreenSite*>(frame->screen(ui::kScreenSite));
        ASSERT_NE(site, nullptr);
        for (const QSize size : {frame->minimumSize(), QSize(1280, 800), QSize(1900, 1000)}) {
            frame->resize(size);
            QApplication::processEvents();
            EXPECT_TRUE(everyHeaderFits(site->content())) << size.width();
            EXPECT_TRUE(everyTabInside(*frame)) << size.width();
        }
        frame->resize(1280, 800);
    }
    SetTextCatalog(nullptr);
    shippedMatrix().setLanguage(0);
    statusBits.closeAll();
}

// The Yes/No of the program's questions are Qt's buttons: they speak the language in force too.
TEST(Languages, QtsOwnButtonsSpeakTheLanguageInForce)
{
    ui::CQtTranslation qt;
    const struct {
        int language;
        const char* yes;
        const char* no;
    } cases[] = {{0, "&Ja", "&Nein"}, {2, "&\xD0\x94\xD0\xB0", "&\xD0\x9D\xD0\xB5\xD1\x82"}, {1, "&Yes", "&No"}, {0, "&Ja", "&Nein"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(qt.apply(c.language)) << c.language;
        QMessageBox box(QMessageBox::Question, QStringLiteral("QRNViewGC2.0"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8(c.no)) << c.language;
    }
    qt.apply(1);
}

} // namespace
} // namespace qrn::test
