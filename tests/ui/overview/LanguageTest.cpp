#include "OverviewFixture.h"

#include "core/app/CTextCatalog.h"
#include "core/app/Texts.h"
#include "tests/ui/LanguageAudit.h"
#include "ui/controls/CQtTranslation.h"
#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/RegisterOverview.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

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
        texts << fields[17 + language].trimmed();
    }
    texts.removeAll(QString());
    return texts;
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
    auto frame = std::make_unique<ui::CMainFrame>(shell, ui::handleOf(&ost), ui::kNoDevice, ui::kScreenDashboard);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(1280, 800);
    frame->show();
    ui::CDlgDeviceStatusBits* bits = statusBits.open(ui::handleOf(&nord));
    ASSERT_TRUE(site.stepUntil([&] { return !bits->wordNames().isEmpty(); }));

    const QStringList data{QStringLiteral("GC-Nord"), QStringLiteral("GC-Ost"), QStringLiteral("Verdichterstation Nord"),
                           QStringLiteral("Stadtwerke Musterstadt"), QStringLiteral("Emden"),
                           QStringLiteral("Deutschland"), QStringLiteral("bar"), QStringLiteral("°C"),
                           QStringLiteral("???"), QStringLiteral("kWh/m3"), QString::fromUtf8("кВт·ч/м3")};
    ui::CQtTranslation qt;
    for (const int language : {0, 1, 2, 0}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        putLanguageInForce(language, shell, qt);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        for (const int screen : {ui::kScreenSite, ui::kScreenDashboard}) {
            frame->setCurrentScreen(screen);
            site.stepUntil([] { return true; });
            const QStringList foreign = audit.foreignTexts(*frame, data);
            EXPECT_TRUE(foreign.isEmpty()) << "screen " << screen << ": " << foreign.join(" | ").toStdString();
        }
        const QStringList foreign = audit.foreignTexts(*bits, data + bitNames(language) + matrixTexts(language));
        EXPECT_TRUE(foreign.isEmpty()) << "status bits: " << foreign.join(" | ").toStdString();
    }
    SetTextCatalog(nullptr);
    shippedMatrix().setLanguage(0);
    statusBits.closeAll();
}

} // namespace
} // namespace qrn::test
