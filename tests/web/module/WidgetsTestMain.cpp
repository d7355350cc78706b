// The main of the web module's smoke test: the browser engine needs a widgets
// application whose OpenGL contexts are shared, set before the application exists,
// exactly as the application itself does it.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
