#include "QtStartupUi.h"
#include "ui/app/CProgram.h"
#include "ui/controls/Theme.h"

#include "core/app/CQRNViewGCApp.h"
#include "core/app/CommandLine.h"
#include "core/base/Texts.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv, argv + argc);
    // Checked before Qt starts, so that a wrong command line is reported even without a display.
    qrn::sCommandLine commandLine;
    if (!qrn::ParseCommandLine(args, commandLine))
        return qrn::ui::ReportCommandLineError(argc, argv, args.front());

    // The workflow pages' web engine shares its graphics context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Qt takes the user's locale for every category; numbers written to files keep ".".
    std::setlocale(LC_NUMERIC, "C");
    qrn::ui::QuitOnTerminationSignals();
    qrn::ui::theme::applyProgramStyle(application);

    qrn::CQRNViewGCApp app(qrn::SystemEnvironment(), qrn::CurrentExecutablePath());

    qrn::ui::CProgram program(app);

    switch (app.InitInstance(args)) {
    case qrn::StartResult::CommandLineError:
        return 2;
    case qrn::StartResult::End:
        app.ExitInstance();
        return 0;
    case qrn::StartResult::Run:
        break;
    }
    const int status = application.exec();
    app.ExitInstance();
    return status;
}
