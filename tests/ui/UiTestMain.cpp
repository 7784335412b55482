#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for all tests of the binary, on the offscreen platform unless one is set
// (test discovery runs the binary without the test environment).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
