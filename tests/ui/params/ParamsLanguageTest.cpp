// The parameter dialogs speak the language in force: every text they show is a catalog text of
// that language or data (device, file and variable names, numbers). The file dialog is Qt's own,
// with Qt's translations.

#include "../values/LiveViewTestSupport.h"
#include "../LanguageAudit.h"

#include "core/base/AtomicFile.h"
#include "core/params/CParWriter.h"
#include "core/params/ICustomLists.h"
#include "core/params/ParamClass.h"
#include "ui/params/CDlgParReaderProgress.h"
#include "ui/params/CDlgParWriter.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace qrn::test {
namespace {

TEST(ParamsLanguages, TheParameterDialogsSpeakTheLanguageInForce)
{
    sim::SimDeviceConfig config;
    config.process.calibrationSwitchOpen = true;
    LivePeer peer(config);
    LiveProgram program(peer.port, "GC-Nord");
    ASSERT_TRUE(program.identify());
    TempFolder folder;
    const std::string path = folder.path() + "/nord.csv";
    // The set point is dereferenced without a check, so the program must define SetColumnTemp_0.
    // It is both the entry the writer gets and part of the data texts.
    const CDeviceValue* setPoint = program.find("SetColumnTemp_0");
    CStaticCustomLists lists;
    // The custom list holds the set point, so the writer dialog has the list name "Schutz" to
    // show. That name is also listed as data below.
    lists.Add("Schutz", {"SetColumnTemp_0"});
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        const CLanguageInForce inForce(language);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        // The model's matrix follows the same language. After the loop it is set back to 0, so
        // later tests start in language 0.
        program.model.Matrix().setLanguage(language);
        // These are the texts the audit accepts as data rather than catalog text: the program
        // name, the file and folder names, the dash, the list name, the set point's text in this
        // language (so texts needs at least three entries), and the coordinate line exactly as
        // given in skipped.
        const QStringList data{QStringLiteral("GC-Nord"), QStringLiteral("nord.csv"),
                               QString::fromStdString(folder.path()), QStringLiteral("-"), QStringLiteral("Schutz"),
                               QString::fromStdString(setPoint->texts[static_cast<std::size_t>(language)]),
                               QString::fromStdString(setPoint->coordinate.text() + " SetColumnTemp_0")};

        // The progress dialog is only shown, not run, so the audit sees its opening texts.
        ui::CDlgParReaderProgress progress(program.device, kParMaskParameters);
        progress.show();
        EXPECT_EQ(audit.foreignTexts(progress, data), QStringList{});

        ui::sParWriterSetup setup;
        setup.device = &program.device;
        setup.parameterFile = path;
        sParWert entry;
        entry.variable = setPoint;
        entry.text = "80.0";
        setup.set = {entry};
        setup.skipped = {setPoint->coordinate.text() + " SetColumnTemp_0"};
        setup.accessLevel = [] { return 0; };
        setup.lists = &lists;
        ui::CDlgParWriter writer(std::move(setup));
        writer.show();
        EXPECT_EQ(audit.foreignTexts(writer, data), QStringList{});
        writer.startButton()->click(); // at level 0 the run ends at once, with its reason
        // Asserted, so that the last audit looks at the ended dialog with its reason on show.
        ASSERT_TRUE(writer.ended());
        EXPECT_EQ(audit.foreignTexts(writer, data), QStringList{});
    }
    program.model.Matrix().setLanguage(0);
}

} // namespace
} // namespace qrn::test
