#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for all tests, on the offscreen platform unless one is set. The web engine's
// renderer runs here without its sandbox (tests may run as root, where the sandbox cannot start)
// and without a GPU; the program itself never switches either off.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
