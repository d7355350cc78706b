// The main of the web module's smoke test: a widgets application made as the
// application makes its own, without shared OpenGL contexts (the module sets them up
// itself when a sign-in first needs the browser engine).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
