#include <QCoreApplication>

#include <gtest/gtest.h>

// The odds calculator and its workers report through queued signals, so the tests run
// beside a core application and spin its event loop.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
